/*
 * Builds and lays out the modulation source panel from one constant table. The constructor turns
 * each row into a drag tile or a knob, and resized() reads the same row again to place that child.
 * The index alone links a child to its row, so the table and the children array must keep the same
 * order and length. The custom tiles are found by position too, and their captions are refreshed
 * from the current preset on request.
 */
#include "gui/shell/QUOXSidePanelComponent.h"

#include "gui/controls/QUOXDragSource.h"
#include "gui/controls/QUOXParameterSlider.h"
#include "gui/shell/QUOXLayoutRounding.h"
#include "gui/shell/QUOXShellTheme.h"
#include "processor/QUOXAudioProcessor.h"

namespace
{
struct Child
{
    const char* name;
    const char* caption; // null for a knob
    float x, y, w, h;
    const char* tooltip;
};

constexpr float tx = 0.1111f, tw = 0.8333f, th = 0.0256f;
constexpr float kx = 0.5139f, kw = 0.2778f, kh = 0.0513f;

// The 31 children in creation order, with their fractions of the panel's size.
constexpr Child kChildren[] = {
    { "c_dd_Velocity", "VELOC", tx, 0.0115f, tw, th, nullptr },
    { "c_dd_ModWheel", "MODWH", tx, 0.0397f, tw, th, nullptr },
    { "c_dd_KeyTrack", "KYTRK", tx, 0.0679f, tw, th, nullptr },
    { "c_dd_Aftertouch", "ATOUC", tx, 0.0961f, tw, th, nullptr },
    { "m_fCustomModulator1", nullptr, kx, 0.6654f, kw, kh, "Custom modulator 1" },
    { "m_fCustomModulator2", nullptr, kx, 0.7474f, kw, kh, "Custom modulator 2" },
    { "m_fCustomModulator3", nullptr, kx, 0.8295f, kw, kh, "Custom modulator 3" },
    { "m_fCustomModulator4", nullptr, kx, 0.9115f, kw, kh, "Custom modulator 4" },
    { "c_dd_MSEG1Env", "MSEG1", tx, 0.1244f, tw, th, nullptr },
    { "c_dd_MSEG2Env", "MSEG2", tx, 0.1526f, tw, th, nullptr },
    { "c_dd_MSEG3Env", "MSEG3", tx, 0.1808f, tw, th, nullptr },
    { "c_dd_MSEG4Env", "MSEG4", tx, 0.2090f, tw, th, nullptr },
    { "c_dd_MSEG5Env", "MSEG5", tx, 0.2372f, tw, th, nullptr },
    { "c_dd_LFO1", "LFO1", tx, 0.2654f, tw, th, nullptr },
    { "c_dd_LFO2", "LFO2", tx, 0.2936f, tw, th, nullptr },
    { "c_dd_LFO3", "LFO3", tx, 0.3218f, tw, th, nullptr },
    { "c_dd_StepSeq2", "STSEQ2", tx, 0.4346f, tw, th, nullptr },
    { "c_dd_StepSeq3", "STSEQ3", tx, 0.4628f, tw, th, nullptr },
    { "c_dd_StepSeq1", "STSEQ1", tx, 0.4064f, tw, th, nullptr },
    { "c_dd_InputEnvelope", "INENV", tx, 0.4910f, tw, th, nullptr },
    { "c_dd_CustomModulator1", "Custom1", tx, 0.7167f, tw, th, nullptr },
    { "c_dd_CustomModulator2", "Custom2", tx, 0.7987f, tw, th, nullptr },
    { "c_dd_CustomModulator3", "Custom3", tx, 0.8808f, tw, th, nullptr },
    { "c_dd_CustomModulator4", "Custom4", tx, 0.9628f, tw, th, nullptr },
    { "c_dd_LFO4", "LFO4", 0.1181f, 0.3500f, tw, th, nullptr },
    { "c_dd_LFO5", "LFO5", tx, 0.3782f, tw, th, nullptr },
    { "c_dd_RandomDriftSlow", "RNDDRIFT-", tx, 0.5192f, tw, th, nullptr },
    { "c_dd_RandomDriftFast", "RNDDRIFT+", tx, 0.5474f, tw, th, nullptr },
    { "c_dd_MPETimbreMinMax", "MPE-/+", tx, 0.5744f, tw, th, nullptr },
    { "c_dd_MPETimbreMax", "MPE+", tx, 0.6026f, tw, th, nullptr },
    { "c_dd_MPETimbreMin", "MPE-", tx, 0.6308f, tw, th, nullptr },
};
// Zero-based row of the first custom tile. The four custom tiles fill rows 20 to 23 in order, so a
// row inserted or removed above them must change this number as well.
constexpr int kFirstCustomTile = 20;
} // namespace

