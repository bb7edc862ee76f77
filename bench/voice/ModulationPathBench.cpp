// What single modulation routings cost at 48 kHz in blocks of 512, one core: a chord of one-oscillator
// voices with LFO 2 (0.5 Hz) on one destination against the same patch without the routing, one
// block of each per iteration; the ratio of their compute times is the cost of the routing. The
// host's automation of the wave-transform value, sent before every block, is one of them.
#include "bench/voice/ModulationPathScenarios.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace
{
using ModulationPathScenarios::Routing;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

void startRouting (QUOXAudioProcessor& p, const Routing& r, bool modulated)
{
    p.prepareToPlay (kRate, kBlock);
    const auto notes = ModulationPathScenarios::setUp (p, r, modulated);
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    for (size_t i = 0; i < notes.size(); ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, notes[i], (juce::uint8) 100), (int) (i * 32) % kBlock);
    for (int b = 0; b < 8; ++b)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
        midi.clear();
    }
}

void runRouting (benchmark::State& state, const Routing& r)
{
    QUOXAudioProcessor modulated, plain;
    startRouting (modulated, r, true);
    startRouting (plain, r, false);
    auto* automated = ModulationPathScenarios::automatedParameter (modulated, r, true);
    juce::AudioBuffer<float> buffer (2, kBlock);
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
    double seconds = 0.0;
    for (auto _ : state)
    {
        if (automated != nullptr)
            automated->setValue (ModulationPathScenarios::automationValue (seconds));
        seconds += kBlock / kRate;
        timedBlock (modulated, modulatedTime);
        timedBlock (plain, plainTime);
    }
    const double audio = (double) state.iterations() * kBlock / kRate;
    const double mod = std::chrono::duration<double> (modulatedTime).count();
    const double base = std::chrono::duration<double> (plainTime).count();
    state.counters["ratio"] = base > 0.0 ? mod / base : 0.0;
    state.counters["realtime_modulated"] = mod > 0.0 ? audio / mod : 0.0;
    state.counters["realtime_plain"] = base > 0.0 ? audio / base : 0.0;
}

[[maybe_unused]] const bool registered = [] {
    for (const auto& r : ModulationPathScenarios::routings)
        benchmark::RegisterBenchmark ((std::string ("BM_ModulationPathCost_") + r.name).c_str(),
                                      [&r] (benchmark::State& s) { runRouting (s, r); });
    return true;
}();
} // namespace
