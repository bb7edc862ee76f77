/*
 * Checks the generators panel as the whole editor builds it: which controls carry parameter IDs,
 * where the children sit, whether the bank gains reach the audio, and what the wavetable displays
 * draw. Each test makes its own rig, opens the editor and reaches the panel through the frame. The
 * sound test goes a full circle, from a note in the processor's keyboard state, through a slider
 * set on screen, to the level of the next rendered blocks. Tests that render or show the display
 * prepare the processor before the editor opens.
 */
#include "QUOXPanelsTestSupport.h"

#include "gui/panels/QUOXGeneratorsComponent.h"
#include "gui/panels/QUOXOscillatorComponent.h"
#include "gui/panels/QUOXSamplerNoiseComponent.h"
#include "gui/wavetableviews/QUOXOscilloscope.h"
#include "gui/wavetableviews/QUOXWaveTableViewEdits.h"

#include <gtest/gtest.h>

namespace
{
// The cast gives null if the frame holds some other component type, so a caller that wants a clear
// failure asserts on the result first.
QUOXGeneratorsComponent* generatorsOf (QUOXShellRig& rig)
{
    return dynamic_cast<QUOXGeneratorsComponent*> (rig.frame().generatorsComponent.get());
}

// Measures channel 0 only and passes empty MIDI, so what sounds must come from the processor's own
// state. Each call moves the processor on by blocks * 512 samples, which makes consecutive calls
// hear consecutive stretches of time. The count must be above zero, as it is part of the divisor.
float renderRMS (QUOXAudioProcessor& p, int blocks)
{
    juce::AudioBuffer<float> buffer (2, 512);
    double sum = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        // The same buffer is input and output; without the clear, the last block's output would go
        // in as the next block's input.
        buffer.clear();
        p.processBlock (buffer, midi);
        for (int i = 0; i < 512; ++i)
            sum += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
    }
    return (float) std::sqrt (sum / (512.0 * blocks));
}
} // namespace

TEST (QUOXGeneratorsComponent, FourBanksAndTheSamplerBoundWithoutOverlap)
{
    QUOXShellRig rig;
    rig.openEditor();
    auto* generators = generatorsOf (rig);
    ASSERT_NE (generators, nullptr);
    std::multimap<juce::String, juce::Component*> bound;
    QUOXPanelsTest::collectBoundIDs (*generators, bound);
    // That makes 103 controls. The multimap keeps duplicates, so an ID bound twice raises the
    // total and shows up as a count of 2 in the loop below, where a plain map would hide it.
    EXPECT_EQ (bound.size(), 4u * 19u + 27u);
    for (auto& [id, c] : bound)
        EXPECT_EQ (bound.count (id), 1u) << id;
    struct Case
    {
        QUOXOscillatorComponent* panel;
        const char* suffix;
        const char* title;
    };
    const Case cases[] = { { generators->oscillatorAComponent.get(), "OscA", "OSC A" }, { generators->oscillatorCComponent.get(), "OscC", "OSC C" },
                           { generators->oscillatorDComponent.get(), "OscD", "OSC D" } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.panel->getComponentID(), c.suffix);
        // The control's ID is the parameter name plus the panel's own ID, for example
        // m_fOscDetune_OscA.
        auto* detune = c.panel->findChildWithID (juce::String ("m_fOscDetune_") + c.suffix);
        ASSERT_NE (detune, nullptr) << c.suffix;
        EXPECT_TRUE (dynamic_cast<juce::SettableTooltipClient*> (detune)->getTooltip().startsWith (juce::String (c.title)));
        juce::Image image (juce::Image::ARGB, 500, 130, true);
        juce::Graphics g (image);
        c.panel->paintEntireComponent (g, false);
        EXPECT_EQ (c.panel->title->getText(), c.title);
    }
    EXPECT_EQ (QUOXOscillatorComponent::titleForSuffix ({}), "");
}