QUOXSidePanelComponent::QUOXSidePanelComponent (QUOXAudioProcessorEditor* ownerEditor, QUOXAudioProcessor* ownerProcessor)
    : editor (ownerEditor),
      processor (ownerProcessor)
{
    setName ("sidePanelComponent");
    for (const auto& c : kChildren)
    {
        if (c.caption != nullptr)
        {
            auto* tile = new QUOXDragSource (c.name, c.caption);
            tile->processor = processor;
            tile->dragHandle->processor = processor;
            tile->setRepaintsOnMouseActivity (false);
            // The array takes ownership of the new tile and returns its pointer; becoming a child
            // component does not by itself pass on ownership.
            addAndMakeVisible (children.add (tile));
        }
        else
        {
            auto* knob = new QUOXParameterSlider (c.name);
            knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
            knob->setRange (0.0, 100.0, 0.01);
            knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 30, 14);
            knob->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffc9c9c9));
            knob->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00ffffff));
            knob->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00808080));
            knob->setTooltip (c.tooltip);
            knob->addListener (this);
            addAndMakeVisible (children.add (knob));
        }
    }
    // The knobs take their parameters' names, ranges and values.
    for (auto* child : getChildren())
        if (child->getName().startsWith ("m_"))
            if (auto* knob = dynamic_cast<QUOXParameterSlider*> (child))
            {
                knob->processor = processor;
                // The component name doubles as the parameter name here, so renaming a knob's
                // table row also changes which parameter it asks for.
                knob->bindParameter (knob->getName());
            }
    setOpaque (true);
    // Setting the size runs resized() at once, so this has to come after the children exist. Done
    // earlier, the layout loop would find an empty array, and the children would keep empty bounds
    // until the next size change.
    setSize (144, 780);
}

QUOXSidePanelComponent::~QUOXSidePanelComponent()
{
    // Deletes the children while this object is still a complete component, so each can detach
    // itself from its parent.
    children.clear (true);
}

// Maps a custom modulator index of 0 to 3 to its tile: index 2 gives child 22, the tile of
// "c_dd_CustomModulator3". Other indices give null, so callers test the result.
QUOXDragSource* QUOXSidePanelComponent::getCustomModulatorTile (int index) const
{
    if (! juce::isPositiveAndBelow (index, 4))
        return nullptr;
    return dynamic_cast<QUOXDragSource*> (children[kFirstCustomTile + index]);
}

void QUOXSidePanelComponent::showCustomModulatorNames()
{
    // The names are copied while presetLock is held and written to the labels after it is
    // released, which keeps the label updates from prolonging the time others wait for the preset.
    std::array<juce::String, 4> names;
    {
        const juce::ScopedLock lock (processor->presetLock);
        for (size_t i = 0; i < names.size(); ++i)
            names[i] = processor->presetData.currentPreset.customModulatorText[i];
    }
    for (int i = 0; i < 4; ++i)
        if (auto* tile = getCustomModulatorTile (i))
            tile->label->setText (names[(size_t) i], juce::dontSendNotification);
}

void QUOXSidePanelComponent::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The component is opaque and must cover all its pixels itself; this solid base does so even
    // if a theme colour is partly transparent.
    g.fillAll (juce::Colour (0xff323e44));
    // The gradient's ends lie just outside the side edges. At 144 by 780 it runs from (-8, 396) to
    // (160, 434), a mostly horizontal blend with a slight downward tilt.
    g.setGradientFill (juce::ColourGradient (QUOXShellTheme::colour (*processor, 57), (float) roundHalfEven (w * -0.0556),
                                             (float) roundHalfEven (h * 0.5073), QUOXShellTheme::colour (*processor, 58),
                                             (float) roundHalfEven (w * 1.1111), (float) roundHalfEven (h * 0.5561), false));
    g.fillRect (getLocalBounds());
}

void QUOXSidePanelComponent::resized()
{
    const double W = getWidth(), H = getHeight();
    for (int i = 0; i < children.size(); ++i)
    {
        const auto& c = kChildren[i];
        // At 144 by 780 the first tile lands at x 16, y 9 and measures 120 by 20, while the first
        // knob lands at x 74, y 519 and measures 40 by 40.
        children[i]->setBounds (roundHalfEven (W * c.x), roundHalfEven (H * c.y), roundHalfEven (W * c.w), roundHalfEven (H * c.h));
    }
}
