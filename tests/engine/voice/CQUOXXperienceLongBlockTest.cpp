// A host block longer than the prepared size (a host that changed its buffer size without
// preparing again) is played in pieces of the prepared size: the same sound as the same audio in
// blocks of that size, MIDI at its samples, the master volume's ramp and the effects' state carried
// from piece to piece.
#include "tests/QUOXDifferenceDb.h"
#include "tests/engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace VoiceRenderHarness;

// A patch that runs every per-block buffer on the way: three unison voices, the oversampled
// distortion, the delay and the reverb on bus 1, which oscillator A feeds.
std::unique_ptr<QUOXAudioProcessor> busyPatch (int prepared)
{
    auto processor = makeProcessor (48000.0, prepared);
    for (const auto& [id, text] : { std::pair<const char*, const char*> { "m_iNumOscs_OscA", "3" }, { "m_fOscDetune_OscA", "30" },
                                    { "m_bDistortionOnOff", "On" }, { "m_fDistDryWet", "50" }, { "m_bDelayOnOff", "On" },
                                    { "m_fDelayTime", "250" }, { "m_fDelayWet", "30" }, { "m_bReverbOnOff", "On" } })
        processor->setParameterText (id, text, false);
    return processor;
}

Render renderBusy (int prepared, int block)
{
    auto processor = busyPatch (prepared);
    const std::vector<Event> events = { on (0, 60),    on (700, 64),   on (1024, 72),  off (1900, 60),
                                        { 2500, juce::MidiMessage::pitchWheel (1, 12000) }, on (3000, 67),
                                        off (5000, 64), off (40000, 72), on (40001, 48) };
    // The master volume moves at a sample every block size here ends a block at: its ramp (longer
    // than a piece) runs on across the pieces of the next block.
    return render (*processor, events, 1 << 16, block, [&processor] (int done) {
        if (done == 1 << 15)
            processor->setParameterText ("m_fMasterVolumedB", "-12", false);
    });
}

// Both channels, one after the other.
std::vector<float> bothChannels (const Render& r)
{
    std::vector<float> all (r.left);
    all.insert (all.end(), r.right.begin(), r.right.end());
    return all;
}
} // namespace

TEST (CQUOXXperienceLongBlock, PlaysAsTheSameAudioInPreparedSizeBlocks)
{
    struct Case
    {
        int prepared, block;
    };
    for (const auto c : { Case { 512, 1024 }, Case { 512, 4096 }, Case { 64, 8192 }, Case { 256, 32768 } })
    {
        const auto reference = renderBusy (c.prepared, c.prepared);
        ASSERT_GT (rms (reference.left, 4800, reference.left.size()), 0.01);
        const auto played = renderBusy (c.prepared, c.block);
        for (size_t i = 0; i < played.left.size(); ++i)
            ASSERT_TRUE (std::isfinite (played.left[i]) && std::isfinite (played.right[i])) << c.prepared << " -> " << c.block;
        // -100 dB: the pieces are cut where the prepared-size blocks are, so only float rounding
        // may differ.
        EXPECT_LE (quoxDifferenceDb (bothChannels (played), bothChannels (reference)), -100.0) << c.prepared << " -> " << c.block;
    }
}
