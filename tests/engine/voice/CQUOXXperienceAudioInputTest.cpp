#include "engine/voice/CQUOXXperience.h"
#include "engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

using namespace VoiceRenderHarness;

// The matrix's input wave is the host block's first channel as it came in, bit for bit (a negative
// zero and a NaN included), and silence for a block whose buffer is marked clear: whatever an
// earlier block left in the wave is overwritten, at every block size.
TEST (CQUOXXperienceAudioInput, TheInputWaveIsTheBlocksFirstChannelOrSilence)
{
    for (int n : { 1, 17, 64 })
    {
        auto p = makeProcessor();
        auto& rb = p->engine.m_settingsObject.m_routingBuffers;
        juce::MidiBuffer midi;
        const float odd[] = { -0.0f, std::numeric_limits<float>::quiet_NaN(), 0.25f, -1.5f };
        for (int round = 0; round < 3; ++round)
        {
            juce::AudioBuffer<float> io (2, n);
            for (int i = 0; i < n; ++i)
            {
                io.setSample (0, i, odd[(i + round) % 4]);
                io.setSample (1, i, 9.0f);
            }
            std::vector<float> heard (io.getReadPointer (0), io.getReadPointer (0) + n);
            p->engine.processAudioBuffer (io, midi, false, false, 0, 0, 0, 0, 120.0);
            EXPECT_EQ (std::memcmp (rb.inputWaveBuffer.getReadPointer (0), heard.data(), (size_t) n * sizeof (float)), 0)
                << "heard, blocks of " << n << ", round " << round;

            juce::AudioBuffer<float> cleared (2, n);
            cleared.clear();
            p->engine.processAudioBuffer (cleared, midi, false, false, 0, 0, 0, 0, 120.0);
            const std::vector<float> silence ((size_t) n, 0.0f);
            EXPECT_EQ (std::memcmp (rb.inputWaveBuffer.getReadPointer (0), silence.data(), (size_t) n * sizeof (float)), 0)
                << "cleared, blocks of " << n << ", round " << round;
        }
    }
}
