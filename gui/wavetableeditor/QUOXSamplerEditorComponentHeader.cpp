/*
 * Builds, lays out and paints the sampler toolbar and sorts its events by who handles them. A zoom
 * change goes to the enclosing QUOXSamplerEditorComponent, found by walking up the parents, and
 * the snap toggle is written straight into that panel's sample view. Clicks on the icon buttons
 * are passed to the controller, which recognises them by address. The constructor sets the size
 * last, because resized() uses the children it has just built.
 */
#include "gui/wavetableeditor/QUOXSamplerEditorComponentHeader.h"

#include "gui/controls/QUOXControlServices.h"
#include "gui/controls/QUOXDrawableButton.h"
#include "gui/controls/QUOXParameterSlider.h"
#include "gui/panels/QUOXPanelParts.h"
#include "gui/shell/QUOXMaximizeIcon.h"
#include "gui/wavetableeditor/QUOXSamplerEditorComponent.h"
#include "gui/wavetableeditor/QUOXSamplerToolbarIcons.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"
#include "gui/wavetableviews/QUOXSamplerViewport.h"

namespace
{
// The caller owns the returned slider, while the parent only refers to it. The listener is added
// last, so setting up the range and default cannot call it.
std::unique_ptr<QUOXParameterSlider> makeCounter (juce::Component& parent, const juce::String& id, const juce::String& tooltip,
                                                  double defaultValue, juce::Slider::Listener* listener)
{
    auto slider = std::make_unique<QUOXParameterSlider> (id);
    slider->setTooltip (tooltip);
    // The range has to be set before the value, since a slider limits a new value to the range in
    // force; 32 must already be allowed when it is set.
    slider->setRange (1.0, 256.0, 1.0);
    slider->setValue (defaultValue, juce::dontSendNotification);
    slider->setSliderStyle (juce::Slider::IncDecButtons);
    slider->setIncDecButtonsMode (juce::Slider::incDecButtonsDraggable_Vertical);
    slider->setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);
    slider->addListener (listener);
    parent.addAndMakeVisible (*slider);
    return slider;
}

std::unique_ptr<QUOXDrawableButton> makeIcon (juce::Component& parent, const char* name, const char* svg, const juce::String& tooltip,
                                              juce::Button::Listener* listener)
{
    auto button = std::make_unique<QUOXDrawableButton> (name, svg, QUOXSamplerToolbarIcons::bytes (svg), tooltip);
    button->addListener (listener);
    parent.addAndMakeVisible (*button);
    return button;
}

