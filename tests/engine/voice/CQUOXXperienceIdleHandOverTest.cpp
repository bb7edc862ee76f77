// What the editor hands to the engine while the instrument is silent reaches the played copies.
#include "engine/voice/CQUOXXperience.h"
#include "engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VoiceRenderHarness;

namespace
{
// Counts 48 samples per millisecond and rounds up to whole blocks: 3000 ms are 144000 samples, or
// 282 blocks of 512. The buffer is cleared on each turn because processBlock may have written its
// output into it.
void silentBlocks (QUOXAudioProcessor& p, int milliseconds, int block = 512)
{
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (int done = 0; done < milliseconds * 48; done += block)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
    }
}

} // namespace

TEST (CQUOXXperienceIdleHandOver, EditsHandedInAfterLongSilenceAreTakenAtTheNextBlock)
{
    auto p = makeProcessor();
    silentBlocks (*p, 3000);
    ASSERT_GT (p->engine.silentMilliseconds.load(), 2000) << "the engine skips its blocks as silence";

    auto& settings = p->engine.m_settingsObject;
    const auto table = editBankToSine (*p, 1, 1);
    {
        // The edit and its flag are set under one hold of the lock, so a reader that takes the
        // lock never finds one without the other.
        auto& edited = settings.m_MSEGData_changed[2];
        const juce::ScopedLock lock (edited.editLock);
        edited.initToRamp (2);
        edited.needsRecalc = 1;
    }
    {
        auto& edited = settings.m_ARPData_changed;
        const juce::ScopedLock lock (edited.editLock);
        edited.loadPattern (5);
        edited.changed = true;
    }

    // 1 ms is 48 samples, less than one block, so exactly one block runs and must take all three
    // edits.
    silentBlocks (*p, 1, 512);
    EXPECT_EQ (p->getOscillatorBank (1).getCurrentWaveTable(), table);
    EXPECT_EQ (p->getOscillatorBank (1).getChangedWaveTable(), nullptr);
    EXPECT_EQ (p->getOscillatorBank (1).getPendingWaveTable(), nullptr);
    EXPECT_EQ (settings.m_MSEGData[2].patternName, "Ramp");
    EXPECT_EQ (settings.m_ARPData.patternName, settings.m_ARPData_changed.patternName);
    EXPECT_GT (p->engine.silentMilliseconds.load(), 2000) << "and the block was still skipped";
}
