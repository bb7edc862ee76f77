// What single modulation routings cost at 48 kHz in blocks of 512, one core: a chord of one-oscillator
// voices with LFO 2 (0.5 Hz) on one destination against the same patch without the routing, one
// block of each per iteration; the ratio of their compute times is the cost of the routing. The
// host's automation of the wave-transform value, sent before every block, is one of them.
#include "bench/voice/ModulationPathScenarios.h"
#include "bench/voice/PairedBlockTiming.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
using ModulationPathScenarios::Routing;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

void startRouting (QUOXAudioProcessor& p, const Routing& r, bool modulated)
{
    p.prepareToPlay (kRate, kBlock);
    VoiceScenarios::playNotes (p, ModulationPathScenarios::setUp (p, r, modulated), kBlock);
}

void runRouting (benchmark::State& state, const Routing& r)
{
    QUOXAudioProcessor modulated, plain;
    startRouting (modulated, r, true);
    startRouting (plain, r, false);
    auto* automated = ModulationPathScenarios::automatedParameter (modulated, r, true);
    double seconds = 0.0;
    timeModulatedAgainstPlain (state, modulated, plain, kBlock, kRate, [&] {
        if (automated != nullptr)
            automated->setValue (ModulationPathScenarios::automationValue (seconds));
        seconds += kBlock / kRate;
    });
}

[[maybe_unused]] const bool registered = [] {
    for (const auto& r : ModulationPathScenarios::routings)
        benchmark::RegisterBenchmark ((std::string ("BM_ModulationPathCost_") + r.name).c_str(),
                                      [&r] (benchmark::State& s) { runRouting (s, r); });
    return true;
}();
} // namespace
