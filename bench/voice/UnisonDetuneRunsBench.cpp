// What the moving detune's kernel costs a voice: the increments of a bank's unison slots at each
// pitch update of a 512-sample sub-block (one update every 10 N - 9 samples), the detunes of a slow
// LFO read from a matrix run, in ns per update (QUOX_SSE_ONLY in the environment times the SSE form).
#include "engine/voice/QUOXUnisonDetuneRuns.h"
#include "tests/engine/voice/UnisonSpreadTestTable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
void BM_UnisonDetuneRunIncrements (benchmark::State& state)
{
    const int n = (int) state.range (0);
    const int K = 10 * n - 9, block = 512;
    const int count = (block - 2) / K + 1;
    const auto table = unisonSpreadTestTable (n);
    // Two seconds of the LFO (one cycle at 0.5 Hz), walked a sub-block at a time.
    constexpr int kSamples = 96000;
    std::vector<float> detunes ((size_t) kSamples);
    for (int s = 0; s < kSamples; ++s)
        detunes[(size_t) s] = 20.0f + 16.0f * (float) std::sin (6.283185307179586 * 0.5 * s / 48000.0);
    QUOXPitchIncrementKernels::Run run;
    run.base = QUOXPitchIncrementKernels::Base::valuesTimesRatio;
    run.ratio = 261.6256f;
    run.inverseRate = 1.0f / 48000.0f;
    std::vector<float> increments ((size_t) (24 * 64));
    float lastFactors[24];
    int at = 0;
    for (auto _ : state)
    {
        QUOXUnisonDetuneRuns::increments (table.data(), n, detunes.data() + at, K, count, run, increments.data(), 64, lastFactors);
        at = at + 2 * block > kSamples ? 0 : at + block;
        benchmark::DoNotOptimize (increments.data());
    }
    state.counters["ns_per_update"] = benchmark::Counter ((double) count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_UnisonDetuneRunIncrements)->Arg (2)->Arg (7);
} // namespace
