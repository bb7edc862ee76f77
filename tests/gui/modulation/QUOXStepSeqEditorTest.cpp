/*
 * Drives a step-sequencer editor with synthetic mouse events and direct calls, then checks step
 * heights, time grid, context menu, typed values and saved state. The fixture works with two
 * copies of the pattern: gestures change the edited one, and processBlock carries the change to
 * the audio one. Direct writes to the edited copy are made under its editLock. Pixel positions in
 * the tests depend on the 800 x 234 size: the steps fill x 16 to 784, so four steps are 192 pixels
 * wide each.
 */
#include "engine/modulation/CQUOXMSEGData.h"
#include "engine/parameters/CQUOXParamState.h"
#include "engine/voice/QUOXVoiceParameterTables.h"
#include "gui/modulation/QUOXModulationDrawing.h"
#include "gui/modulation/QUOXPositionEditor.h"
#include "gui/modulation/QUOXStepSeqEditor.h"
#include "processor/QUOXAudioProcessor.h"

#include "../QUOXGuiTestSupport.h"
#include "QUOXModulationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A step-sequencer editor on step sequencer 1, 800 x 234 on the desktop, with the built-in
// four-step pattern.
struct StepSeqEditorFixture : ::testing::Test
{
    // Declared first because the two references below bind into it, and destroyed last, after the
    // editor that holds pointers to it.
    QUOXAudioProcessor p;
    CQUOXMSEGData& edited = p.engine.m_settingsObject.m_StepSeqData_changed[0];
    CQUOXMSEGData& audio = p.engine.m_settingsObject.m_StepSeqData[0];
    std::unique_ptr<QUOXStepSeqEditor> editor;

    void SetUp() override
    {
        p.pluginWidth = p.pluginDefaultWidth;
        p.pluginHeight = p.pluginDefaultHeight;
        {
            // The lock lives in its own block, so it is released before the editor is built and
            // drawn.
            const juce::ScopedLock lock (edited.editLock);
            edited.initStepSeqDefaultPattern();
        }
        editor = std::make_unique<QUOXStepSeqEditor> (&p, &edited, &audio);
        editor->setSize (800, 234);
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->render (true);
    }
    // Takes the value in the parameter's own units and converts it to the 0..1 range that
    // setValueNotifyingHost expects. The ASSERT leaves only this helper, not the calling test.
    void setParameter (const char* id, float plainValue)
    {
        auto* parameter = p.getParameters()[0];
        for (auto* candidate : p.getParameters())
            if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (candidate); withID != nullptr && withID->paramID == id)
                parameter = candidate;
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        ranged->setValueNotifyingHost (ranged->convertTo0to1 (plainValue));
    }
    // Changes the step count alone by passing the current glide and gate back in.
    void setSteps (int n)
    {
        const juce::ScopedLock lock (edited.editLock);
        edited.setStepSeqNumSteps (n, edited.glide, edited.gate);
    }
    juce::MouseEvent event (juce::Point<float> pos, juce::ModifierKeys mods, juce::Point<float> down = {})
    {
        return QUOXModulationTest::mouseEvent (*editor, pos, mods, 1, down);
    }
};
} // namespace

TEST_F (StepSeqEditorFixture, ClicksAndDragsSetStepHeightsThatArePlayed)
{
    // (300 - 16) / 192 is about 1.48, so step 1; 208 is 16 + 192, the edge between steps 0 and 1.
    EXPECT_EQ (editor->stepAt (300.0f), 1);
    EXPECT_EQ (editor->stepAt (208.0f), -1); // exactly on a boundary
    EXPECT_EQ (editor->stepAt (10.0f), -1);  // left margin
    const auto left = juce::ModifierKeys::leftButtonModifier;
    // Height runs from 1 at y 11.7 down to 0 at y 222.3, so y 117 is the middle, 0.5. The
    // tolerance is less than one pixel, which is worth about 0.0047.
    editor->mouseDown (event ({ 300.0f, 117.0f }, left));
    editor->mouseUp (event ({ 300.0f, 117.0f }, {}));
    EXPECT_NEAR (edited.stepBars[1], 0.5f, 0.003f);
    EXPECT_NE (edited.needsRecalc.load(), 0);

    editor->mouseDown (event ({ 5.0f, 30.0f }, left)); // margin: nothing, and no drag armed
    editor->mouseDrag (event ({ 600.0f, 30.0f }, left, { 5.0f, 30.0f }));
    editor->mouseUp (event ({ 600.0f, 30.0f }, {}));
    EXPECT_FLOAT_EQ (edited.stepBars[2], 0.6f);

    // A drag across all four steps paints each of them.
    const float y = 11.7f + 0.75f * 210.6f;
    // y is three quarters of the way down, hence height 0.25. The x values 100, 300, 500 and 700
    // fall in steps 0, 1, 2 and 3.
    editor->mouseDown (event ({ 100.0f, y }, left));
    for (float x : { 300.0f, 500.0f, 700.0f })
        editor->mouseDrag (event ({ x, y }, left, { 100.0f, y }));
    editor->mouseUp (event ({ 700.0f, y }, {}));
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (edited.stepBars[(size_t) i], 0.25f, 0.003f) << i;

    p.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // One block, even with no MIDI in it, is enough to bring the painted heights into the audio
    // copy and flag its shape as changed.
    p.processBlock (buffer, midi);
    ASSERT_GE (audio.stepBars.size(), 4u);
    EXPECT_NEAR (audio.stepBars[3], 0.25f, 0.003f);
    EXPECT_NE (audio.shapeChanged.load(), 0);
}

