/*
 * Checks a settings object built on a null pointer: its start values, the packing of the mod
 * matrix position and the handover of edited patterns. Each step sequencer pattern exists twice,
 * as the _changed object that editors write under its editLock and as the copy for the audio side.
 * takeOverEditedPatterns carries the first over to the second, and a pattern whose lock is taken
 * keeps its request for a later call.
 */
#include "engine/modulation/CQUOXSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

TEST (CQUOXSettings, FreshObjectHoldsTheStartValues)
{
    CQUOXSettings settings { nullptr };
    EXPECT_EQ (settings.m_iSampleRate, 44100);
    EXPECT_EQ (settings.m_iPolyVoices.load(), 16);
    EXPECT_EQ (settings.m_fGlobalPitchBend.load(), 1.0f);
    EXPECT_TRUE (settings.m_bGlobalPitchBendCentred.load());
    EXPECT_FALSE (settings.m_bIsPlaying.load());
    EXPECT_EQ (settings.m_dBpm.load(), 0.0);
    // MIDI notes and controller values start at 0, so -1 cannot be mistaken for a received one.
    for (int v = 0; v < CQUOXSettings::kNumVoices; ++v)
    {
        EXPECT_EQ (settings.m_iMPETimbre[(size_t) v].load(), -1);
        EXPECT_EQ (settings.m_iAftertouchNote[(size_t) v].load(), -1);
    }
    // Index i holds 2^(i - 11): index 11 gives 1, index 0 gives 2^-11 and index 21 gives 2^10.
    // Powers of two are exact in a float, so plain equality works.
    EXPECT_EQ (settings.m_fPow2Int[11], 1.0f);
    EXPECT_EQ (settings.m_fPow2Int[0], 0.00048828125f);
    EXPECT_EQ (settings.m_fPow2Int[21], 1024.0f);
    // The fractional table moves in steps of 0.001, so index 999 holds 2^0.999.
    EXPECT_EQ (settings.m_fPow2Frac[0], 1.0f);
    EXPECT_EQ (settings.m_fPow2Frac[999], exp2f (999 * 0.001f));
    EXPECT_EQ (settings.m_ARPData.patternName, "Default pattern");
    EXPECT_EQ (settings.m_ARPData_changed.patternName, "Default pattern");
    for (int n = 0; n < 3; ++n)
    {
        EXPECT_EQ (settings.m_StepSeqData[n].stepSeqIndex, n);
        EXPECT_EQ (settings.m_StepSeqData_changed[n].numSteps, 4);
    }
}

TEST (CQUOXSettings, ModMatrixPositionSurvivesThePacking)
{
    CQUOXSettings settings { nullptr };
    // Voice and sample differ in the last two pairs, so swapped fields or bits spilling from one
    // into the other would show. 32767 fills 15 bits.
    for (ModMatrixPosition p : { ModMatrixPosition { 0, 0 }, ModMatrixPosition { 15, 32767 }, ModMatrixPosition { 3, 1 } })
    {
        settings.storeModMatrixPosition (p);
        const auto back = settings.loadModMatrixPosition();
        EXPECT_EQ (back.voiceNo, p.voiceNo);
        EXPECT_EQ (back.sampleNo, p.sampleNo);
    }
}

TEST (CQUOXSettings, EditedPatternsReachTheAudioCopiesOnlyWhenNoEditorHoldsThem)
{
    CQUOXSettings settings { nullptr };
    auto& edited = settings.m_StepSeqData_changed[1];
    std::atomic<bool> editing { false }, release { false };
    // The editor works on its own thread (the lock is recursive, so the audio side must not be
    // the thread that holds it).
    std::thread editor ([&] {
        const juce::ScopedLock lock (edited.editLock);
        edited.setStepSeqNumSteps (7, 25.0f, 65.0f);
        // Asks for the handover by hand, still under the lock and after the steps are complete.
        edited.needsRecalc = 1;
        editing = true;
        while (! release.load())
            std::this_thread::yield();
    });
    while (! editing.load())
        std::this_thread::yield();
    settings.takeOverEditedPatterns(); // an editor is busy: nothing moves, nothing waits
    EXPECT_EQ (settings.m_StepSeqData[1].numSteps, 4);
    release = true;
    editor.join();
    // No new edit is made in between: the request left by the refused call is enough for this one
    // to copy the 7 steps.
    settings.takeOverEditedPatterns();
    EXPECT_EQ (settings.m_StepSeqData[1].numSteps, 7);
}
