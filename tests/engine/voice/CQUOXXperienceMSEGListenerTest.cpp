/*
 * Follows envelope changes from a parameter, or from the tempo given to engineBlock, into the two
 * copies of an envelope: the edited one in m_MSEGData_changed and the played one in m_MSEGData.
 * Parameter changes reach the played copy through a rendered block, so the tests run blocks
 * between setting and reading. The number in a parameter's name is one above the array index.
 */
#include "engine/voice/CQUOXXperience.h"
#include "engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace VoiceRenderHarness;

TEST (CQUOXXperienceMSEGListener, SustainAbove100IsLimitedButThePointKeepsTheValue)
{
    auto p = makeProcessor();
    // Beyond the parameter's range, as only a direct call can send it.
    p->engine.parameterChanged ("m_fSustainLevel_MSEG1", 150.0f);
    auto& audio = p->engine.m_settingsObject.m_MSEGData[0];
    // The audio copy changes only at the end of a block.
    render (*p, {}, 256);
    // 150 percent is 1.5 as a level: the played level stops at 1, while the sustain point below
    // keeps 1.5.
    EXPECT_DOUBLE_EQ (audio.sustainLevel, 1.0);
    bool found = false;
    for (const auto& point : audio.controlPoints)
        if (point.isSustain)
        {
            EXPECT_DOUBLE_EQ (point.yVal, 1.5);
            found = true;
        }
    EXPECT_TRUE (found);
}

TEST (CQUOXXperienceMSEGListener, TimesReachTheAudioCopyAtTheBlockEndAndNotWhileSuspended)
{
    auto p = makeProcessor();
    auto& audio = p->engine.m_settingsObject.m_MSEGData[1];
    p->setParameterText ("m_fAttackTime_MSEG2", "250", false);
    EXPECT_NE (audio.m_fAttackTimeExternalSet, 250.0) << "not before the block ends";
    render (*p, {}, 256);
    EXPECT_NEAR (audio.m_fAttackTimeExternalSet, 250.0, 1.0e-3);

    p->engine.suspendFlag = true;
    p->setParameterText ("m_fAttackTime_MSEG2", "40", false);
    // The flag is down again before the block runs, so the 40 is dropped for good and not merely
    // delayed.
    p->engine.suspendFlag = false;
    render (*p, {}, 256);
    EXPECT_NEAR (audio.m_fAttackTimeExternalSet, 250.0, 1.0e-3) << "a change during a patch load is ignored";
}

// A tempo change never writes an edited envelope that an editor holds (a point being dragged):
// the edited copy is re-timed once the editor lets go, the played copy at once.
TEST (CQUOXXperienceMSEGListener, TempoRetimingWaitsForAnEditorHoldingTheEditedCopy)
{
    auto p = makeProcessor();
    p->setParameterText ("m_bMSEGSynch_MSEG2", "On", false);
    engineBlock (*p, 120.0);
    engineBlock (*p, 120.0);
    auto& settings = p->engine.m_settingsObject;
    auto& audio = settings.m_MSEGData[1];
    auto& edited = settings.m_MSEGData_changed[1];
    const double decayAt120 = edited.decayTime;
    ASSERT_GT (decayAt120, 0.0);

    std::atomic<bool> held { false }, release { false };
    // The lock must be held by another thread: a juce::CriticalSection can be entered again by its
    // owner, so holding it here would not keep engineBlock out.
    std::thread editor ([&] {
        const juce::ScopedLock lock (edited.editLock);
        held = true;
        while (! release.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    });
    while (! held.load())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    engineBlock (*p, 60.0);
    engineBlock (*p, 60.0);
    // Both values are noted while the lock is held but checked after the join, since a test that
    // returned early would destroy a thread still joinable.
    const double editedWhileHeld = edited.decayTime;
    const double audioWhileHeld = audio.decayTime;
    release = true;
    editor.join();

    EXPECT_DOUBLE_EQ (editedWhileHeld, decayAt120) << "untouched while the editor holds it";
    EXPECT_NEAR (audioWhileHeld, 2.0 * decayAt120, 1e-9) << "half the tempo, twice the time";
    engineBlock (*p, 60.0);
    EXPECT_NEAR (edited.decayTime, 2.0 * decayAt120, 1e-9) << "re-timed at the next block";
    // The played copy was already re-timed, so it must still be at twice the time here, not four
    // times.
    engineBlock (*p, 60.0);
    EXPECT_NEAR (audio.decayTime, 2.0 * decayAt120, 1e-9);
}
