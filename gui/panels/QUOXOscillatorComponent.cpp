/*
 * Builds the panel of one oscillator bank from a table of rows and keeps its pieces laid out,
 * painted and bound. The constructor makes the wavetable display first and then the table's
 * controls, and hands both the processor. Binding to a bank comes later, through a suffix that is
 * stored as the component ID, and painting turns that ID into the title. Links to the surrounding
 * main frame are looked up at the moment of use, because the panel has no parent while it is being
 * constructed.
 */
#include "gui/panels/QUOXOscillatorComponent.h"

#include "gui/controls/QUOXParameterSlider.h"
#include "gui/panels/QUOXPanelParts.h"
#include "gui/shell/QUOXQuillmothComponent.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"
#include "gui/wavetableviews/QUOXOscilloscope.h"
#include "processor/QUOXAudioProcessor.h"

namespace
{
using QUOXPanelTable::Kind;
using QUOXPanelTable::Row;
// Sizes shared by the rows, as fractions of the panel: k for knobs, s for toggles, n for number
// boxes, with w taken from the width and h from the height. At the initial 500 by 130 they give 40
// x 40, 18 x 18 and 60 x 14 pixels, so knobs and toggles are square only near that aspect ratio.
constexpr float kw = 0.08f, kh = 0.3077f, sw = 0.036f, sh = 0.1385f, nw = 0.12f, nh = 0.1077f;
const auto CR = juce::Justification::centredRight;
const auto CL = juce::Justification::centredLeft;
const auto C = juce::Justification::centred;

// In creation order, after the display.
const Row rows[] = {
    { Kind::knob, "m_fOscDetune", "Normalized detune with bank oscillators", 0, 100, 0.001, 0.096f, 0.1231f, kw, kh },
    { Kind::knob, "m_fOscGain", "Bank gain (100 full, >100 overdrive)", 0, 200, 0.01, 0.176f, 0.1231f, kw, kh },
    { Kind::knob, "m_fOscCents", "Bank cents (+/- 1 octave and half tones)", -1200, 1200, 0.01, 0.176f, 0.5538f, kw, kh },
    { Kind::knob, "m_fOscWTPos", "Oscillator wavetable position", 0, 100, 0.01, 0.016f, 0.5538f, kw, kh },
    { Kind::knob, "m_fOscMorph", "Oscillator morphing", 0, 100, 0.01, 0.096f, 0.5538f, kw, kh },
    { Kind::knob, "m_fSpread", "Stereo spread within bank oscillators", 0, 100, 0.01, 0.016f, 0.1231f, kw, kh },
    { Kind::title, "OSC A", "", 0, 0, 0, 0.032f, 0.0077f, 0.144f, 0.1231f, CL },
    { Kind::label, "WTPOS", "", 0, 0, 0, -0.018f, 0.8538f, 0.128f, 0.0923f, C },
    { Kind::label, "SPREAD", "", 0, 0, 0, -0.016f, 0.4231f, 0.128f, 0.0923f, C },
    { Kind::label, "MORPH", "", 0, 0, 0, 0.07f, 0.8538f, 0.128f, 0.0923f, C },
    { Kind::label, "DETUNE", "", 0, 0, 0, 0.076f, 0.4231f, 0.128f, 0.0923f, C },
    { Kind::label, "GAIN", "", 0, 0, 0, 0.154f, 0.4231f, 0.128f, 0.0923f, C },
    { Kind::label, "CENTS", "", 0, 0, 0, 0.156f, 0.8538f, 0.126f, 0.0923f, C },
    { Kind::knob, "m_fOscPan", "Stereo panning of oscillator", -100, 100, 0.01, 0.256f, 0.1231f, kw, kh },
    { Kind::knob, "m_fOscPhase", "Phase of oscillator", 0, 100, 0.01, 0.256f, 0.5538f, kw, kh },
    { Kind::label, "PAN", "", 0, 0, 0, 0.232f, 0.4231f, 0.128f, 0.0923f, C },
    { Kind::label, "PHASE", "", 0, 0, 0, 0.232f, 0.8538f, 0.128f, 0.0923f, C },
    { Kind::label, "OCT", "", 0, 0, 0, 0.274f, 0.0231f, 0.128f, 0.0923f, CR },
    { Kind::label, "UNISON", "", 0, 0, 0, 0.094f, 0.0231f, 0.128f, 0.0923f, CR },
    { Kind::label, "EXCITER", "", 0, 0, 0, 0.392f, 0.2923f, 0.13f, 0.0923f, CL },
    { Kind::label, "RETRIG", "", 0, 0, 0, 0.392f, 0.4154f, 0.128f, 0.0923f, CL },
    // The envelope box's caption stands above the panel, where it is never seen.
    { Kind::label, "ENV", "", 0, 0, 0, 0.384f, -0.3077f, 0.128f, 0.0923f, CR },
    { Kind::label, "ROUTING", "", 0, 0, 0, 0.632f, 0.0231f, 0.128f, 0.0923f, CR },
    { Kind::label, "2", "", 0, 0, 0, 0.764f, 0.0231f, 0.128f, 0.0923f, CR },
    { Kind::label, "INVERT", "", 0, 0, 0, 0.392f, 0.1692f, 0.128f, 0.0923f, CL },
    { Kind::choice, "m_uOscRouting2", "Oscillator routing 2", 0, 0, 0, 0.89f, 0.0154f, 0.102f, 0.1077f },
    { Kind::choice, "m_uOscRouting1", "Oscillator routing 1", 0, 0, 0, 0.756f, 0.0154f, 0.102f, 0.1077f },
    { Kind::numberBox, "m_iOscOct", "Bank oscillators octave", -2, 2, 1, 0.398f, 0.0154f, nw, nh },
    { Kind::numberBox, "m_iNumOscs", "Number of bank oscillators", 1, 24, 1, 0.218f, 0.0154f, nw, nh },
    { Kind::toggle, "m_bOscOnOff", "Switch oscillator bank on / off", 0, 0, 0, 0.0f, 0.0f, sw, sh },
    { Kind::choice, "m_uVCAEnv", "Envelope used as VCA envelope", 0, 0, 0, 0.528f, 0.0154f, 0.12f, 0.1077f },
    { Kind::toggle, "m_bOscInverterOnOff", "Invert all voices not in the center (might cancel sound when not detuned)", 0, 0, 0, 0.36f, 0.1462f, sw, sh },
    { Kind::toggle, "m_bExciterOnOff", "Exciter adds random detune by may +- 0.25hz per oscillator and played note", 0, 0, 0, 0.36f, 0.2692f, sw, sh },
    { Kind::toggle, "m_bOscRetrigOnOff", "Random phase offeset for each oscillator for each new note or sync at beginning of phase", 0, 0, 0, 0.36f,
      0.3923f, sw, sh },
    { Kind::label, "WTFX", "", 0, 0, 0, 0.276f, 0.8538f, 0.128f, 0.0923f, CR },
    { Kind::choice, "m_uWTFX", "Wavetable Effect", 0, 0, 0, 0.398f, 0.8461f, 0.12f, 0.1077f },
    { Kind::knob, "m_fWTFXVal", "Wavetable effect parameter value", 0, 100, 0.01, 0.414f, 0.5538f, kw, kh },
};
} // namespace

