/*
 * Joins the two columns of an effects page, each in its own viewport. The page passes itself as
 * notifier to the selection pane, so a switch change there arrives in notifyGUI() and goes on to
 * the effect pane's filter(). updateContent() refreshes both columns from the bus when the order
 * or the on/off flags have changed by another route.
 */
#include "gui/effects/QUOXFXPane.h"

#include "gui/controls/QUOXControlServices.h"
#include "processor/QUOXAudioProcessor.h"

QUOXFXPane::QUOXFXPane (QUOXAudioProcessorEditor* e, QUOXAudioProcessor* p, int bus)
    : editor (e), processor (p), busIndex (bus)
{
    selectionViewport = std::make_unique<juce::Viewport> ("c_fxselect");
    selectionViewport->setScrollBarsShown (true, false);
    // The viewport owns its pane (the true argument) and deletes it, so the page reaches both
    // panes only through the getters.
    selectionViewport->setViewedComponent (new QUOXFXSelectionPane (editor, processor, busIndex, this), true);
    addAndMakeVisible (*selectionViewport);

    effectViewport = std::make_unique<juce::Viewport> ("c_fxviewport");
    auto* effects = new QUOXFXEffectPane (editor, processor, busIndex);
    // This size triggers a first filter() while the pane has no parent, so the rows are measured
    // from the display until resized() sets the real size.
    effects->setSize (600, 4000);
    effects->setOpaque (true);
    effectViewport->setViewedComponent (effects, true);
    effectViewport->setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::never);
    addAndMakeVisible (*effectViewport);

    setOpaque (true);
    // Comes last because it runs resized(), which dereferences both viewports.
    setSize (858, 600);
}

QUOXFXPane::~QUOXFXPane()
{
    setLookAndFeel (nullptr);
}

QUOXFXSelectionPane* QUOXFXPane::getSelectionPane() const
{
    return dynamic_cast<QUOXFXSelectionPane*> (selectionViewport->getViewedComponent());
}

QUOXFXEffectPane* QUOXFXPane::getEffectPane() const
{
    return dynamic_cast<QUOXFXEffectPane*> (effectViewport->getViewedComponent());
}

void QUOXFXPane::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    g.fillAll (juce::Colour (0xff323e44));
    g.setColour (juce::Colours::black);
    g.fillRect (juce::Rectangle<float> (0.2401f * w, 0.0f, 0.7483f * w, h).toNearestInt());
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, 0.24f * w, h).toNearestInt());
}

void QUOXFXPane::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    QUOXControlServices::placeProportionally (*selectionViewport, w, h, 0.0f, 0.0f, 0.2401f, 1.0f);
    QUOXControlServices::placeProportionally (*effectViewport, w, h, 0.2401f, 0.0f, 0.7483f, 1.0f);
    if (auto* selection = getSelectionPane())
        selection->setSize (selectionViewport->getWidth(), selectionViewport->getHeight());
    // The scroll bar grows with the window's zoom: a height of 900 against a default of 600 gives
    // 15. Without usable heights it stays at 10.
    const int thickness = processor->pluginDefaultHeight != 0 && processor->pluginHeight > 0
                              ? (int) ((float) processor->pluginHeight * 10.0f / (float) processor->pluginDefaultHeight)
                              : 10;
    effectViewport->setScrollBarThickness (thickness);
    if (auto* effects = getEffectPane())
        effects->setSize ((int) ((float) effectViewport->getWidth() * 1.5f), effectViewport->getHeight() * 3);
}

void QUOXFXPane::notifyGUI (const juce::String& name, bool state)
{
    if (auto* effects = getEffectPane())
        effects->filter (name, state);
}

void QUOXFXPane::updateContent()
{
    // The selector's bounds have not changed, so its layout has to be called directly. The empty
    // name below makes every editor follow its effect's flag.
    if (auto* selection = getSelectionPane())
        selection->selector->resized();
    if (auto* effects = getEffectPane())
        effects->filter ({}, false);
}