TEST_F (StepSeqEditorFixture, GridAndLabelFollowTheTimingParameters)
{
    struct Case
    {
        bool sync;
        float timeBeats;
        // Milliseconds per step, which counts when sync is off: 8 steps of 125 give 1000 ms, 3
        // steps of 1000 give 3000 ms.
        float speed;
        int steps;
        // Both ends of the pattern have a line, so 4 beats need 5 lines and 3 seconds need 4.
        int lines;
        const char* label;
    };
    const Case cases[] = {
        { true, 7.0f, 125.0f, 16, 5, "4 beats" },  // 1/4: one line per beat, every fourth bold
        { false, 7.0f, 125.0f, 8, 2, "1000 ms" },  // one line per second
        { false, 7.0f, 1000.0f, 3, 4, "3000 ms" },
        { true, 10.0f, 125.0f, 4, 5, "4 beats" },
    };
    for (const auto& c : cases)
    {
        setParameter ("m_bStepSeqSynch_STEPSEQ1", c.sync ? 1.0f : 0.0f);
        setParameter ("m_uStepSeqTimeBeats_STEPSEQ1", c.timeBeats);
        setParameter ("m_fStepSeqSpeed_STEPSEQ1", c.speed);
        setSteps (c.steps);
        const auto grid = editor->computeGrid();
        EXPECT_EQ ((int) grid.lines.size(), c.lines) << c.label;
        EXPECT_EQ (grid.label, c.label);
        if (c.sync && c.lines == 5)
        {
            EXPECT_TRUE (grid.bold.front());
            EXPECT_TRUE (grid.bold.back());
            EXPECT_FALSE (grid.bold[1]);
        }
        // front and back are undefined on an empty vector. The outer lines sit on the edges of the
        // step area, 16 and 800 - 16.
        if (! grid.lines.empty())
        {
            EXPECT_FLOAT_EQ (grid.lines.front(), 16.0f);
            EXPECT_NEAR (grid.lines.back(), 784.0f, 0.01f);
        }
    }
}

TEST_F (StepSeqEditorFixture, PatternDataThatCannotBeDrawnIsSkipped)
{
    // A patch may hold no steps; nothing divides by them and nothing is hit.
    {
        const juce::ScopedLock lock (edited.editLock);
        edited.numSteps = 0;
    }
    // Without sync the length is step count times step time, so no steps means a length of zero.
    setParameter ("m_bStepSeqSynch_STEPSEQ1", 0.0f);
    EXPECT_TRUE (editor->computeGrid().lines.empty());
    EXPECT_EQ (editor->stepAt (300.0f), -1);
    EXPECT_FALSE (editor->setStep (0, 0.5f));
    editor->render (true);
    // A step count above the stored heights writes none past them.
    {
        const juce::ScopedLock lock (edited.editLock);
        edited.numSteps = 64;
        edited.stepBars.resize (4);
    }
    // Step 40 is within the count of 64 but beyond the 4 stored heights: the call must refuse it
    // and not grow the vector.
    EXPECT_FALSE (editor->setStep (40, 0.5f));
    EXPECT_EQ (edited.stepBars.size(), 4u);
    // Step 1 exists, so it is the value that gets refused here.
    EXPECT_FALSE (editor->setStep (1, std::nanf ("")));
}

