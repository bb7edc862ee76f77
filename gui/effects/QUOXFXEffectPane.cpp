/*
 * Builds one editor per effect of a bus and stacks the visible ones down the column. The
 * constructor makes the editors once, in effect-index order; after that filter() decides which are
 * shown and where, from the bus's current sequence and each effect's off flag. resized() goes
 * through filter() as well, so a size change restacks the column.
 */
#include "gui/effects/QUOXFXEffectPane.h"

#include "engine/effects/CQUOXFXBus.h"
#include "gui/controls/QUOXControlServices.h"
#include "processor/QUOXAudioProcessor.h"

QUOXFXEffectPane::QUOXFXEffectPane (QUOXAudioProcessorEditor* e, QUOXAudioProcessor* p, int bus)
    : editor (e), processor (p), busIndex (bus)
{
    // The editors are made here, with the page, so the tab never builds components while painting.
    auto& fxBus = *processor->engine.fxBuses[(size_t) busIndex];
    for (int i = 0; i < CQUOXFXBus::kNumEffects; ++i)
    {
        auto* generic = editors.add (new QUOXGenericEditor (*fxBus.fxSlots[(size_t) i].effect, processor));
        addAndMakeVisible (generic);
        // The pane has no width yet, so these bounds only hold until the first filter().
        generic->setBounds (0, 82 * i, getWidth(), 80);
    }
    editorsCreated = true;
}

QUOXFXEffectPane::~QUOXFXEffectPane()
{
    setLookAndFeel (nullptr);
}

void QUOXFXEffectPane::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202324));
    g.fillAll (QUOXControlServices::skinColour (processor, 120, juce::Colour (0x00000000)));
}

void QUOXFXEffectPane::resized()
{
    filter ({}, false);
}

void QUOXFXEffectPane::filter (const juce::String& name, bool state)
{
    if (editors.isEmpty())
        return;
    const int w = getWidth();
    int visibleHeight = getParentComponent() != nullptr ? getParentComponent()->getHeight() : 0;
    if (getParentComponent() == nullptr)
        if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            visibleHeight = display->userArea.getHeight();
    // Rows scale with the visible height, not with the pane's own, which is larger: 600 gives rows
    // of 92 and a pitch of 94, so the third shown editor starts at 188.
    const int rowH = (int) ((float) visibleHeight * 0.15384616f);
    const int pitch = rowH + 2;

    const auto order = processor->engine.fxBuses[(size_t) busIndex]->getFxSequence();
    int shown = 0;
    for (int i = 0; i < (int) order.size() && i < editors.size(); ++i)
    {
        auto* generic = editors[order[(size_t) i]];
        if (generic == nullptr)
            continue;
        const bool off = generic->effect->m_bShallBeOff.load();
        const bool match = name.isNotEmpty() && name.equalsIgnoreCase (generic->effect->m_onOffParameterID);
        bool show;
        if (name.isEmpty())
            show = ! off;
        else if (state)
            show = match || ! off;
        else
            show = ! (match || off);
        generic->setVisible (show);
        if (show)
            ++shown;
        generic->setBounds (0, (int) ((float) (shown - 1) * (float) pitch), w, rowH);
        // setBounds() calls resized() only when the size changes, so this call lets an editor that
        // skipped its layout while its effect was off catch up.
        generic->resized();
        generic->repaint();
    }
}
