/*
 * Sends MIDI through rendered blocks, or straight to the synthesiser's handlers, and then reads
 * the state left in the voices, the settings and the synthesiser. With MPE on, channel 1 acts as
 * the master and the other channels used carry one note each, so bend and timbre must reach the
 * right voice. With it off, pressure and aftertouch are told apart by whom they reach. The last
 * test replaces the wall clock to check the times of held keys.
 */
#include "engine/voice/CQUOXXperience.h"
#include "engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

using namespace VoiceRenderHarness;

namespace
{
// The value has 14 bits: 0 is the bottom, 8192 the centre and 16383 the top.
juce::MidiMessage wheel (int channel, int value)
{
    return juce::MidiMessage::pitchWheel (channel, value);
}

// Gives the first active voice on the channel, or null when none plays there, so callers assert on
// the result before using it.
CQUOXSingleNote* voiceOn (QUOXAudioProcessor& p, int channel)
{
    for (auto* v : p.engine.poly.singleNotes)
        if (v->isVoiceActive() && v->currentChannel == channel)
            return v;
    return nullptr;
}
} // namespace

TEST (QUOXSynthesiserMPE, MemberChannelBendReachesOnlyItsVoice)
{
    auto processor = makeProcessor();
    auto& s = processor->engine.m_settingsObject;
    s.m_iMPEMode = 1;
    s.m_iMPEBendRange = 48;
    render (*processor, { on (0, 60, 2), on (0, 64, 3), on (0, 67, 1) }, 512);
    EXPECT_EQ (processor->engine.poly.numNotesPlaying(), 2) << "a note on the master channel is dropped";

    render (*processor, { { 0, wheel (3, 12288) } }, 512);
    auto* two = voiceOn (*processor, 2);
    auto* three = voiceOn (*processor, 3);
    ASSERT_NE (two, nullptr);
    ASSERT_NE (three, nullptr);
    EXPECT_FLOAT_EQ (two->bendFactor, 1.0f);
    // (12288 / 16384 - 0.5) x 48 = 12 semitones: one octave up.
    EXPECT_NEAR (three->bendFactor, 2.0f, 1.0e-4f);
    EXPECT_TRUE (s.m_bGlobalPitchBendCentred.load());

    // The master channel's wheel bends every voice through the global bend.
    render (*processor, { { 0, wheel (1, 0) } }, 512);
    EXPECT_FALSE (s.m_bGlobalPitchBendCentred.load());
    // The wheel's bottom is stored as 0, which is a full bend down and not the rest position;
    // hence the centred flag must be down as well.
    EXPECT_FLOAT_EQ (s.m_fGlobalPitchBend.load(), 0.0f);
}

TEST (QUOXSynthesiserMPE, NewNoteTakesItsChannelsBendAndTimbre)
{
    auto processor = makeProcessor();
    auto& s = processor->engine.m_settingsObject;
    s.m_iMPEMode = 1;
    s.m_iMPEBendRange = 48;
    // Bend and timbre arrive at sample 0, before any note sounds on channel 4, so the note at
    // sample 64 can only get them from what was kept for the channel.
    render (*processor,
            { { 0, wheel (4, 12288) }, { 0, juce::MidiMessage::controllerEvent (4, 106, 5) },
              { 0, juce::MidiMessage::controllerEvent (4, 74, 100) }, on (64, 62, 4) },
            512);
    auto& synth = processor->engine.poly.synthesiser;
    // Controller 106 carries the low seven bits of controller 74: 100 x 128 + 5 = 12805. The
    // voice's own timbre drops them again, leaving 100.
    EXPECT_EQ (synth.ccTimbreByChannel[4], 12805);
    auto* v = voiceOn (*processor, 4);
    ASSERT_NE (v, nullptr);
    EXPECT_NEAR (v->bendFactor, 2.0f, 1.0e-4f);
    EXPECT_EQ (s.m_iMPETimbre[(size_t) v->voiceNumber].load(), 12805 >> 7);
}

TEST (QUOXSynthesiserMPE, TimbreWithoutLowBits)
{
    auto processor = makeProcessor();
    auto& synth = processor->engine.poly.synthesiser;
    // A lone 7-bit value must still reach the top of the 14-bit range: 127 gives 16383, not 127 x
    // 128 = 16256, while 64 stays at the centre, 8192.
    const std::pair<int, int> cases[] = { { 127, 16383 }, { 64, 8192 }, { 0, 0 } };
    for (auto [value, expected] : cases)
    {
        synth.handleController (5, 74, value);
        EXPECT_EQ (synth.ccTimbreByChannel[5], expected) << value;
    }
}

TEST (QUOXSynthesiserMPE, WithoutMPEPressureReachesAllAndAftertouchItsNote)
{
    auto processor = makeProcessor();
    auto& s = processor->engine.m_settingsObject;
    render (*processor, { on (0, 60), on (0, 64) }, 512);
    auto& synth = processor->engine.poly.synthesiser;
    synth.handleAftertouch (1, 64, 90);
    int touched = 0;
    // Idle voices are counted too, so a value written to a wrong slot would also show.
    for (auto* v : processor->engine.poly.singleNotes)
        touched += s.m_iAftertouch[(size_t) v->voiceNumber].load() == 90 ? 1 : 0;
    EXPECT_EQ (touched, 1);
    synth.handleChannelPressure (1, 30);
    for (auto* v : processor->engine.poly.singleNotes)
    {
        if (v->isVoiceActive())
        {
            EXPECT_EQ (s.m_iAftertouch[(size_t) v->voiceNumber].load(), 30);
        }
    }
}

TEST (QUOXSynthesiser, KeyDownTimesReadTheInjectedClock)
{
    // Static, so the clock lambda reads it without a capture and sees each later change.
    static int64_t now = 0;
    auto processor = makeProcessor();
    auto& s = processor->engine.m_settingsObject;
    s.m_wallClockMs = [] { return now; };
    // Starts above 0 because a time of 0 marks a key that is not held, as the last check shows.
    now = 1000;
    render (*processor, { on (0, 60) }, 256);
    now = 1500;
    render (*processor, { on (0, 64) }, 256);
    auto& synth = processor->engine.poly.synthesiser;
    EXPECT_EQ (synth.keyDownTimeMs[60], 1000);
    EXPECT_EQ (synth.keyDownTimeMs[64], 1500);
    EXPECT_EQ (synth.heldKeyCount, 2);
    render (*processor, { on (0, 60, 2) }, 256);
    EXPECT_EQ (synth.heldKeyCount, 2) << "a held key pressed again on another channel is ignored";
    render (*processor, { off (0, 60, 2) }, 256);
    EXPECT_EQ (synth.keyDownTimeMs[60], 0) << "a note-off releases the note on every channel";
}
