/*
 * Drives the engine with held keys and checks the note-ons that the arpeggiator leaves in the MIDI
 * buffer, by pitch and by sample position. Each test sets the parameters, then the step pattern,
 * then renders; four of them go through one helper that runs free of the host. The synced test has
 * its own loop, because it must pass a host position that moves on with every block.
 */
#include "engine/voice/CQUOXXperience.h"
#include "engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

using namespace VoiceRenderHarness;

namespace
{
struct Played
{
    int sample;
    int note;
};

// Both copies: the edited one is handed over at the end of every block in which it is flagged.
void setPattern (CQUOXSettings& settings, const std::vector<ArpStep>& steps)
{
    // Writing the active copy as well makes the pattern count from the very next block, without
    // waiting for a hand-over.
    for (auto* data : { &settings.m_ARPData, &settings.m_ARPData_changed })
    {
        data->steps = steps;
        data->numSteps = (int32_t) steps.size();
    }
    settings.m_ARPData_changed.changed = true;
}

// The free-running step length in samples, as the arpeggiator computes it.
int stepSamples (float ms)
{
    // For example, 50 ms gives about 2400 samples.
    return (int) std::trunc (ms * 0.001 * 48000);
}

// Runs the engine block by block and collects the note-ons the arpeggiator writes.
std::vector<Played> arpeggiate (QUOXAudioProcessor& p, const std::vector<Event>& events, int length, int block)
{
    // Positions count from the start of this call, not from earlier calls on the same processor.
    // Keys held by an earlier call stay held unless the events release them.
    std::vector<Played> played;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    // Blocks are always full, so a length that is no multiple of the block is rounded up.
    for (int start = 0; start < length; start += block)
    {
        midi.clear();
        buffer.clear();
        for (const auto& e : events)
            if (e.sample >= start && e.sample < start + block)
                midi.addEvent (e.message, e.sample - start);
        // The MIDI buffer goes in with the keys and is read back afterwards as the arpeggiator's
        // output.
        p.engine.processAudioBuffer (buffer, midi, false, false, 0, 0, 0, 0, 120);
        for (const auto event : midi)
            if (event.getMessage().isNoteOn())
                played.push_back ({ start + event.samplePosition, event.getMessage().getNoteNumber() });
    }
    return played;
}
} // namespace

TEST (CQUOXPolyArpeggiator, OneKeyPlaysTheStepsInTurn)
{
    auto processor = makeProcessor (48000.0, 480);
    processor->setParameterText ("m_fARPSpeed", "100", false); // 4800 samples per step
    processor->setParameterText ("m_bARPOnOff", "On", false);
    // The first number of a step counts octaves and the second semitones: over key 60, { 0, 7 }
    // gives 67 and { 1, 0 } gives 72.
    setPattern (processor->engine.m_settingsObject, { { 0, 0, 100, 2 }, { 0, 3, 100, 2 }, { 0, 7, 100, 2 }, { 1, 0, 100, 2 } });
    const auto played = arpeggiate (*processor, { on (0, 60) }, 4800 * 5, 480);
    ASSERT_GE (played.size(), 5u);
    const int expected[] = { 60, 63, 67, 72, 60 };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (played[(size_t) i].note, expected[i]) << i;
        // The tolerance grows by one sample per step, since a small timing difference adds up; the
        // first note must fall exactly on sample 0.
        EXPECT_NEAR ((double) played[(size_t) i].sample, (double) stepSamples (100.0f) * i, 1.0 * i) << i;
    }
}

