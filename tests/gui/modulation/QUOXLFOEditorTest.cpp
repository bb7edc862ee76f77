/*
 * Checks how the LFO editor chooses the time span it draws, how it labels and rules that span, and
 * when it draws again. The window arithmetic is tested alone through a static function. The other
 * tests put a real editor on a processor, set parameters through the parameter state and call
 * render or timerCallback directly, so no message loop has to run.
 */
#include "gui/modulation/QUOXLFOEditor.h"
#include "gui/modulation/QUOXModulationDrawing.h"
#include "processor/QUOXAudioProcessor.h"

#include "../QUOXGuiTestSupport.h"
#include "QUOXModulationTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct LFOEditorFixture : ::testing::Test
{
    QUOXAudioProcessor p;
    // Declared after p, so it is destroyed first and its processor pointer stays valid for its
    // whole life.
    std::unique_ptr<QUOXLFOEditor> editor;

    void SetUp() override
    {
        p.pluginWidth = p.pluginDefaultWidth;
        p.pluginHeight = p.pluginDefaultHeight;
        editor = std::make_unique<QUOXLFOEditor> (&p, "LFO1");
        editor->setSize (1000, 300);
        editor->addToDesktop (0);
        editor->setVisible (true);
    }
    // Takes a plain value such as 50 Hz and converts it, because setValueNotifyingHost expects 0
    // to 1. With an unknown id the ASSERT leaves just this helper; the calling test runs on with
    // the failure recorded.
    void set (const juce::String& id, float plain)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p.parameterState.getParameter (id));
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }
};
} // namespace

TEST (QUOXLFOEditorWindow, WindowFollowsTheRate)
{
    struct Case
    {
        bool sync;
        float frequency;
        int timeBeats;
        float cycleSeconds;
        float ramp;
        double seconds, cycles, beats;
    };
    // In the free cases cycles = seconds * frequency and the window stays between 2.5 s and 40 s:
    // 0.05 Hz gets 40 s and 2 cycles, 50 Hz gets 2.5 s and 125 cycles. The valid synced cases
    // divide by cycleSeconds instead: 8 s / 0.5 s = 16 cycles.
    const Case cases[] = {
        { false, 1.0f, 10, 0.5f, 0.0f, 10.0, 10.0, 20.0 },
        { false, 0.05f, 10, 0.5f, 0.0f, 40.0, 2.0, 80.0 },
        { false, 50.0f, 10, 0.5f, 0.0f, 2.5, 125.0, 5.0 },
        { false, 0.0f, 10, 0.5f, 0.0f, 40.0, 0.0, 80.0 },
        { true, 0.0f, 10, 0.5f, 0.0f, 8.0, 16.0, 16.0 },   // one beat at 120 bpm
        { true, 0.0f, 10, 0.5f, 12.0f, 12.0, 24.0, 24.0 }, // the ramp takes half the window
        { true, 0.0f, 30, 0.0f, 0.0f, 40.0, 0.0, 80.0 },   // a division outside the table: drawn free
    };
    for (const auto& c : cases)
    {
        QUOXLFOEditor::LFODisplayParameters p;
        p.sync = c.sync;
        p.frequency = c.frequency;
        p.timeBeats = c.timeBeats;
        p.cycleSeconds = c.cycleSeconds;
        p.ramp = c.ramp;
        const auto w = QUOXLFOEditor::computeWindow (p);
        EXPECT_NEAR (w.seconds, c.seconds, 1e-6) << c.frequency;
        EXPECT_NEAR (w.cycles, c.cycles, 1e-4) << c.frequency;
        EXPECT_NEAR (w.beats, c.beats, 1e-4) << c.frequency;
    }
}

TEST_F (LFOEditorFixture, LabelsGridAndRenderingOnlyOnChanges)
{
    struct Case
    {
        float sync, freq, timeBeats;
        int lines;
        const char* label;
    };
    // One line per whole unit plus the one at zero: 10 s gives 11 and 16 beats give 17. At 50 Hz
    // the window is 2.5 s, so lines stand at 0, 1 and 2 s.
    const Case cases[] = { { 0, 1.0f, 10, 11, "10 s" }, { 0, 50.0f, 10, 3, "2 s" }, { 1, 1.0f, 10, 17, "16 beats" } };
    for (const auto& c : cases)
    {
        set ("m_bLFOSynch_LFO1", c.sync);
        set ("m_fLFOFreq_LFO1", c.freq);
        set ("m_uLFOTimeBeats_LFO1", c.timeBeats);
        editor->render (true);
        EXPECT_EQ (editor->lengthLabel(), c.label);
        EXPECT_EQ (editor->gridLineCount(), c.lines) << c.label;
    }
    // Retrigger does not enter the picture; the wave does.
    editor->timerCallback();
    // Copying a juce::Image shares its pixel data, and == compares that shared data rather than
    // the colours. Equality here means that no new image was made.
    const auto before = editor->getOverlayImage();
    set ("m_bLFORetrigOnOff_LFO1", 1.0f);
    editor->timerCallback();
    EXPECT_TRUE (editor->getOverlayImage() == before);
    set ("m_uLFOWave_LFO1", 3.0f);
    editor->timerCallback();
    EXPECT_FALSE (editor->getOverlayImage() == before);
}

TEST_F (LFOEditorFixture, SampleAndHoldOnAVeryWidePictureStaysInsideItsSteps)
{
    set ("m_uLFOWave_LFO1", 6.0f);
    set ("m_fLFOFreq_LFO1", 50.0f);
    // At 50 Hz the 2.5 s window holds 125 cycles, so 6000 pixels leave 48 for each cycle.
    editor->setSize (6000, 100);
    editor->render (true);
    EXPECT_EQ (editor->getOverlayImage().getWidth(), 6000);
    set ("m_fLFOFreq_LFO1", 0.0f); // frequency 0: one step over the whole picture
    editor->render (true);
    EXPECT_EQ (editor->lengthLabel(), "40 s");
}

TEST_F (LFOEditorFixture, GlobalMarkerShowsOnlyWhileAVoicePlays)
{
    editor->render (true);
    p.engine.poly.globalLFOs[0].lastValue = 0.5f;
    editor->timerCallback();
    EXPECT_FALSE (editor->isMarkerShown (0)); // no voice
    p.engine.poly.singleNotes[3]->currentNote = 60;
    p.engine.poly.globalLFOs[0].lastValue = 0.25f;
    editor->timerCallback();
    EXPECT_TRUE (editor->isMarkerShown (0));
    p.engine.poly.singleNotes[3]->currentNote = -1;
}

TEST_F (LFOEditorFixture, ScreenshotsPerSkin)
{
    set ("m_uLFOWave_LFO1", 5.0f);
    set ("m_fLFOFreq_LFO1", 0.6f);
    set ("m_fLFORamp_LFO1", 4.0f);
    set ("m_uLFOPolarity_LFO1", 1.0f);
    editor->setSize (1420 / 2, 820 / 3);
    for (int skin = 0; skin < p.lookAndFeels.size(); ++skin)
    {
        p.skinIndex = skin;
        editor->render (true);
        EXPECT_EQ (editor->getOverlayImage().getPixelAt (2, 2), QUOXModulationDrawing::theme (&p, 61));
        QUOXModulationTest::writeScreenshot (editor->getOverlayImage(), "lfo-editor-skin" + juce::String (skin));
    }
}
