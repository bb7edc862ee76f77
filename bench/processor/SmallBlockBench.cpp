// What small host blocks cost, one core, 48 kHz: the typical patch (8 voices, OSC A with 7 unison
// and detune, filter 1, delay and reverb) rendered in blocks of N samples against the same patch
// in blocks of 512, the same stretch of audio from each per iteration. The ratio of their costs per
// sample tracks the fixed cost of a processBlock call; per_call_us is one call at N.
//
// BM_SmallBlockCostWheelOnDecay: the same with the mod wheel routed to envelope 1's decay.
//
// Args: N, and whether the host prepared for N (1) or for 512 and sends shorter blocks (0), as a
// host that splits its blocks at automation points does.
#include "bench/voice/VoiceScenarios.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
using Clock = std::chrono::steady_clock;

// The typical patch, or with the mod wheel (standing) on envelope 1's decay time, a common routing
// whose held envelopes read their shape anew at every chunk.
void startPatch (QUOXAudioProcessor& p, bool wheelOnDecay, int block, double rate)
{
    p.prepareToPlay (rate, block);
    const auto notes = VoiceScenarios::setUp (p, VoiceScenarios::Scenario::typicalPatch);
    if (wheelOnDecay)
        VoiceScenarios::route (p, 2, "ModWheel", "MSEG1Decay", "50");
    VoiceScenarios::playNotes (p, notes, block);
}

void smallBlockCost (benchmark::State& state, bool wheelOnDecay)
{
    constexpr double rate = 48000.0;
    constexpr int reference = 512;
    const int block = (int) state.range (0);
    const bool preparedForBlock = state.range (1) != 0;
    QUOXAudioProcessor small, large;
    startPatch (small, wheelOnDecay, preparedForBlock ? block : reference, rate);
    startPatch (large, wheelOnDecay, reference, rate);
    juce::AudioBuffer<float> smallBuffer (2, block), largeBuffer (2, reference);
    juce::MidiBuffer midi;
    const int calls = std::max (1, reference / block);
    Clock::duration smallTime {}, largeTime {};
    for (auto _ : state)
    {
        auto t0 = Clock::now();
        for (int c = 0; c < calls; ++c)
        {
            smallBuffer.clear();
            small.processBlock (smallBuffer, midi);
        }
        smallTime += Clock::now() - t0;
        benchmark::DoNotOptimize (smallBuffer.getReadPointer (0));

        largeBuffer.clear();
        t0 = Clock::now();
        large.processBlock (largeBuffer, midi);
        largeTime += Clock::now() - t0;
        benchmark::DoNotOptimize (largeBuffer.getReadPointer (0));
    }
    const double iterations = (double) state.iterations();
    const double smallSeconds = std::chrono::duration<double> (smallTime).count();
    const double largeSeconds = std::chrono::duration<double> (largeTime).count();
    const double smallPerSample = smallSeconds / (iterations * calls * block);
    const double largePerSample = largeSeconds / (iterations * reference);
    state.counters["ratio_per_sample"] = largePerSample > 0.0 ? smallPerSample / largePerSample : 0.0;
    state.counters["per_call_us"] = 1.0e6 * smallSeconds / (iterations * calls);
    state.counters["fixed_per_call_us"] = 1.0e6 * (smallPerSample - largePerSample) * block;
    state.counters["realtime_factor"] = smallSeconds > 0.0 ? iterations * calls * block / rate / smallSeconds : 0.0;
}

void BM_SmallBlockCost (benchmark::State& state) { smallBlockCost (state, false); }
void BM_SmallBlockCostWheelOnDecay (benchmark::State& state) { smallBlockCost (state, true); }

BENCHMARK (BM_SmallBlockCost)
    ->ArgNames ({ "block", "prepared" })
    ->Args ({ 1, 1 })
    ->Args ({ 17, 1 })
    ->Args ({ 64, 1 })
    ->Args ({ 1, 0 })
    ->Args ({ 17, 0 })
    ->Args ({ 64, 0 });
BENCHMARK (BM_SmallBlockCostWheelOnDecay)->ArgNames ({ "block", "prepared" })->Args ({ 1, 1 })->Args ({ 64, 1 });
} // namespace
