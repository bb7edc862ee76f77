/*
 * Builds one LFO's page from a table of rows and places the wave display below the controls. The
 * constructor creates one child per row, binds the children to the processor, and sets the size
 * last, which lays everything out. Control callbacks only repaint the display; a changed parameter
 * reaches the picture through the display's own timer. The row table and the controls vector run
 * in parallel, so their order and length must agree.
 */
#include "gui/modulation/QUOXLFOEditorPane.h"

#include "gui/controls/QUOXParameterButton.h"
#include "gui/controls/QUOXParameterComboBox.h"
#include "gui/controls/QUOXParameterSlider.h"
#include "gui/modulation/QUOXModulationDrawing.h"
#include "gui/modulation/QUOXModulationPaneParts.h"

using namespace QUOXModulationPaneParts;

namespace
{
enum class Kind
{
    label,
    box,
    toggle,
    knob
};
struct Row
{
    // Selects which component the constructor builds and which fields it uses; a label's tooltip
    // is not read.
    Kind kind;
    const char* name; // the control's name, or the label's text
    const char* tooltip;
    float x, y, w, h;
};
// Positions are fractions of the pane's size. The FREQ knob at 800 by 287 lands at x 280, y 8 and
// measures 40 by 40. Row order is also the order in which children are added, so where bounds
// overlap a later row lies on top.
const Row rows[] = {
    { Kind::label, "BEATS (DAW)", "", 0.8363f, 0.0836f, 0.0963f, 0.0383f },
    { Kind::label, "SYNC", "", 0.72f, 0.0836f, 0.0963f, 0.0383f },
    { Kind::label, "FREQ", "", 0.255f, 0.0836f, 0.0963f, 0.0383f },
    { Kind::label, "RAMP", "", 0.3488f, 0.0836f, 0.0963f, 0.0383f },
    { Kind::box, "m_uLFOWave", "LFO wave form", 0.0125f, 0.0801f, 0.1075f, 0.0488f },
    { Kind::label, "RETRIG", "", 0.6475f, 0.0836f, 0.0963f, 0.0383f },
    { Kind::box, "m_uLFOTimeBeats", "LFO time in beats when synched to DAW", 0.935f, 0.0801f, 0.05f, 0.0488f },
    { Kind::toggle, "m_bLFOSynch", "Synch LFO to DAW timecode (starts when played in DAW)", 0.8163f, 0.0697f, 0.0225f, 0.0627f },
    { Kind::toggle, "m_bLFORetrigOnOff", "Retrigger LFO oscillator with every new note played (otherwise free running)", 0.7438f, 0.0697f,
      0.0225f, 0.0627f },
    { Kind::label, "PER VOICE", "", 0.5613f, 0.0836f, 0.0963f, 0.0383f },
    { Kind::toggle, "m_bLFOPerVoice", "Have a seperate LFO per voice or global", 0.6575f, 0.0697f, 0.0225f, 0.0627f },
    { Kind::box, "m_uLFOPolarity", "LFO polarity (unipolar, bipolar)", 0.22f, 0.0801f, 0.08f, 0.0488f },
    { Kind::label, "PHASE", "", 0.4375f, 0.0836f, 0.0963f, 0.0383f },
    { Kind::knob, "m_fLFORamp", "LFO ramp beats", 0.4375f, 0.0279f, 0.05f, 0.1394f },
    { Kind::knob, "m_fLFOPhase", "LFO phase", 0.525f, 0.0279f, 0.05f, 0.1394f },
    { Kind::knob, "m_fLFOFreq", "LFO frequency (overridden when synced to DAW)", 0.35f, 0.0279f, 0.05f, 0.1394f },
    { Kind::box, "m_uLFOMSEG", "LFO MSEG enevelope", 0.13f, 0.0801f, 0.08f, 0.0488f },
};
} // namespace

