#pragma once

#include "processor/QUOXAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>

// Times a modulated patch against its plain twin: one block of each per iteration, in turn, so that
// both meet the machine in the same state; the ratio of their compute times is what the
// modulation costs. `beforeBlocks` runs untimed before each pair (a host's automation, say).
template <typename BeforeBlocks>
void timeModulatedAgainstPlain (benchmark::State& state, QUOXAudioProcessor& modulated, QUOXAudioProcessor& plain,
                                int block, double rate, BeforeBlocks&& beforeBlocks)
{
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    using Clock = std::chrono::steady_clock;
    Clock::duration modulatedTime {}, plainTime {};
    auto timedBlock = [&] (QUOXAudioProcessor& p, Clock::duration& total) {
        buffer.clear();
        const auto t0 = Clock::now();
        p.processBlock (buffer, midi);
        total += Clock::now() - t0;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    };
    for (auto _ : state)
    {
        beforeBlocks();
        timedBlock (modulated, modulatedTime);
        timedBlock (plain, plainTime);
    }
    const double audio = (double) state.iterations() * block / rate;
    const double mod = std::chrono::duration<double> (modulatedTime).count();
    const double base = std::chrono::duration<double> (plainTime).count();
    state.counters["ratio"] = base > 0.0 ? mod / base : 0.0;
    state.counters["realtime_modulated"] = mod > 0.0 ? audio / mod : 0.0;
    state.counters["realtime_plain"] = base > 0.0 ? audio / base : 0.0;
}
