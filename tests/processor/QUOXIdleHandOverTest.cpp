// With no audio callback at all the message thread takes the editor's hand-overs itself, so that
// what the editor shows is what the next note plays and what a save writes.
#include "QUOXPatchTestSupport.h"
#include "engine/voice/VoiceRenderHarness.h"
#include "processor/QUOXHostStateChunk.h"

#include <cmath>

using QUOXPatchTestSupport::pumpMessages;

TEST (QUOXIdleHandOver, WithoutAnyAudioCallbackAnEditIsCurrentSavedAndHeard)
{
    QUOXAudioProcessor p;
    // Two sine cycles per table cycle: the note sounds an octave above its pitch.
    const auto table = VoiceRenderHarness::editBankToSine (p, 0, 2);
    {
        auto& edited = p.engine.m_settingsObject.m_MSEGData_changed[1];
        const juce::ScopedLock lock (edited.editLock);
        edited.initToRamp (1);
        edited.needsRecalc = 1;
    }
    // The processor's own message-thread timer does it.
    pumpMessages (3 * (int) QUOXAudioProcessor::kIdleHandOverMs);
    EXPECT_EQ (p.getOscillatorBank (0).getCurrentWaveTable(), table);
    EXPECT_EQ (p.getOscillatorBank (0).getChangedWaveTable(), nullptr);
    EXPECT_EQ (p.engine.m_settingsObject.m_MSEGData[1].patternName, "Ramp");

    // The save writes the edited table.
    const auto xml = p.createPatchXML();
    const auto chunk = QUOXPatchFormat::toValueTree (*xml).getChildWithName (QUOXPatchFormat::kChunkData);
    CQUOXWaveTable saved (&p.engine.m_settingsObject);
    ASSERT_TRUE (saved.readFromValueTree (chunk.getChildWithName ("oscBank0"), 0));
    ASSERT_EQ (saved.positions.size(), 1u);
    EXPECT_NEAR (saved.positions[0].naiveTable[256], 1.0f, 1e-5f) << "the sine's crest, where the saw is at -0.75";

    // And the next note plays it from its first block: A4 sounds at 880 Hz.
    p.setRateAndBufferSizeDetails (48000.0, 512);
    p.prepareToPlay (48000.0, 512);
    const auto out = VoiceRenderHarness::render (p, { VoiceRenderHarness::on (0, 69) }, 9600);
    const double f = VoiceRenderHarness::peakFrequency (out.left, 2048, 9600, 48000.0);
    EXPECT_NEAR (f, 880.0, 5.0);
}

TEST (QUOXIdleHandOver, TheMessageThreadKeepsOutWhileBlocksRunOrTheEngineIsHeld)
{
    QUOXAudioProcessor p;
    p.setRateAndBufferSizeDetails (48000.0, 256);
    p.prepareToPlay (48000.0, 256);
    QUOXPatchTestSupport::renderBlocks (p, 1, 256);
    EXPECT_FALSE (p.takeOverHandOversWhenIdle()) << "a block has just run";

    juce::Thread::sleep ((int) QUOXAudioProcessor::kIdleHandOverMs + 50);
    p.suspendEngine();
    EXPECT_FALSE (p.takeOverHandOversWhenIdle()) << "a load or a preparation holds the engine";
    {
        const juce::ScopedLock lock (p.getCallbackLock());
        p.engineSuspend.lower();
    }
    EXPECT_TRUE (p.takeOverHandOversWhenIdle());
}

TEST (QUOXIdleHandOver, AHostSaveRightAfterAWavetableEditWritesItBeforeAnyTakeOver)
{
    // A save that comes before any block or idle tick (a host saving while stopped, the standalone
    // quitting without an audio device) writes the table handed in, not the one still playing.
    QUOXAudioProcessor p;
    VoiceRenderHarness::editBankToSine (p, 2, 2);
    ASSERT_NE (p.getOscillatorBank (2).getChangedWaveTable(), nullptr) << "the edit waits for a take-over";

    juce::MemoryBlock state;
    p.getStateInformation (state);
    const auto xml = juce::parseXML (QUOXHostStateChunk::readText (state.getData(), (int) state.getSize()));
    ASSERT_NE (xml, nullptr);
    const auto chunk = QUOXPatchFormat::toValueTree (*xml).getChildWithName (QUOXPatchFormat::kChunkData);
    CQUOXWaveTable saved (&p.engine.m_settingsObject);
    ASSERT_TRUE (saved.readFromValueTree (chunk.getChildWithName ("oscBank2"), 0));
    ASSERT_EQ (saved.positions.size(), 1u);
    EXPECT_NEAR (saved.positions[0].naiveTable[256], 1.0f, 1e-5f) << "the sine's crest, where the saw is at -0.75";
}