TEST (CQUOXPolyArpeggiator, UpModeMovesToTheNextKeyEachCycle)
{
    auto processor = makeProcessor (48000.0, 480);
    processor->setParameterText ("m_fARPSpeed", "50", false);
    processor->setParameterText ("m_bARPOnOff", "On", false);
    processor->setParameterText ("m_uARPMode", "Up", false);
    setPattern (processor->engine.m_settingsObject, { { 0, 0, 100, 2 }, { 0, 12, 100, 2 } });
    const auto played = arpeggiate (*processor, { on (0, 60), on (0, 64) }, 2400 * 6, 480);
    ASSERT_GE (played.size(), 6u);
    // The key changes only when the two-step pattern has ended: 64 and 76 come from the second
    // key, 60 and 72 from the first, then the cycle wraps.
    const int expected[] = { 64, 76, 60, 72, 64, 76 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (played[(size_t) i].note, expected[i]) << i;
}

TEST (CQUOXPolyArpeggiator, PolyPlaysEveryKeyAndRestsOnGateZero)
{
    auto processor = makeProcessor (48000.0, 480);
    processor->setParameterText ("m_fARPSpeed", "50", false);
    processor->setParameterText ("m_bARPOnOff", "On", false);
    processor->setParameterText ("m_uARPMode", "Poly", false);
    // The last number of the second step is 0, which makes it a rest.
    setPattern (processor->engine.m_settingsObject, { { 0, 0, 100, 2 }, { 0, 0, 100, 0 } });
    const auto played = arpeggiate (*processor, { on (0, 60), on (0, 67) }, 2400 * 4, 480);
    // Steps at about 0, 2400, 4800, 7200 and 9600: three with notes, two rests.
    ASSERT_EQ (played.size(), 6u) << "the rests play nothing";
    EXPECT_EQ (played[0].note, 60);
    EXPECT_EQ (played[1].note, 67);
    // Each sounding step writes two notes, so index 2 opens the third step, one rest later, near
    // sample 4800.
    EXPECT_NEAR ((double) played[2].sample, 2.0 * stepSamples (50.0f), 2.0);
}

TEST (CQUOXPolyArpeggiator, ZeroStepsOrZeroLengthNeverHang)
{
    auto processor = makeProcessor (48000.0, 256);
    processor->setParameterText ("m_bARPOnOff", "On", false);
    // A loop that moves on by the step length would never end at length 0, so returning from the
    // render is part of the check.
    processor->setParameterText ("m_fARPSpeed", "0", false);
    auto& settings = processor->engine.m_settingsObject;
    setPattern (settings, { { 0, 0, 100, 2 } });
    const auto fast = arpeggiate (*processor, { on (0, 60) }, 2048, 256);
    EXPECT_FALSE (fast.empty());
    // Key 60 is still held from the first run, so the silence must come from the empty pattern and
    // not from a lack of keys.
    setPattern (settings, {});
    const auto none = arpeggiate (*processor, { on (0, 62) }, 2048, 256);
    EXPECT_TRUE (none.empty());
}

TEST (CQUOXPolyArpeggiator, SyncedStepsFollowTheHostPosition)
{
    auto processor = makeProcessor (48000.0, 512);
    processor->setParameterText ("m_bARPOnOff", "On", false);
    processor->setParameterText ("m_bARPSynch", "On", false);
    processor->setParameterText ("m_uARPTimeBeats", "1/16", false);
    setPattern (processor->engine.m_settingsObject, { { 0, 0, 100, 2 }, { 0, 5, 100, 2 } });
    // 120 bpm, 1/16: 0.0625 x 0.5 x 48000 = 1500 samples per step.
    std::vector<Played> played;
    // Three blocks of 500 make one step, so every step boundary meets a block boundary.
    juce::AudioBuffer<float> buffer (2, 500);
    juce::MidiBuffer midi;
    for (int block = 0; block < 24; ++block)
    {
        midi.clear();
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        // A quarter note at 120 bpm lasts 24000 samples; block 3 starts at 0.0625, exactly one
        // step in.
        const double ppq = block * 500.0 / 24000.0;
        processor->engine.processAudioBuffer (buffer, midi, true, false, ppq, 0, 0, 0, 120);
        for (const auto event : midi)
            if (event.getMessage().isNoteOn())
                played.push_back ({ block * 500 + event.samplePosition, event.getMessage().getNoteNumber() });
    }
    ASSERT_GE (played.size(), 6u);
    EXPECT_EQ (played[0].sample, 0);
    // A step boundary that falls on a block end sounds on that block's last sample.
    for (size_t i = 1; i < played.size(); ++i)
        EXPECT_NEAR ((double) played[i].sample, 1500.0 * (double) i, 1.0) << i;
    EXPECT_EQ (played[0].note, 60);
    EXPECT_EQ (played[1].note, 65);
}