QUOXLFOEditorPane::QUOXLFOEditorPane (QUOXAudioProcessorEditor* e, QUOXAudioProcessor* p, const juce::String& name)
    : editor (e), processor (p), paneName (name)
{
    // The display takes its LFO number from the digit at the end of paneName.
    lfoEditor = std::make_unique<QUOXLFOEditor> (processor, paneName);
    addAndMakeVisible (*lfoEditor);
    lfoEditor->setName ("c_lfoEditor");
    for (const auto& row : rows)
    {
        std::unique_ptr<juce::Component> child;
        // A new kind needs its own case here, because child is dereferenced right after the
        // switch.
        switch (row.kind)
        {
            case Kind::label:
            {
                auto label = std::make_unique<juce::Label>();
                setUpLabel (*label, row.name, juce::String (row.name) != "BEATS (DAW)");
                child = std::move (label);
                break;
            }
            case Kind::box:
            {
                auto box = std::make_unique<QUOXParameterComboBox> (row.name);
                const bool wave = juce::String (row.name) == "m_uLFOWave";
                setUpBox (*box, wave ? "" : "choose env mode", wave ? "---" : "none");
                box->setTooltip (row.tooltip);
                box->addListener (this);
                child = std::move (box);
                break;
            }
            case Kind::toggle:
            {
                auto button = std::make_unique<QUOXParameterButton> (row.name);
                button->setButtonText ({});
                button->setTooltip (row.tooltip);
                button->addListener (this);
                child = std::move (button);
                break;
            }
            case Kind::knob:
            {
                auto knob = std::make_unique<QUOXParameterSlider> (row.name);
                setUpKnob (*knob);
                knob->setTooltip (row.tooltip);
                knob->addListener (this);
                child = std::move (knob);
                break;
            }
        }
        addAndMakeVisible (*child);
        // Moving the pointer leaves the component at its address, so the parent's reference to it
        // stays valid as the vector grows.
        controls.push_back (std::move (child));
    }
    // Runs after the loop, when all the controls have been added as children.
    bindChildren (*this, processor, paneName);
    setOpaque (true);
    // Must stay last: the change of size calls resized, which uses lfoEditor and one entry of rows
    // per control.
    setSize (800, 287);
}

QUOXLFOEditorPane::~QUOXLFOEditorPane()
{
    // A JUCE component removes itself from its parent when destroyed, so the children need no
    // separate removal.
    lfoEditor.reset();
    controls.clear();
}

// Compares names in row order and returns the first match. The pane keeps ownership, so the
// pointer is valid only as long as the pane.
juce::Component* QUOXLFOEditorPane::findChild (const juce::String& name) const
{
    for (const auto& c : controls)
        if (c->getName() == name)
            return c.get();
    return name == "c_lfoEditor" ? lfoEditor.get() : nullptr;
}

void QUOXLFOEditorPane::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    // The pane is declared opaque, so it must cover its whole area; this solid fill does so even
    // if a theme colour is translucent.
    g.fillAll (juce::Colour (0xff323e44));
    // The gradient starts outside the pane, at about -16, -504 for the default size, so only the
    // later part of the blend is visible.
    g.setGradientFill (juce::ColourGradient (QUOXModulationDrawing::theme (processor, 143), (float) juce::roundToInt (-0.02f * W),
                                             (float) juce::roundToInt (-1.7561f * H), QUOXModulationDrawing::theme (processor, 144), W, H, false));
    g.fillRect (getLocalBounds());
    paintHeaderStrip (g, processor, getLocalBounds(), 145, 146);
}

void QUOXLFOEditorPane::resized()
{
    const float W = (float) getWidth(), H = (float) getHeight();
    // The two fractions add up to 1: at a height of 287 the display starts at 53 and is 234 high,
    // ending on the bottom edge.
    lfoEditor->setBounds (juce::roundToInt (0.0f), juce::roundToInt (0.1847f * H), juce::roundToInt (W), juce::roundToInt (0.8153f * H));
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const auto& r = rows[i];
        controls[i]->setBounds (juce::roundToInt (r.x * W), juce::roundToInt (r.y * H), juce::roundToInt (r.w * W), juce::roundToInt (r.h * H));
    }
}