TEST (QUOXGeneratorsComponent, GeometryAtTheDesignSizes)
{
    QUOXShellRig rig;
    rig.openEditor();
    auto* generators = generatorsOf (rig);
    // The banks repeat every 128 rows and are 127 high, leaving one row between neighbours: B
    // starts at 128, D at 3 * 128 = 384, and the sampler follows at 4 * 128 = 512.
    generators->setBounds (0, 0, 536, 641);
    EXPECT_EQ (generators->oscillatorBComponent->getBounds(), juce::Rectangle<int> (0, 128, 536, 127));
    EXPECT_EQ (generators->oscillatorDComponent->getY(), 384);
    EXPECT_EQ (generators->samplerNoiseComponent->getBounds(), juce::Rectangle<int> (0, 512, 536, 130));

    auto& osc = *generators->oscillatorAComponent;
    // A changed size lays the children out before setSize returns, so their bounds can be read at
    // once. The display ends at 264 + 235 = 499 and 18 + 111 = 129, one pixel short of the panel
    // on both sides.
    osc.setSize (500, 130);
    EXPECT_EQ (osc.c_audioOscilloscope->getBounds(), juce::Rectangle<int> (264, 18, 235, 111));
    EXPECT_EQ (osc.findChildWithID ("m_fOscGain_OscA")->getBounds().getWidth(), 40);
    auto* unison = dynamic_cast<juce::Slider*> (osc.findChildWithID ("m_iNumOscs_OscA"));
    ASSERT_NE (unison, nullptr);
    EXPECT_FALSE (unison->isTextBoxEditable());
    // The cast drops the fraction: a slider 41 wide would get a text box of 18, from 18.45.
    EXPECT_EQ (unison->getTextBoxWidth(), (int) (unison->getWidth() * 0.45f));

    auto& sampler = *generators->samplerNoiseComponent;
    sampler.setSize (536, 130);
    EXPECT_EQ (sampler.getNumChildComponents(), 54);
    EXPECT_EQ (sampler.findChildWithID ("m_fSamplerGain")->getBounds(), juce::Rectangle<int> (9, 16, 40, 40));
    // At 536 the sampler half ends at 283, where the noise half begins.
    juce::Image image (juce::Image::ARGB, 536, 130, true);
    juce::Graphics g (image);
    sampler.paintEntireComponent (g, false);
    // Both proportions round to the nearest pixel: 0.5280 * 536 = 283.008 gives 283, and 0.4720 *
    // 536 = 252.992 gives 253, which leaves 283. Truncating the second would put the edge at 284
    // and open a gap.
    EXPECT_EQ (sampler.proportionOfWidth (0.5280f), 283);
    EXPECT_EQ (536 - sampler.proportionOfWidth (0.4720f), 283);
}

TEST (QUOXGeneratorsComponent, TurningTheBankGainDownSilencesTheNote)
{
    QUOXShellRig rig;
    rig.processor->prepareToPlay (48000.0, 512);
    rig.openEditor();
    auto& p = *rig.processor;
    auto* generators = generatorsOf (rig);
    p.keyboardState.noteOn (2, 60, 1.0f);
    const float playing = renderRMS (p, 20);
    // The final check is relative to this level, so it means something only if the note was
    // clearly sounding.
    ASSERT_GT (playing, 1.0e-4f);
    for (auto* panel : { generators->oscillatorAComponent.get(), generators->oscillatorBComponent.get(), generators->oscillatorCComponent.get(),
                         generators->oscillatorDComponent.get() })
    {
        auto* gain = dynamic_cast<juce::Slider*> (panel->findChildWithID ("m_fOscGain_" + panel->getComponentID()));
        ASSERT_NE (gain, nullptr);
        // The synchronous notification reaches the slider's listeners before setValue returns, so
        // no message loop has to run before the next block.
        gain->setValue (gain->getMinimum(), juce::sendNotificationSync);
    }
    renderRMS (p, 20); // the gain ramps down
    // One hundredth of the playing level is 40 dB down. The 20 blocks before it, about 213 ms at
    // 48 kHz, are left out of the measurement so the ramp cannot raise it.
    EXPECT_LT (renderRMS (p, 5), playing * 0.01f);
    p.keyboardState.allNotesOff (2);
}