std::unique_ptr<juce::Label> makeCaption (juce::Component& parent, const juce::String& text, juce::Justification justification)
{
    auto label = std::make_unique<juce::Label> ("new label", text);
    label->setFont (juce::Font ("Code Pro Demo", 11.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    label->setJustificationType (justification);
    label->setEditable (false, false, false);
    parent.addAndMakeVisible (*label);
    return label;
}
} // namespace

QUOXSamplerEditorComponentHeader::QUOXSamplerEditorComponentHeader (QUOXAudioProcessorEditor* editorToUse, QUOXAudioProcessor* processorToUse,
                                                                    QUOXWaveTableEditorComponent* controllerToUse)
    : editor (editorToUse), processor (processorToUse), controller (controllerToUse)
{
    setComponentID ("SamplerEditorHeader");

    m_iWAVScale = makeCounter (*this, "m_iWAVScale", "Display scaling of wav file", 1.0, this);

    c_wavName = std::make_unique<juce::TextEditor> ("c_wavName");
    c_wavName->setComponentID ("textEditor");
    c_wavName->setMultiLine (false);
    c_wavName->setReturnKeyStartsNewLine (false);
    c_wavName->setScrollbarsShown (false);
    // Covers typing as well as the controller's updateSamplerToolbar(), which sets the sample's
    // name with a change notification.
    c_wavName->onTextChange = [this] { applyNameFont(); };
    addAndMakeVisible (*c_wavName);

    wavLabel = makeCaption (*this, "WAV", juce::Justification::centredRight);
    m_iWavWTPos = makeCounter (*this, "m_iWavWTPos", "Number of positions to create from wav file", 32.0, this);

    c_iconLoadWav = makeIcon (*this, "c_iconLoadWav", QUOXSamplerToolbarIcons::load, "Load wav file to sampler", this);
    c_iconToEditor = makeIcon (*this, "c_iconToEditor", QUOXSamplerToolbarIcons::toEditor, "Resample wav to wavetables", this);
    c_iconClearWav = makeIcon (*this, "c_iconClearWav", QUOXSamplerToolbarIcons::clear, "Clear sampler sound", this);
    c_iconNormalizeWav = makeIcon (*this, "c_iconNormalizeWav", QUOXSamplerToolbarIcons::normalize, "Normalize selection", this);
    c_iconMaximizeSampler = makeIcon (*this, "c_iconMaximizeSampler", QUOXMaximizeIcon::svg, "Maximize area", this);
    c_iconZeroLoop = makeIcon (*this, "c_iconZeroLoop", QUOXSamplerToolbarIcons::zeroLoop, "Find loop points at zero crossings", this);

    snapLabel = makeCaption (*this, "SNAP", juce::Justification::centredLeft);
    c_snap = std::make_unique<juce::ToggleButton> (juce::String());
    c_snap->setName ("c_snap");
    c_snap->setComponentID ("c_snap");
    c_snap->setClickingTogglesState (true);
    // The trailing blank is the text the toggle has always shown.
    c_snap->setTooltip ("Snap editor functions to zero crossings ");
    c_snap->addListener (this);
    addAndMakeVisible (*c_snap);

    scaleIcon = juce::Drawable::createFromImageData (QUOXSamplerToolbarIcons::scale, (size_t) QUOXSamplerToolbarIcons::bytes (QUOXSamplerToolbarIcons::scale));

    QUOXPanelParts::bindChildren (*this, processor);
    setOpaque (true);
    // Triggers resized(), which dereferences the buttons, labels, counters and name field without
    // checks, so this stays after their creation.
    setSize (800, 20);
}

QUOXSamplerEditorComponentHeader::~QUOXSamplerEditorComponentHeader()
{
    // Done in the destructor body, while the members still exist: dropping a look and feel can
    // call lookAndFeelChanged(), which uses c_wavName.
    setLookAndFeel (nullptr);
}

// The font depends on the field's current size, so this runs after a layout as well as after a
// text or look and feel change.
void QUOXSamplerEditorComponentHeader::applyNameFont()
{
    if (c_wavName == nullptr)
        return;
    const auto font = QUOXControlServices::typeInFont (processor, c_wavName->getWidth(), c_wavName->getHeight());
    // setFont() covers text entered later and applyFontToAllText() the text already there, so both
    // are needed.
    c_wavName->setFont (font);
    c_wavName->applyFontToAllText (font);
}

void QUOXSamplerEditorComponentHeader::visibilityChanged()
{
    if (! isVisible())
        return;
    // addAndMakeVisible() shows a component before giving it a parent, so on that first call no
    // panel is found and nothing happens; the panel's own resized() applies the zoom then.
    if (auto* panel = findParentComponentOfClass<QUOXSamplerEditorComponent>())
        panel->applySampleZoom();
}

void QUOXSamplerEditorComponentHeader::lookAndFeelChanged()
{
    applyNameFont();
    const auto text = QUOXPanelParts::themeColour (processor, 6);
    // Recolours the text already in the field; the colour id set next is what text added later
    // takes.
    c_wavName->applyColourToAllText (text);
    c_wavName->setColour (juce::TextEditor::textColourId, text);
    c_wavName->setColour (juce::TextEditor::backgroundColourId, QUOXPanelParts::themeColour (processor, 7));
}

void QUOXSamplerEditorComponentHeader::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The component is declared opaque, so paint() must cover all of it. This solid base keeps
    // that true even if a theme colour is translucent.
    g.fillAll (juce::Colour (0xff323e44));
    // The end points lie outside the bounds: at 800 by 20 the gradient runs from (-16, -8) to
    // (816, 32), so the visible corners sit at about 2 % and 98 % of it, not at the pure end
    // colours.
    g.setGradientFill (juce::ColourGradient (QUOXPanelParts::themeColour (processor, 82), -0.02f * w, -0.4f * h,
                                             QUOXPanelParts::themeColour (processor, 83), 1.02f * w, 1.6f * h, false));
    g.fillRect (getLocalBounds());
    // The scale icon is only painted, in the gap left of the zoom counter, so it takes no clicks.
    // It is null when the image data could not be parsed, and is then left out.
    if (scaleIcon != nullptr)
        scaleIcon->drawWithin (g, { 0.873f * w, 0.05f * h, 0.015f * w, 0.85f * h }, juce::RectanglePlacement::centred, 1.0f);
}

