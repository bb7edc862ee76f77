// The engine's output is the master mix scaled by the block's gain of the master volume: a
// one-sample block copies and scales its sample on a path of its own, longer blocks through the
// framework's copies. Once the fade-in after the preparation is over, every sample of every block
// is the mix's sample times that gain, to the bit, at any volume and block size.
#include "bench/voice/VoiceScenarios.h"
#include "tests/engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace VoiceRenderHarness;

constexpr int kFadedInAfter = 8192;
} // namespace

TEST (CQUOXXperienceMasterGain, EachOutputSampleIsTheMixTimesTheBlockGain)
{
    for (float volumeDb : { 0.0f, -9.0f, 6.0f })
        for (int block : { 1, 17, 64 })
        {
            SCOPED_TRACE (::testing::Message() << volumeDb << " dB, blocks of " << block);
            auto p = makeProcessor (48000.0, 512);
            VoiceScenarios::setUp (*p, VoiceScenarios::Scenario::typicalPatch);
            p->setParameterText ("m_fMasterVolumedB", juce::String (volumeDb), false);
            auto& s = p->engine.m_settingsObject;
            juce::AudioBuffer<float> io (2, block);
            juce::MidiBuffer midi;
            for (int note : VoiceScenarios::eightNotes())
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (70 + note % 20)), 0);
            int failures = 0;
            double energy = 0.0;
            for (int done = 0; done < kFadedInAfter + 1024 && failures < 5; done += block)
            {
                io.clear();
                p->engine.processAudioBuffer (io, midi, false, false, 0, 0, 0, 0, 120.0);
                midi.clear();
                if (done < kFadedInAfter)
                    continue;
                const auto& master = s.m_routingBuffers.masterBuffer;
                const float gain = s.masterGainForBlock;
                ASSERT_FALSE (master.hasBeenCleared());
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < block; ++i)
                    {
                        const float mixed = master.getSample (ch, i);
                        energy += (double) mixed * mixed;
                        if (io.getSample (ch, i) != mixed * gain && failures++ < 5)
                            ADD_FAILURE() << "channel " << ch << " sample " << done + i << ": " << io.getSample (ch, i) << " for "
                                          << mixed * gain;
                    }
            }
            EXPECT_GT (energy, 1.0e-3);
            EXPECT_NEAR (s.masterGainForBlock, std::pow (10.0, (double) volumeDb * 0.05), 1.0e-4);
        }
}
