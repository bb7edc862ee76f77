// What one copy rebuilt for a new wave-transform value costs, piece by piece: the transform of the
// 2048-sample cycle (per type, at amount 50), the analysis of the transformed cycle (forward FFT,
// done once per value and shared by the voices of a bank), the synthesis of one voice's copy
// (inverse FFT, once per voice and value), and a whole build with a value no memo holds. A bank
// whose transform value moves rebuilds one copy per voice and host block, so these, times the
// voices, are the routing's cost over the plain patch.

#include "engine/wavetable/CQUOXFft.h"
#include "engine/wavetable/CQUOXWaveTable.h"
#include "engine/wavetable/CQUOXWaveTransforms.h"

#include <benchmark/benchmark.h>

#include <complex>
#include <memory>
#include <vector>

namespace
{
constexpr int kN = CQUOXWaveTable::kCycleLength;

std::vector<float> sawCycle()
{
    std::vector<float> saw ((size_t) kN);
    for (int i = 0; i < kN; ++i)
        saw[(size_t) i] = -1.0f + 2.0f * (float) i / (float) kN;
    return saw;
}

void BM_TransformedBuild_Transform (benchmark::State& state)
{
    const int type = (int) state.range (0);
    const auto saw = sawCycle();
    std::vector<float> cycle, source, work;
    cycle.reserve ((size_t) kN);
    for (auto _ : state)
    {
        cycle.assign (saw.begin(), saw.end());
        CQUOXWaveTransforms::applyTransform (type, cycle, 50.0f, source, work);
        benchmark::DoNotOptimize (cycle.data());
    }
}
// Bend+, HardSync, PWM, FM, Smooth.
BENCHMARK (BM_TransformedBuild_Transform)->Arg (1)->Arg (8)->Arg (11)->Arg (12)->Arg (27)->Unit (benchmark::kMicrosecond);

void BM_TransformedBuild_Analysis (benchmark::State& state)
{
    CQUOXWaveTable table (nullptr);
    const auto saw = sawCycle();
    std::vector<std::complex<float>> spectrum ((size_t) kN);
    for (auto _ : state)
    {
        table.computeSpectrum (saw, spectrum);
        benchmark::DoNotOptimize (spectrum.data());
    }
}
BENCHMARK (BM_TransformedBuild_Analysis)->Unit (benchmark::kMicrosecond);

// One voice's copy of 64 harmonics, the way a build fills and reads the inverse transform.
void BM_TransformedBuild_Synthesis (benchmark::State& state)
{
    CQUOXFft fft;
    std::vector<float> samples ((size_t) kN);
    for (auto _ : state)
    {
        fft.transform (
            -1,
            [] (std::complex<float>* in)
            {
                for (int j = 1; j <= 64; ++j)
                {
                    in[j] = { 0.0f, -0.5f / (float) j };
                    in[kN - j] = { 0.0f, 0.5f / (float) j };
                }
            },
            [&samples] (const std::complex<float>* out)
            {
                for (int n = 0; n < kN; ++n)
                    samples[(size_t) n] = out[n].imag();
            });
        benchmark::DoNotOptimize (samples.data());
    }
}
BENCHMARK (BM_TransformedBuild_Synthesis)->Unit (benchmark::kMicrosecond);

// A whole transformed build (Bend+) of the played copy for a value none of the table's memos holds.
void BM_TransformedBuild_Whole (benchmark::State& state)
{
    CQUOXWaveTable table (nullptr);
    table.addPosition();
    table.setNaiveTable (0, sawCycle(), true, 0);
    table.reserveTransformCache();
    const auto& e = table.positions[0].waveTableFreqs[0];
    float value = 10.0f;
    for (auto _ : state)
    {
        value = value < 90.0f ? value + 0.001f : 10.0f;
        table.buildBandLimitedTable (0, kN, e.harmonics, true, 0, e.baseMinFrequency, e.baseMaxFrequency, value,
                                     1.0f / 128.0f, 0, 1);
        benchmark::DoNotOptimize (e.samples.data());
    }
}
BENCHMARK (BM_TransformedBuild_Whole)->Unit (benchmark::kMicrosecond);
} // namespace
