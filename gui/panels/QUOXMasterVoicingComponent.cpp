/*
 * Builds the master voicing strip from a table of knobs, labels and switches placed by fractions
 * of the panel, plus a few children made by hand, such as the meter, the scope and the voices
 * counter. The constructor creates and binds them, and its setSize() near the end runs the first
 * layout, so resized() can use the children without null checks. From then on a poll calls
 * applyOpenGLSetting(), which compares the processor's flag with scopeShown and, on a change,
 * switches the scope and repaints. paint() reads scopeShown rather than the flag itself, so the
 * backdrop and the scope change together.
 */
#include "gui/panels/QUOXMasterVoicingComponent.h"

#include "gui/controls/QUOXDrawableButton.h"
#include "gui/panels/QUOXOscilloscopeOGL2D.h"
#include "gui/panels/QUOXPanelParts.h"
#include "gui/shell/QUOXQuillmothComponent.h"
#include "gui/shell/QUOXVUMeter.h"
#include "processor/QUOXAudioProcessor.h"

#include <cstring>

namespace
{
using QUOXPanelTable::Kind;
using QUOXPanelTable::Row;
const auto C = juce::Justification::centred;
// Knob and caption sizes as fractions of the panel: at 668 x 76 a knob comes to 35 x 36 pixels and
// a caption to 56 x 11.
constexpr float kw = 0.0524f, kh = 0.4737f, lw = 0.0838f, lh = 0.1447f;

// The constructor finds three of these rows again by their strings: LEGATO and v0.00 by label
// text, m_uPolyMode by component ID. Renaming one here without changing its lookup silently drops
// the extra setup.
const Row rows[] = {
    { Kind::knob, "m_fMasterVolumedB", "Master volume in dB. Parameter is saved as well with preset.", -60, 20, 0.01, 0.0255f, 0.0132f, kw, kh },
    { Kind::knob, "m_fMasterTune", "Master tune in hz. Parameter is saved as well with preset.", 400, 480, 0.01, 0.0988f, 0.0132f, kw, kh },
    { Kind::label, "VOLUME", "", 0, 0, 0, 0.015f, 0.4868f, lw, lh, C },
    { Kind::label, "TUNE", "", 0, 0, 0, 0.0808f, 0.4868f, lw, lh, C },
    { Kind::choice, "m_uPolyMode",
      "Mono mode - one note at at time\nPoly4 mode - four notes at at time\nPoly16 mode - onemax. 16 notes at at time", 0, 0, 0, 0.018f, 0.6842f,
      0.1198f, 0.1842f },
    { Kind::knob, "m_fVoiceGain", "Voice gain percentage for velocity modulation", 0, 100, 0, 0.1796f, 0.0132f, kw, kh },
    { Kind::knob, "m_fPitchMod", "Voice pitch for modulation", 400, 480, 0.01, 0.253f, 0.0132f, kw, kh },
    { Kind::label, "GAINM", "", 0, 0, 0, 0.1647f, 0.4868f, lw, lh, C },
    { Kind::label, "PITCHM", "", 0, 0, 0, 0.2365f, 0.4868f, lw, lh, C },
    { Kind::label, "LEGATO", "", 0, 0, 0, 0.1722f, 0.7105f, lw, lh, juce::Justification::centredLeft },
    { Kind::toggle, "m_bLegatoMode", "Legato mode for mono voicing", 0, 0, 0, 0.1482f, 0.6711f, 0.0239f, 0.2105f },
    { Kind::label, "v0.00", "", 0, 0, 0, 0.747f, 0.1579f, 0.2275f, 0.1184f, juce::Justification::centredRight },
};

// A 21 x 20 window outline with a plus sign at its top right.
const char sidePanelIcon[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"21\" height=\"20\" viewBox=\"0 0 21 20\">"
                             "<rect x=\"1\" y=\"4\" width=\"15\" height=\"15\" rx=\"2\" fill=\"none\" stroke=\"#fff\" stroke-width=\"1.5\"/>"
                             "<path d=\"M1 8 H16\" stroke=\"#fff\" stroke-width=\"1.2\"/>"
                             "<path d=\"M17 1 V7 M14 4 H20\" stroke=\"#fff\" stroke-width=\"1.5\" stroke-linecap=\"round\"/></svg>";
} // namespace

QUOXMasterVoicingComponent::QUOXMasterVoicingComponent (QUOXAudioProcessorEditor* e, QUOXAudioProcessor* p)
    : editor (e), processor (p)
{
    built = QUOXPanelTable::build (*this, rows, (int) std::size (rows), children, this, this, this);
    for (auto& b : built)
    {
        auto* label = dynamic_cast<juce::Label*> (b.component);
        if (label == nullptr)
            continue;
        if (label->getText() == "LEGATO")
            label->setComponentID ("Headertext");
        // c_LabelVersion stays null if no label carries this exact text, and the version text is
        // then not set.
        if (label->getText() == "v0.00")
        {
            c_LabelVersion = label;
            label->setName ("c_LabelVersion");
            label->setComponentID ("Headertext");
            label->setColour (juce::Label::textColourId, juce::Colour (0x80adbac6));
            label->setEnabled (false);
        }
    }
    // The build's own version, kind and platform replace the placeholder as soon as the panel exists.
    if (c_LabelVersion != nullptr)
        c_LabelVersion->setText (QUOXAudioProcessor::buildVersionText(), juce::sendNotification);
    if (auto* poly = dynamic_cast<juce::ComboBox*> (findChildWithID ("m_uPolyMode")))
    {
        poly->setTextWhenNothingSelected ("POLY16");
        poly->setTextWhenNoChoicesAvailable ("POLY16");
    }
    // strlen leaves out the terminating zero, which sizeof on the array would count as part of the
    // SVG data.
    c_iconSidePanel = std::make_unique<QUOXDrawableButton> ("c_iconSidePanel", sidePanelIcon, (int) std::strlen (sidePanelIcon),
                                                            "Show modulation sources side panel");
    addAndMakeVisible (*c_iconSidePanel);
    c_iconSidePanel->addListener (this);
    c_VUmeter = std::make_unique<QUOXVUMeter>();
    c_VUmeter->setName ("c_VUmeter");
    // The meter borrows a pointer into the processor, so the processor has to outlive this panel.
    c_VUmeter->source = &processor->vuMeterSource;
    c_VUmeter->meterStyleFlags = 0x20;
    c_VUmeter->setOpaque (true);
    // Clipped to its bounds: its background fill would otherwise cover the whole panel.
    addAndMakeVisible (*c_VUmeter);
    c_groupComponent = std::make_unique<juce::GroupComponent> ("c_groupComponent", juce::String());
    c_groupComponent->setExplicitFocusOrder (1);
    c_groupComponent->setTextLabelPosition (juce::Justification::centredLeft);
    c_groupComponent->setColour (juce::GroupComponent::outlineColourId, juce::Colour (0x008e989b));
    c_groupComponent->setComponentID ("Voicing");
    addAndMakeVisible (*c_groupComponent);
    oscilloscopeOLG2D = std::make_unique<QUOXOscilloscopeOGL2D> (editor, processor);
    oscilloscopeOLG2D->setName ("oscilloscopeOLG2D");
    oscilloscopeOLG2D->setOpaque (true);
    // Hidden from the start when OpenGL graphics are off, so no context is ever attached.
    scopeShown = ! processor->disableOpenGLGFX;
    oscilloscopeOLG2D->setVisible (scopeShown);
    // addChildComponent keeps the visibility set just before; addAndMakeVisible would show the
    // scope even with OpenGL graphics off.
    addChildComponent (*oscilloscopeOLG2D);
    c_voices = std::make_unique<juce::Label> ("c_voices", "voices / oscs");
    c_voices->setTooltip ("Voices / oscillators");
    c_voices->setFont (juce::Font (11.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    c_voices->setJustificationType (juce::Justification::centred);
    c_voices->setEditable (false, false, false);
    c_voices->setColour (juce::Label::backgroundColourId, juce::Colour (0xff26485f));
    c_voices->setColour (juce::Label::outlineColourId, juce::Colour (0xff26485f));
    c_voices->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    c_voices->setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);
    c_voices->setColour (juce::TextEditor::highlightColourId, juce::Colour (0xffe0ec65));
    c_voices->setComponentID ("Voicing");
    c_voices->setOpaque (true);
    // A child of the group, not of the panel, so its coordinates are relative to the group.
    c_groupComponent->addAndMakeVisible (*c_voices);

    // Binding comes after the last child is added, so that the whole set is in place for it.
    QUOXPanelParts::bindChildren (*this, processor);
    setOpaque (true);
    // Changing the size from 0 x 0 calls resized() at once, and that dereferences the icon, meter,
    // group, scope and voices label. Creating any of them after this line would crash.
    setSize (668, 76);
    settingPoll.start (kSettingPollMs);
}

QUOXMasterVoicingComponent::~QUOXMasterVoicingComponent()
{
    // The timer callback reaches the scope through applyOpenGLSetting(), so polling stops before
    // the scope is deleted.
    stopTimer();
    c_iconSidePanel->removeListener (this);
    oscilloscopeOLG2D.reset();
    c_voices.reset();
}

void QUOXMasterVoicingComponent::applyOpenGLSetting()
{
    const bool wanted = ! processor->disableOpenGLGFX;
    // Most polls end here, so an unchanged setting costs one comparison and no repaint.
    if (wanted == scopeShown)
        return;
    scopeShown = wanted;
    oscilloscopeOLG2D->setVisible (wanted);
    // The backdrop belongs to the panel's own painting, so hiding the scope is not enough to clear
    // the black behind it.
    repaint();
}

void QUOXMasterVoicingComponent::paint (juce::Graphics& g)
{
    auto pw = [this] (float f) { return proportionOfWidth (f); };
    auto ph = [this] (float f) { return proportionOfHeight (f); };
    g.fillAll (juce::Colour (0xff0b0b0b));
    // The end points lie just outside the panel, at about (-8, -8) and (674, 80) for 668 x 76.
    QUOXPanelParts::fillGradient (g, processor, getLocalBounds(), 80, { pw (-0.012f), ph (-0.1053f) }, 81, { pw (1.0092f), ph (1.0526f) });
    // This strip lies behind the four knob captions and repeats their y of 0.4868 and height of
    // 0.1447 (lh), so it has to move with those table rows.
    QUOXPanelParts::fillGradient (g, processor, { pw (0.018f), ph (0.4868f), pw (0.3054f), ph (0.1447f) }, 59, { pw (0.0194f), ph (0.5106f) }, 60,
                                  { pw (0.5629f), ph (0.5106f) });
    // The backdrop frames the scope by two pixels: at 668 x 76 it is 212 x 64 at (255, 4), and the
    // fractions in resized() put the scope at (257, 6) with 208 x 60.
    const juce::Rectangle<int> backdrop (pw (0.3817f), ph (0.0526f), pw (0.3174f), ph (0.8421f));
    // With the scope hidden the colour is fully transparent, so both calls below draw nothing and
    // the gradient shows through.
    g.setColour (scopeShown ? juce::Colour (0xff000000) : juce::Colour (0x00000000));
    g.fillRect (backdrop);
    g.drawRect (backdrop, 2);
}

void QUOXMasterVoicingComponent::resized()
{
    QUOXPanelTable::layout (*this, built);
    QUOXPanelParts::place (*c_iconSidePanel, *this, 0.7066f, 0.6316f, 0.0524f, 0.2237f);
    QUOXPanelParts::place (*c_VUmeter, *this, 0.3293f, 0.0789f, 0.0464f, 0.7895f);
    QUOXPanelParts::place (*c_groupComponent, *this, 0.241f, 0.6974f, 0.0838f, 0.1974f);
    QUOXPanelParts::place (*oscilloscopeOLG2D, *this, 0.3847f, 0.0789f, 0.3114f, 0.7895f);
    // Measured against the group, so the group must have its new bounds first.
    QUOXPanelParts::place (*c_voices, *c_groupComponent, 0.02f, 0.02f, 0.96f, 0.96f);
}

void QUOXMasterVoicingComponent::buttonClicked (juce::Button* button)
{
    if (button != c_iconSidePanel.get())
        return;
    // Does nothing when the panel sits outside a main frame or the frame has no side panel yet.
    if (auto* frame = findParentComponentOfClass<QUOXQuillmothComponent>(); frame != nullptr && frame->sidePanel != nullptr)
        frame->sidePanel->showOrHide (! frame->sidePanel->isPanelShowing());
}
