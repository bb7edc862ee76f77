/*
 * Checks the rate of the global and per-voice LFOs and the modulation buffer they fill. A
 * parameter change is followed by an engine block before the result is read from the engine's own
 * state. Oscillator indices start at zero, so LFO2 is index 1.
 */
#include "engine/voice/CQUOXXperience.h"
#include "engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

using namespace VoiceRenderHarness;

TEST (CQUOXPolyLFO, SyncedRateFollowsTheTempo)
{
    auto p = makeProcessor();
    p->setParameterText ("m_bLFOSynch_LFO2", "On", false);
    struct Case
    {
        const char* beats;
        double bpm;
        float hz;
    };
    // The rate is bpm / 60 / beats: 120 bpm over 1/4 beat gives 8 Hz. At 2 bpm that would be about
    // 0.033 Hz, but the rate of 120 bpm is expected.
    const Case cases[] = { { "1", 120.0, 2.0f }, { "1/4", 120.0, 8.0f }, { "1", 2.0, 2.0f }, { "2", 60.0, 0.5f } };
    for (const auto& c : cases)
    {
        p->setParameterText ("m_uLFOTimeBeats_LFO2", c.beats, false);
        engineBlock (*p, c.bpm);
        EXPECT_NEAR (p->engine.poly.globalLFOs[1].noteFrequency, c.hz, 1.0e-4f) << c.beats << " at " << c.bpm;
    }
}

TEST (CQUOXPolyLFO, PerVoiceSwitchRetimesOnlyTheVoices)
{
    auto p = makeProcessor();
    p->setParameterText ("m_fLFOFreq_LFO3", "4", false);
    engineBlock (*p, 120.0);
    // Copied before the switch, as the reference that the 7 Hz setting must leave untouched.
    const float global = p->engine.poly.globalLFOs[2].noteFrequency;
    p->setParameterText ("m_bLFOPerVoice_LFO3", "On", false);
    p->setParameterText ("m_fLFOFreq_LFO3", "7", false);
    engineBlock (*p, 120.0);
    EXPECT_FLOAT_EQ (p->engine.poly.globalLFOs[2].noteFrequency, global);
    EXPECT_NEAR (p->engine.poly.singleNotes[5]->voiceLFOs[2].noteFrequency, 7.0f, 1.0e-4f);
}

TEST (CQUOXPolyLFO, AnLFOInUseFillsItsBuffer)
{
    auto p = makeProcessor();
    p->setParameterText ("m_fLFOFreq_LFO1", "50", false);
    p->setParameterText ("m_fLFORamp_LFO1", "0", false); // no fade-in after the note's restart
    // The route to a destination is what puts LFO1 in use.
    p->setParameterText ("m_uModMatSrce1", "LFO1", false);
    p->setParameterText ("m_uModMatDest1", "OscAPan", false);
    p->setParameterText ("m_fModMatVal1", "50", false);
    render (*p, { on (0, 60) }, 2048);
    // These buffers hold the last block only. With the cycle starting at the note, that block runs
    // from 1.6 to about 2.13 cycles, through the trough and up to about 0.74.
    auto& buffers = p->engine.m_settingsObject.m_routingBuffers;
    ASSERT_TRUE (buffers.lfoNeeded[0]);
    const auto range = juce::FloatVectorOperations::findMinAndMax (buffers.lfoBuffers[0].getReadPointer (0), buffers.numSamples);
    // 512 samples of a 50 Hz sine at 48 kHz span more than half a cycle.
    EXPECT_LT (range.getStart(), -0.5f);
    EXPECT_GT (range.getEnd(), 0.5f);
    EXPECT_LE (range.getEnd(), 1.0f);
}