// The order matters: the display and the built rows must exist before setSize at the end, which
// calls resized at once.
QUOXOscillatorComponent::QUOXOscillatorComponent (QUOXAudioProcessorEditor* e, QUOXAudioProcessor* p)
    : editor (e), processor (p)
{
    c_audioOscilloscope = std::make_unique<QUOXOscilloscope>();
    addAndMakeVisible (*c_audioOscilloscope);
    c_audioOscilloscope->setName ("c_audioOscilloscope");
    // The panel passes itself as the listener for sliders, boxes and buttons, but its callbacks
    // have empty bodies, so a value change has no effect through this class. The components belong
    // to children; built holds plain pointers to them.
    built = QUOXPanelTable::build (*this, rows, (int) std::size (rows), children, this, this, this);
    // Keeps a plain pointer to the title label so that paint can rewrite its text; children still
    // owns it.
    for (auto& b : built)
        if (b.row->kind == QUOXPanelTable::Kind::title)
            title = dynamic_cast<juce::Label*> (b.component);
    // This reaches just the children whose names begin with m_. The display is named
    // c_audioOscilloscope and is passed over, so it gets its processor by hand below.
    QUOXPanelParts::setProcessorOfChildren (*this, processor);
    c_audioOscilloscope->processor = processor;
    c_audioOscilloscope->editor = editor;
    // The display reaches the wavetable editor (the main frame's first tab) only when it needs it:
    // the panel is built before the frame that will hold it.
    c_audioOscilloscope->editedBankQuery = [this] {
        // Looked up again at each query; -1 tells the display that no editor page can be reached,
        // so no bank is being edited.
        auto* page = wavetableEditorPage();
        return page != nullptr ? page->editedBank.load() : -1;
    };
    c_audioOscilloscope->onSelectBank = [this] (int bank) {
        if (auto* page = wavetableEditorPage())
            page->switchOnBankButton (bank);
    };
    // Does nothing while the panel is outside a frame or the frame has no tabs yet.
    c_audioOscilloscope->onOpenEditorTab = [this] {
        if (auto* frame = findParentComponentOfClass<QUOXQuillmothComponent>(); frame != nullptr && frame->tabbedComponent != nullptr)
            frame->tabbedComponent->setCurrentTabIndex (QUOXQuillmothComponent::tabWTEditor, true);
    };
    // The display's timer runs only while it is on screen, also once the window opens or closes.
    c_audioOscilloscope->startDisplayTimer (80);
    c_audioOscilloscope->setOpaque (true);
    // An opaque component must cover its whole area itself; paint keeps that promise by starting
    // with a fill of full alpha.
    setOpaque (true);
    setSize (500, 130);
}

