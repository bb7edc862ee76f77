/*
 * Moves edited patterns from an editor's object into the audio side's copy and checks both objects
 * afterwards. A finished edit leaves a request on the edited object. takeOver copies the content,
 * clears that request and returns true, or returns false when nothing is asked for or the editor
 * holds editLock. A refused call leaves the request standing, so the audio side can simply try
 * again later.
 */
#include "engine/modulation/CQUOXARPData.h"
#include "engine/modulation/CQUOXMSEGData.h"
#include "engine/modulation/CQUOXPatternHandover.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST (CQUOXPatternHandover, MSEGCopyTakesTheFinishedEditAndClearsTheRequest)
{
    CQUOXMSEGData audio, edited;
    // Brings needsRecalc down to 0 first, so the 1 expected after the handover can only come from
    // takeOver.
    audio.calcSegmentCoefficients (48000, 0, 0, 0, 0);
    ASSERT_EQ (audio.needsRecalc.load(), 0);
    edited.clearHandoverRequest();
    EXPECT_FALSE (CQUOXPatternHandover::takeOver (audio, edited)); // nothing asked for

    {
        const juce::ScopedLock lock (edited.editLock);
        edited.initToRamp (0);
    }
    // The same address after the copy shows that the points went into the storage already there.
    const auto* storage = audio.controlPoints.data();
    EXPECT_TRUE (CQUOXPatternHandover::takeOver (audio, edited));
    EXPECT_EQ (audio.patternName, "Ramp");
    EXPECT_EQ (audio.controlPoints.data(), storage);
    EXPECT_EQ (audio.needsRecalc.load(), 1); // the audio copy rebuilds its curves when played
    EXPECT_EQ (edited.needsRecalc.load(), 0);
    // Handing an object to itself is refused, even though its needsRecalc is still 1 here.
    EXPECT_FALSE (CQUOXPatternHandover::takeOver (audio, audio));
}

TEST (CQUOXPatternHandover, ArpCopyTakesTheFinishedEditAndClearsTheRequest)
{
    CQUOXARPData audio, edited;
    audio.loadPattern (0);
    edited.loadPattern (9);
    // Cleared so that the flag checked below must have been raised by the handover, not by
    // loadPattern.
    audio.changed = false;
    audio.currentStep = 5;
    const auto* storage = audio.steps.data();

    EXPECT_TRUE (CQUOXPatternHandover::takeOver (audio, edited));
    EXPECT_EQ (audio.patternName, "SEQ Chords");
    EXPECT_EQ (audio.numSteps, 16);
    EXPECT_EQ (audio.steps[4], edited.steps[4]);
    EXPECT_EQ (audio.steps.data(), storage); // no allocation on the audio thread
    EXPECT_TRUE (audio.changed.load());       // the editor redraws from the audio copy
    EXPECT_EQ (audio.currentStep.load(), 5);  // the arpeggiator's own field
    EXPECT_FALSE (edited.changed.load());

    EXPECT_FALSE (CQUOXPatternHandover::takeOver (audio, edited)); // nothing new
}

TEST (CQUOXPatternHandover, BusyEditorMakesTheAudioSideRetryInsteadOfWaiting)
{
    CQUOXARPData audio, edited;
    audio.loadPattern (0);
    edited.loadPattern (0);
    edited.changed = false;

    std::atomic<bool> holding { false }, release { false };
    // The lock needs a second thread: juce locks are re-entrant, so the test thread would pass
    // through a lock of its own.
    std::thread editor ([&] {
        const juce::ScopedLock lock (edited.editLock);
        edited.loadPattern (4);
        holding = true;
        while (! release)
            std::this_thread::yield();
    });
    while (! holding)
        std::this_thread::yield();

    // A takeOver that waited for the lock would hang here, since release is set only further down.
    EXPECT_FALSE (CQUOXPatternHandover::takeOver (audio, edited)); // returns at once
    EXPECT_EQ (audio.patternName, "Default pattern");
    EXPECT_TRUE (edited.changed.load()); // still asked for

    release = true;
    // The join guarantees that the lock is free before the next attempt; setting release alone
    // does not.
    editor.join();
    EXPECT_TRUE (CQUOXPatternHandover::takeOver (audio, edited));
    EXPECT_EQ (audio.patternName, "Octaves");
}