TEST (QUOXGeneratorsComponent, EachPanelShowsItsBanksWavetableDisplay)
{
    QUOXShellRig rig;
    rig.processor->prepareToPlay (48000.0, 512);
    auto& editor = rig.openEditor();
    auto* generators = generatorsOf (rig);
    const std::pair<QUOXOscillatorComponent*, int> panels[] = { { generators->oscillatorAComponent.get(), 0 },
                                                                { generators->oscillatorBComponent.get(), 1 },
                                                                { generators->oscillatorCComponent.get(), 2 },
                                                                { generators->oscillatorDComponent.get(), 3 } };
    for (const auto& [panel, bank] : panels)
    {
        auto* display = dynamic_cast<QUOXOscilloscope*> (panel->findChildWithID ("audioOscilloscope"));
        ASSERT_NE (display, nullptr) << bank;
        EXPECT_EQ (display, panel->c_audioOscilloscope.get());
        EXPECT_EQ (display->getName(), "c_audioOscilloscope");
        EXPECT_EQ (display->getBankNumber(), bank);
        EXPECT_FALSE (display->isEditorInstance());
        EXPECT_EQ (display->processor, rig.processor.get());
        EXPECT_TRUE (display->isOpaque());
    }

    // Off screen the display's timer rests; once the window opens it runs, by itself.
    auto& display = *generators->oscillatorAComponent->c_audioOscilloscope;
    EXPECT_FALSE (display.isTimerRunning());
    editor.addToDesktop (0);
    editor.setVisible (true);
    ASSERT_TRUE (display.isShowing());
    EXPECT_TRUE (display.isTimerRunning());

    // The init patch's saw in bank A draws into the display's rectangle.
    auto& panel = *generators->oscillatorAComponent;
    panel.setSize (500, 130);
    ASSERT_EQ (display.getBounds(), juce::Rectangle<int> (264, 18, 235, 111));
    display.updateContent (true);
    // The snapshot is taken from the panel, not the display, so areas the display left unpainted
    // would show the panel behind it and count as drawn below.
    const auto image = panel.createComponentSnapshot (display.getBounds());
    const auto background = QUOXWaveTableViewEdits::themeColour (rig.processor.get(), 62);
    int drawn = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getARGB() != background.getARGB())
                ++drawn;
    // For the 235 by 111 image this asks for more than 521 differing pixels, and the check below
    // for fewer than 17390.
    EXPECT_GT (drawn, image.getWidth() * image.getHeight() / 50) << drawn;
    // The display paints its own background over most of the rectangle, not the panel's.
    EXPECT_LT (drawn, image.getWidth() * image.getHeight() * 2 / 3) << drawn;
    // The saw's line: rising above the centre in the first half, below it in the second.
    // Rows inside the border only: bank A is the edited one, its border is drawn in full colour.
    auto lineRow = [&image] (int x) {
        // Row 2 is the first candidate, and the strict comparison keeps the topmost of equally
        // bright rows.
        int best = 2;
        for (int y = 3; y < image.getHeight() - 2; ++y)
            if (image.getPixelAt (x, y).getBrightness() > image.getPixelAt (x, best).getBrightness())
                best = y;
        return best;
    };
    const int w = image.getWidth(), h = image.getHeight();
    // With h = 111 the line must lie above row 44 at column 58 and below row 66 at column 176; row
    // numbers grow downwards.
    EXPECT_LT (lineRow (w / 4), h / 2 - h / 10);
    EXPECT_GT (lineRow (3 * w / 4), h / 2 + h / 10);
    EXPECT_GT (lineRow (w / 8), lineRow (w / 4 + w / 8)); // rising: higher up the screen
    editor.removeFromDesktop();
}
