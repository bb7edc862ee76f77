// What the reverb's plate network costs per sample at 48 kHz when it is handed runs of N samples
// (a host block of N, the reverb's settled path), against the same samples stepped one at a time:
// where a chunk's set-up stops paying for itself at small N. Prints ns per sample.
#include "engine/effects/PlateReverbCore.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
void BM_PlateReverbRun (benchmark::State& state)
{
    const int run = (int) state.range (0);
    const bool sampleBySample = state.range (1) != 0;
    PlateReverbCore plate;
    plate.fs = 48000.0f;
    plate.controlInterval = 48;
    plate.setup();
    plate.setControls (30.0f, 20.0f, 3000.0f, 70.0f);
    constexpr int kStretch = 512;
    std::vector<float> inL (kStretch), inR (kStretch), outL (kStretch), outR (kStretch);
    for (int i = 0; i < kStretch; ++i)
    {
        inL[(size_t) i] = 0.3f * std::sin (0.05f * (float) i);
        inR[(size_t) i] = 0.3f * std::cos (0.031f * (float) i);
    }
    const int runs = kStretch / run;
    for (auto _ : state)
    {
        for (int r = 0; r < runs; ++r)
        {
            const int at = r * run;
            if (sampleBySample)
                for (int i = at; i < at + run; ++i)
                    plate.processSample (inL[(size_t) i], inR[(size_t) i], outL[(size_t) i], outR[(size_t) i]);
            else
                plate.processBlock (inL.data() + at, inR.data() + at, outL.data() + at, outR.data() + at, run);
        }
        benchmark::DoNotOptimize (outL.data());
    }
    state.counters["ns_per_sample"] = benchmark::Counter ((double) state.iterations() * runs * run,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_PlateReverbRun)
    ->ArgNames ({ "run", "sampleBySample" })
    ->ArgsProduct ({ { 1, 2, 3, 4, 6, 8, 12, 17, 32, 64 }, { 0, 1 } });
} // namespace
