// What the building blocks cost per sample, and how many of each one core could run in real time
// at 48 kHz.

#include "engine/dsp/CDecimator.h"
#include "engine/dsp/CDelayLine.h"
#include "engine/dsp/CModDelayModule.h"
#include "engine/dsp/CQUOXBiQuad.h"
#include "engine/dsp/CQUOXDelay.h"
#include "engine/dsp/DecimatorUnit.h"
#include "engine/modulation/CQUOXSettings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int kRate = 48000;
constexpr int kBlock = 512;

std::vector<float> testSignal (int length)
{
    std::vector<float> x ((size_t) length);
    for (int i = 0; i < length; ++i)
        x[(size_t) i] = 0.5f * std::sin (0.013f * (float) i) + 0.25f * std::sin (0.31f * (float) i);
    return x;
}

// Per output sample at the base rate (a stereo frame for the decimators): items_per_second, and how
// many instances one core could run in real time at 48 kHz ("instances_per_core_48k", printed
// with a "/s" suffix by the library).
void report (benchmark::State& state, int64_t outputsPerIteration)
{
    const double outputs = (double) state.iterations() * (double) outputsPerIteration;
    state.SetItemsProcessed ((int64_t) outputs);
    state.counters["instances_per_core_48k"] = benchmark::Counter (outputs / kRate, benchmark::Counter::kIsRate);
}

void BM_BiQuadPeakStep (benchmark::State& state)
{
    CQUOXBiQuad biquad;
    biquad.calculateCoefficients (CQUOXBiQuad::kPeak, 1000.0, kRate, 1.0, 6.0);
    const auto x = testSignal (kBlock);
    for (auto _ : state)
    {
        double sum = 0.0;
        for (float v : x)
            sum += biquad.processSample (v);
        benchmark::DoNotOptimize (sum);
    }
    report (state, kBlock);
}
BENCHMARK (BM_BiQuadPeakStep);

void BM_CombDelayRead (benchmark::State& state)
{
    CQUOXDelay line;
    line.m_nSampleRate = kRate;
    line.setBufferLength (kRate);
    line.m_fDelay_ms = 3.3f;
    const auto x = testSignal (kBlock);
    for (auto _ : state)
    {
        float* data = line.m_pBuffer->getWritePointer (0);
        for (float v : x)
        {
            const float y = line.readDelay();
            data[line.m_nWriteIndex] = v + 0.7f * y;
            line.m_nWriteIndex = line.m_nWriteIndex + 1 == kRate ? 0 : line.m_nWriteIndex + 1;
        }
    }
    report (state, kBlock);
}
BENCHMARK (BM_CombDelayRead);

void BM_StereoDelayLineRead (benchmark::State& state)
{
    CDelayLine line;
    line.m_nSampleRate = kRate;
    line.setBufferLength (2 * kRate);
    line.m_dDelay_ms = 375.0;
    const auto x = testSignal (kBlock);
    for (auto _ : state)
    {
        float* data = line.m_pBuffer->getWritePointer (0);
        for (float v : x)
        {
            const double y = line.readDelay();
            data[line.m_nWriteIndex] = v + 0.5f * (float) y;
            line.m_nWriteIndex = line.m_nWriteIndex + 1 == 2 * kRate ? 0 : line.m_nWriteIndex + 1;
            line.m_nReadIndex = line.m_nReadIndex + 1 == 2 * kRate ? 0 : line.m_nReadIndex + 1;
        }
    }
    report (state, kBlock);
}
BENCHMARK (BM_StereoDelayLineRead);

void BM_ModulatedDelay (benchmark::State& state)
{
    CQUOXSettings settings { nullptr };
    settings.m_iSampleRate = (int) kRate;
    CModDelayModule module;
    module.init (&settings);
    module.m_fModDepth_pct = 100.0f;
    module.m_fFeedback_pct = 50.0f;
    module.m_fModFrequency_Hz = 0.7f;
    module.update (kRate);
    const auto x = testSignal (kBlock);
    for (auto _ : state)
    {
        float y = 0.0f;
        for (const float& v : x)
            module.processSample (&v, &y);
        benchmark::DoNotOptimize (y);
    }
    report (state, kBlock);
}
BENCHMARK (BM_ModulatedDelay);

// Per stereo output frame of the 2:1 half-band (two input frames each).
void BM_HalfBandDecimator (benchmark::State& state)
{
    CDecimator decimator;
    const auto a = testSignal (64), b = testSignal (64);
    std::vector<float> outA (32), outB (32);
    for (auto _ : state)
    {
        decimator.processTwoChannels (a.data(), b.data(), 64, outA.data(), outB.data());
        benchmark::DoNotOptimize (outA.data());
    }
    report (state, 32);
}
BENCHMARK (BM_HalfBandDecimator);

// Per stereo output frame of the 4:1 FIR unit (four input frames and two 512-tap sums each), over
// blocks of `outputs` base-rate frames of a tone, or of silence once the history has run empty
// (the idle effect bus and silent comb voices).
void runFourTimesDecimatorUnit (benchmark::State& state, int outputs, bool silent)
{
    DecimatorUnit unit;
    unit.init (nullptr);
    unit.factor = 4;
    auto left = testSignal (4 * outputs), right = testSignal (4 * outputs);
    if (silent)
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
    }
    std::vector<float> outLeft ((size_t) outputs), outRight ((size_t) outputs);
    float* source[2] = { left.data(), right.data() };
    float* destination[2] = { outLeft.data(), outRight.data() };
    const BlockView sourceView { source, 2, 0, 4 * outputs };
    const BlockView destinationView { destination, 2, 0, outputs };
    for (auto _ : state)
    {
        unit.process (sourceView, 4 * outputs, destinationView);
        benchmark::DoNotOptimize (outLeft.data());
    }
    report (state, outputs);
}

void BM_FourTimesDecimatorUnit (benchmark::State& state) { runFourTimesDecimatorUnit (state, kBlock, false); }
BENCHMARK (BM_FourTimesDecimatorUnit);

// The effect bus at a 32-sample block: what staging the history costs next to the sums.
void BM_FourTimesDecimatorUnitShortBlocks (benchmark::State& state) { runFourTimesDecimatorUnit (state, 32, false); }
BENCHMARK (BM_FourTimesDecimatorUnitShortBlocks);

void BM_FourTimesDecimatorUnitSilence (benchmark::State& state) { runFourTimesDecimatorUnit (state, kBlock, true); }
BENCHMARK (BM_FourTimesDecimatorUnitSilence);
} // namespace

