// Requests to the poly from other threads (custom modulator targets, LFO updates) while the audio
// thread renders blocks of 1, 17 and 64 samples: each request must reach the voices' state at a
// later block, however its announcement and the audio thread's one look at it interleave. Each
// writer waits for the state its request sets before it makes the next one. Built with
// -DQUILLMOTH2_TSAN=ON this is also the ThreadSanitizer check of the hand-over.
#include "engine/voice/CQUOXXperience.h"
#include "engine/parameters/CQUOXParamState.h"
#include "tests/engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
using namespace VoiceRenderHarness;

constexpr int kRounds = 400;
// A request not applied within this many blocks after it was made counts as lost. The audio
// thread applies every request at the start of its next block, so a few blocks would do.
constexpr int64_t kBlocksBeforeLost = 200000;
} // namespace

TEST (CQUOXPolyRequestThreads, EveryRequestFromAnotherThreadReachesALaterBlock)
{
    auto p = makeProcessor (48000.0, 64);
    auto& poly = p->engine.poly;
    auto& P = *p->engine.m_settingsObject.m_paramState;
    auto* lfoRate = P.m_fLFOFreq_LFO2;
    // A free-running global LFO 2, whose update sets the global oscillator's frequency.
    P.m_bLFOPerVoice_LFO2->store (0.0f);
    P.m_bLFOSynch_LFO2->store (0.0f);

    // What the audio thread's blocks left, published by the audio thread itself after each block.
    std::atomic<float> targetsSeen[4] {};
    std::atomic<float> lfoFrequencySeen { 0.0f };
    std::atomic<int64_t> blocks { 0 };
    std::atomic<bool> stop { false };

    // The held note keeps the engine out of its silent skip, which leaves requests for later.
    std::thread audio ([&] {
        runHeldNoteBlocks (*p, stop, blocks, [&] {
            for (int k = 0; k < 4; ++k)
                targetsSeen[k].store (poly.customModulatorRamps[k].target, std::memory_order_release);
            lfoFrequencySeen.store (poly.globalLFOs[1].noteFrequency, std::memory_order_release);
        });
    });

    // Waits until `seen` holds `wanted`; false when as many blocks as a lost request takes passed.
    auto waitFor = [&] (const std::atomic<float>& seen, float wanted) {
        const int64_t from = blocks.load (std::memory_order_acquire);
        while (seen.load (std::memory_order_acquire) != wanted)
        {
            if (blocks.load (std::memory_order_acquire) - from > kBlocksBeforeLost)
                return false;
            std::this_thread::yield();
        }
        return true;
    };

    std::atomic<int> lost { 0 };
    std::vector<std::thread> writers;
    for (int k = 0; k < 4; ++k)
        writers.emplace_back ([&, k] {
            for (int r = 1; r <= kRounds; ++r)
            {
                const float value = (float) (k * 10000 + r);
                poly.setCustomModulatorTarget (k, value);
                if (! waitFor (targetsSeen[k], value))
                {
                    ++lost;
                    return;
                }
            }
        });
    writers.emplace_back ([&] {
        for (int r = 1; r <= kRounds; ++r)
        {
            // An LFO's rate as a listener hands it over: the value first, then the request.
            const float hz = 0.5f + 0.01f * (float) r;
            lfoRate->store (hz);
            poly.requestUpdateLFO (1);
            if (! waitFor (lfoFrequencySeen, hz))
            {
                ++lost;
                return;
            }
        }
    });
    for (auto& w : writers)
        w.join();
    stop.store (true, std::memory_order_release);
    audio.join();

    ASSERT_EQ (lost.load(), 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (targetsSeen[k].load(), (float) (k * 10000 + kRounds));
}