void QUOXSamplerEditorComponentHeader::resized()
{
    using QUOXPanelParts::place;
    const int W = getWidth();
    // The step is rounded once and then multiplied, so the three left icons are equally wide and
    // touch without gaps. At W = 800, x0 is 3 and step 35, which puts them at 3, 38 and 73.
    const int x0 = juce::roundToInt (0.0037 * W), step = juce::roundToInt (0.0437 * W);
    const int iconY = juce::roundToInt (0.05 * getHeight()), iconH = juce::roundToInt (0.85 * getHeight());
    c_iconLoadWav->setBounds (x0, iconY, step, iconH);
    c_iconClearWav->setBounds (x0 + step, iconY, step, iconH);
    c_iconZeroLoop->setBounds (x0 + 2 * step, iconY, step, iconH);
    place (*wavLabel, *this, 0.1225f, 0.2f, 0.09f, 0.6f);
    place (*c_wavName, *this, 0.2213f, 0.15f, 0.35f, 0.75f);
    place (*c_snap, *this, 0.5825f, 0.05f, 0.0187f, 0.85f);
    place (*snapLabel, *this, 0.6012f, 0.2f, 0.0775f, 0.6f);
    place (*c_iconToEditor, *this, 0.6763f, 0.05f, 0.025f, 0.85f);
    place (*m_iWavWTPos, *this, 0.7063f, 0.1f, 0.0788f, 0.8f);
    place (*c_iconNormalizeWav, *this, 0.83f, 0.0f, 0.025f, 0.85f);
    place (*m_iWAVScale, *this, 0.8938f, 0.1f, 0.0788f, 0.8f);
    const int maxW = juce::roundToInt (0.015 * W);
    // Keeps one pixel free at the top and right: at 800 by 20 the button is 12 wide and 12 high,
    // with its left edge at 787.
    c_iconMaximizeSampler->setBounds (W - 1 - maxW, 1, maxW, juce::roundToInt (0.6 * getHeight()));

    for (auto* slider : { m_iWAVScale.get(), m_iWavWTPos.get() })
        QUOXWaveTableEditorComponent::setZoomTextBox (*slider);
    // Must follow the placing of c_wavName, whose new width and height choose the font.
    applyNameFont();
}

void QUOXSamplerEditorComponentHeader::sliderValueChanged (juce::Slider* slider)
{
    // Both counters report here, but a change of m_iWavWTPos needs no new layout and is ignored.
    if (slider != m_iWAVScale.get())
        return;
    if (auto* panel = findParentComponentOfClass<QUOXSamplerEditorComponent>())
        panel->applySampleZoom();
}

void QUOXSamplerEditorComponentHeader::buttonClicked (juce::Button* button)
{
    if (button == c_snap.get())
    {
        if (auto* panel = findParentComponentOfClass<QUOXSamplerEditorComponent>())
        {
            if (auto* view = panel->getSampleView())
            {
                // The button flips its state before it notifies its listeners, so this reads the
                // new setting. The view keeps its own copy, which changes only through a click
                // here.
                view->snapEnabled = c_snap->getToggleState();
                view->needsRender = true;
            }
        }
        // Returning here keeps the toggle away from the controller, whose handler would also reset
        // the edit sliders and mark the views dirty.
        return;
    }
    if (controller != nullptr && button != nullptr)
        controller->samplerToolbarButtonClicked (*button);
}
