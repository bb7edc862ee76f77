// What one matrix slot costs per value of a voice's run of 511 samples (a block of 512 less the
// update the voice makes itself): the source shaped by the slot's curve and placed in the
// destination's range, for the straight-looking curve 0 and a bent curve. QUOX_SSE_ONLY in the
// environment measures the four-lane forms.
#include "engine/modulation/ModMatrixPlacement.h"
#include "engine/modulation/ModMatrixSlotShape.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

namespace
{
constexpr int kRun = 511;

void runSlot (benchmark::State& state, float curve)
{
    std::array<float, kRun> source {}, shaped {}, out {};
    for (int s = 0; s < kRun; ++s)
        source[(size_t) s] = (float) std::sin (0.013 * s);
    ModDestinationRange pitch;
    pitch.start = -100.0f;
    pitch.end = 100.0f;
    pitch.skew = 1.0f;
    const ModMatrixSlotShape shape (curve, 1);
    const ModMatrixPlacement place (pitch, 0.0f, 10.0f, 1, false);
    for (auto _ : state)
    {
        shape.apply (source.data(), shaped.data(), kRun);
        place.apply (shaped.data(), out.data(), kRun);
        benchmark::DoNotOptimize (out.data());
    }
    state.counters["ns_per_value"] = benchmark::Counter ((double) state.iterations() * kRun,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

static void BM_ModMatrixSlot_CurveZero (benchmark::State& s) { runSlot (s, 0.0f); }
static void BM_ModMatrixSlot_BentCurve (benchmark::State& s) { runSlot (s, 40.0f); }
BENCHMARK (BM_ModMatrixSlot_CurveZero);
BENCHMARK (BM_ModMatrixSlot_BentCurve);