TEST_F (StepSeqEditorFixture, TypedHeightsAndTheContextMenu)
{
    struct Case
    {
        const char* text;
        bool accepted;
        float expected;
    };
    // Text without a number reads as 0 and 7 is limited to 1, both accepted; values that are not
    // finite are refused and leave the 0.8 in place.
    const Case cases[] = { { "0.3", true, 0.3f }, { "abc", true, 0.0f }, { "7", true, 1.0f }, { "nan", false, 0.8f }, { "-inf", false, 0.8f } };
    for (const auto& c : cases)
    {
        {
            const juce::ScopedLock lock (edited.editLock);
            edited.stepBars[1] = 0.8f;
        }
        QUOXPositionEditor dialog (&p, editor.get(), 1, 0.8f);
        dialog.setValueText (c.text);
        EXPECT_EQ (dialog.apply(), c.accepted) << c.text;
        EXPECT_NEAR (edited.stepBars[1], c.expected, 1e-6f) << c.text;
    }
    juce::String offered;
    // Stands in for the popup: it records the item texts and never calls the result callback, so
    // no item is chosen.
    editor->showMenu = [&] (const juce::PopupMenu& menu, std::function<void (int)>) {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            offered << it.getItem().text << (it.getItem().isEnabled ? "" : " (disabled)");
    };
    editor->mouseDown (event ({ 300.0f, 117.0f }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (offered, "Type in y value");
    // The 0.8 is left from the last typed case, whose "-inf" was refused.
    EXPECT_FLOAT_EQ (edited.stepBars[1], 0.8f); // a right click sets no height
    offered.clear();
    editor->mouseDown (event ({ 5.0f, 117.0f }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (offered, "Type in y value (disabled)");
}

TEST_F (StepSeqEditorFixture, ScreenshotsPerSkin)
{
    setParameter ("m_bStepSeqSynch_STEPSEQ1", 1.0f);
    setParameter ("m_uStepSeqTimeBeats_STEPSEQ1", 7.0f);
    setSteps (16);
    // The sine keeps the heights between 0.05 and 0.95, inside the valid range.
    for (int i = 0; i < 16; ++i)
        editor->setStep (i, 0.5f + 0.45f * std::sin ((float) i * 0.7f));
    for (int skin = 0; skin < p.lookAndFeels.size(); ++skin)
    {
        p.skinIndex = skin;
        // The skin index is set directly, so the overlay is redrawn before its pixels are read.
        editor->render (true);
        const auto& image = editor->getOverlayImage();
        // Pixel (3, 3) lies in the margin, clear of the steps and grid lines, and shows the plain
        // background.
        EXPECT_EQ (image.getPixelAt (3, 3), QUOXModulationDrawing::theme (&p, 61));
        QUOXModulationTest::writeScreenshot (image, "stepseq-editor-skin" + juce::String (skin));
    }
}

TEST_F (StepSeqEditorFixture, PaintedHeightsReachTheSavedStateWithoutAudio)
{
    // No device runs: nothing but the save itself can bring the painted steps into the state.
    const auto left = juce::ModifierKeys::leftButtonModifier;
    const float y = 11.7f + 0.75f * 210.6f; // a quarter of the height
    editor->mouseDown (event ({ 100.0f, y }, left));
    for (float x : { 300.0f, 500.0f, 700.0f })
        editor->mouseDrag (event ({ x, y }, left, { 100.0f, y }));
    editor->mouseUp (event ({ 700.0f, y }, {}));

    juce::MemoryBlock state;
    p.getStateInformation (state);
    QUOXAudioProcessor reopened;
    reopened.setStateInformation (state.getData(), (int) state.getSize());
    // The restored pattern may arrive only after setStateInformation returns, so the test keeps
    // polling. Each poll takes the lock afresh and checks the size before it reads step 0.
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] {
        auto& restored = reopened.engine.m_settingsObject.m_StepSeqData_changed[0];
        const juce::ScopedLock lock (restored.editLock);
        return restored.stepBars.size() >= 4u && std::abs (restored.stepBars[0] - 0.25f) < 0.003f;
    }, 60000));
    auto& restored = reopened.engine.m_settingsObject.m_StepSeqData_changed[0];
    // Declared after the reopened processor, so it is released before that processor and its lock
    // are destroyed.
    const juce::ScopedLock lock (restored.editLock);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (restored.stepBars[(size_t) i], 0.25f, 0.003f) << i;
}
