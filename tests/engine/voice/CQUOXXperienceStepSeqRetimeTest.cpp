// Step patterns follow the tempo and their speed: the listener's rows and the engine's tempo re-timing.
#include "engine/parameters/CQUOXParamState.h"
#include "engine/voice/CQUOXXperience.h"
#include "engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

using namespace VoiceRenderHarness;

namespace
{
void expectStepLength (QUOXAudioProcessor& p, int s, float stepMs, const char* what)
{
    auto& settings = p.engine.m_settingsObject;
    for (auto* data : { &settings.m_StepSeqData[s], &settings.m_StepSeqData_changed[s] })
    {
        EXPECT_FLOAT_EQ (data->stepLength, stepMs) << what;
        EXPECT_NEAR (data->m_fDecayTimeExternalSet, (double) stepMs * data->numSteps, 1e-3) << what;
        EXPECT_DOUBLE_EQ (data->m_fAttackTimeExternalSet, 0.0) << what;
        EXPECT_DOUBLE_EQ (data->m_fReleaseTimeExternalSet, 0.0) << what;
    }
}
} // namespace

TEST (CQUOXXperienceStepSeqRetime, SyncedPatternsTakeTheStepLengthOfTheTempo)
{
    struct Case
    {
        double bpm;
        float beatsIndex; // into the 19 beat divisions
        float stepMs;
    };
    // "1" beat at 120 BPM is 500 ms; "1/4" at 60 BPM 250 ms; below 3 BPM a beat counts 500 ms;
    // a division outside the list gives 0.
    const Case cases[] = { { 120.0, 10.0f, 500.0f }, { 60.0, 7.0f, 250.0f }, { 2.0, 10.0f, 500.0f }, { 90.0, 25.0f, 0.0f } };
    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        p->setParameterText ("m_bStepSeqSynch_STEPSEQ2", "On", false);
        p->engine.m_settingsObject.m_paramState->m_uStepSeqTimeBeats_STEPSEQ2->store (c.beatsIndex);
        engineBlock (*p, 100.0);
        engineBlock (*p, c.bpm);
        expectStepLength (*p, 1, c.stepMs, "synced");
        // The free-running pattern 1 keeps its own speed through the tempo change.
        EXPECT_FLOAT_EQ (p->engine.m_settingsObject.m_StepSeqData[0].stepLength, 250.0f);
    }
}

TEST (CQUOXXperienceStepSeqRetime, ListenerRowsRetimeByModeAndTheAudioCopyFollowsAtTheBlockEnd)
{
    auto p = makeProcessor();
    engineBlock (*p, 120.0);
    auto& audio = p->engine.m_settingsObject.m_StepSeqData[2];

    p->setParameterText ("m_fStepSeqSpeed_STEPSEQ3", "125", false);
    EXPECT_FLOAT_EQ (p->engine.m_settingsObject.m_StepSeqData_changed[2].stepLength, 125.0f);
    EXPECT_NE (audio.stepLength, 125.0f) << "not before the block ends";
    engineBlock (*p, 120.0);
    expectStepLength (*p, 2, 125.0f, "free-running speed");

    p->setParameterText ("m_uStepSeqTimeBeats_STEPSEQ3", "1/2", false);
    engineBlock (*p, 120.0);
    expectStepLength (*p, 2, 125.0f, "time beats change nothing while free-running");

    p->setParameterText ("m_bStepSeqSynch_STEPSEQ3", "On", false);
    engineBlock (*p, 120.0);
    expectStepLength (*p, 2, 250.0f, "synced: 1/2 beat at 120 BPM");

    p->setParameterText ("m_fStepSeqSpeed_STEPSEQ3", "40", false);
    engineBlock (*p, 120.0);
    expectStepLength (*p, 2, 250.0f, "speed changes nothing while synced");

    p->setParameterText ("m_bStepSeqSynch_STEPSEQ3", "Off", false);
    engineBlock (*p, 120.0);
    expectStepLength (*p, 2, 40.0f, "back to the speed");
}

TEST (CQUOXXperienceStepSeqRetime, ThePlayedStepLastsTheTimeTheTempoImplies)
{
    // Pattern 1 alternates full and empty steps, synced at "1/16" beat: at 150 BPM a step is
    // 25 ms = 1200 samples, at 75 BPM 2400. The signal is measured where the modulation matrix
    // reads it, with a slot that uses the step sequencer as its source.
    for (const double bpm : { 150.0, 75.0 })
    {
        auto p = makeProcessor();
        p->setParameterText ("m_uModMatSrce1", "StepSeq1", false);
        p->setParameterText ("m_uModMatDest1", "OscAGain", false);
        p->setParameterText ("m_fModMatVal1", "50", false);
        p->setParameterText ("m_bStepSeqSynch_STEPSEQ1", "On", false);
        p->setParameterText ("m_uStepSeqTimeBeats_STEPSEQ1", "1/16", false);
        p->setParameterText ("m_fGlide_STEPSEQ1", "0", false);
        {
            auto& edited = p->engine.m_settingsObject.m_StepSeqData_changed[0];
            const juce::ScopedLock lock (edited.editLock);
            edited.stepBars = { 1.0f, 0.0f, 1.0f, 0.0f };
            edited.setStepSeqNumSteps (4, 0.0f, edited.gate);
        }
        engineBlock (*p, bpm, 512);
        std::vector<float> signal;
        for (int b = 0; b < 60; ++b)
        {
            engineBlock (*p, bpm, 512);
            const float* x = p->engine.m_settingsObject.m_routingBuffers.stepSeqBuffers[0].getReadPointer (0);
            signal.insert (signal.end(), x, x + 512);
        }
        // Distances between rising edges through the middle level: two steps per period.
        std::vector<size_t> rises;
        for (size_t i = 1; i < signal.size(); ++i)
            if (signal[i - 1] < 0.5f && signal[i] >= 0.5f)
                rises.push_back (i);
        ASSERT_GE (rises.size(), 2u) << bpm;
        const double expected = 2.0 * 60000.0 / bpm / 16.0 * 48.0;
        for (size_t k = 1; k < rises.size(); ++k)
            // 8 samples: the player rounds each of a step's segments to whole samples and takes
            // one more at each segment end (a fixed 3 samples per step here, at either tempo).
            EXPECT_NEAR ((double) (rises[k] - rises[k - 1]), expected, 8.0) << bpm << " BPM";
    }
}