// title and built point into children, so nothing may use them once the removal below has begun.
QUOXOscillatorComponent::~QUOXOscillatorComponent()
{
    setLookAndFeel (nullptr);
    c_audioOscilloscope.reset();
    // Removing from the OwnedArray also deletes the component, which takes itself out of this
    // panel as it goes. The front element goes first, so the controls die in the order they were
    // added.
    while (! children.isEmpty())
        children.remove (0);
}

// Walks up the parents, so the answer depends on where the panel sits now and should not be
// cached. A page of another type also gives null through the cast.
QUOXWaveTableEditorComponent* QUOXOscillatorComponent::wavetableEditorPage() const
{
    auto* frame = findParentComponentOfClass<QUOXQuillmothComponent>();
    return frame != nullptr ? dynamic_cast<QUOXWaveTableEditorComponent*> (frame->getPage (QUOXQuillmothComponent::tabWTEditor)) : nullptr;
}

// The match is exact and case-sensitive: "OscB" gives "OSC B", while an empty ID, as before
// binding, gives an empty title.
juce::String QUOXOscillatorComponent::titleForSuffix (const juce::String& suffix)
{
    if (suffix == "OscA" || suffix == "OscB" || suffix == "OscC" || suffix == "OscD")
        return "OSC " + suffix.getLastCharacters (1);
    return {};
}

// With "OscB", the control named m_fOscGain is bound to m_fOscGain_OscB. No name prefix is
// required here; captions and the display are visited too but match none of the control types.
void QUOXOscillatorComponent::bindParameterControls (const juce::String& suffix)
{
    setComponentID (suffix);
    QUOXPanelParts::bindChildren (*this, processor, suffix, false);
}

// Paints from back to front: base fill, whole-panel gradient, top strip, then the bars behind the
// two rows of captions.
void QUOXOscillatorComponent::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    auto px = [this] (float f) { return proportionOfWidth (f); };
    auto py = [this] (float f) { return proportionOfHeight (f); };
    g.fillAll (juce::Colour (0xff323e44));
    QUOXPanelParts::fillGradient (g, processor, getLocalBounds(), 57, { 0, 0 }, 58, { W, H });
    QUOXPanelParts::fillGradient (g, processor, { 1, 1, W - 2, py (0.1231f) }, 59, { 0, 0 }, 60, { W, H });
    // Bar behind the upper captions (SPREAD to PAN): at 500 by 130 it starts at 4, 55 and measures
    // 164 x 11.
    QUOXPanelParts::fillGradient (g, processor, { px (0.008f), py (0.4231f), px (0.328f), py (0.0846f) }, 59, { px (0.016f), py (0.3692f) }, 60,
                                  { px (0.176f), py (0.5538f) });
    // Bar behind the lower captions. It is wider, 196 pixels at the initial size, because this row
    // goes on to WTFX.
    QUOXPanelParts::fillGradient (g, processor, { px (0.008f), py (0.8538f), px (0.392f), py (0.0846f) }, 59, { 0, py (0.8615f) }, 60,
                                  { px (0.176f), py (0.9846f) });
    // Setting the text while painting does not loop: a label repaints itself only when its text
    // really changes, so the next paint finds it equal.
    if (title != nullptr)
        title->setText (titleForSuffix (getComponentID()), juce::dontSendNotification);
}

void QUOXOscillatorComponent::resized()
{
    // The display hangs from the bottom right corner with a one pixel margin. At 500 by 130 it is
    // 235 x 111 at 264, 18, just below the top strip.
    const int w = proportionOfWidth (0.47f), h = proportionOfHeight (0.8538f);
    c_audioOscilloscope->setBounds (getWidth() - 1 - w, getHeight() - 1 - h, w, h);
    // Must come before the loop, which derives the text box sizes from the bounds set here.
    QUOXPanelTable::layout (*this, built);
    // The number boxes change by their buttons and vertical drags only, never by typing.
    for (auto& b : built)
        if (b.row->kind == QUOXPanelTable::Kind::numberBox)
            if (auto* box = dynamic_cast<juce::Slider*> (b.component))
            {
                // The value takes 45 percent of the box and the buttons the rest: a box 60 pixels
                // wide gets a 27 pixel text area.
                const int tw = (int) (box->getWidth() * 0.45f), th = box->getHeight();
                // Restyles a box only when its position, editability or size differs, so a layout
                // that changes nothing leaves the slider alone. The true argument makes the text
                // read-only.
                if (box->getTextBoxPosition() != juce::Slider::TextBoxLeft || box->isTextBoxEditable() || box->getTextBoxWidth() != tw
                    || box->getTextBoxHeight() != th)
                    box->setTextBoxStyle (juce::Slider::TextBoxLeft, true, tw, th);
            }
}
