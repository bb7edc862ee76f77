// What one LFO costs at 48 kHz in blocks of 512, one core: a block taken one call per sample
// against the same block in one run, in ns per sample, for the sine (its libm call dominates) and
// the triangle (no call at all).
#include "engine/parameters/CQUOXParamState.h"
#include "processor/QUOXAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <array>

namespace
{
constexpr int kRate = 48000;
constexpr int kBlock = 512;

void runLFO (benchmark::State& state, int wave, bool inRuns)
{
    QUOXAudioProcessor processor;
    auto* settings = &processor.engine.m_settingsObject;
    settings->m_iSampleRate = kRate;
    CQUOXOscillator lfo;
    lfo.init (settings);
    lfo.updateParameters (kRate, wave, 1, 0.0f, 0, 0.0f);
    lfo.isLFO = true;
    lfo.lfoNumber = 0;
    lfo.noteFrequency = 5.7f;
    lfo.updatePhaseIncrement (0);
    lfo.active = true;
    std::array<float, kBlock> out {};
    for (auto _ : state)
    {
        if (inRuns)
            lfo.getLFOValues (out.data(), kBlock);
        else
            for (auto& x : out)
                lfo.getLFOValue (&x);
        benchmark::DoNotOptimize (out.data());
    }
    state.counters["ns_per_sample"] = benchmark::Counter ((double) state.iterations() * kBlock,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

static void BM_LFO_SinePerCall (benchmark::State& s) { runLFO (s, CQUOXOscillator::kWaveSine, false); }
static void BM_LFO_SineRun (benchmark::State& s) { runLFO (s, CQUOXOscillator::kWaveSine, true); }
static void BM_LFO_TrianglePerCall (benchmark::State& s) { runLFO (s, CQUOXOscillator::kWaveTriangle, false); }
static void BM_LFO_TriangleRun (benchmark::State& s) { runLFO (s, CQUOXOscillator::kWaveTriangle, true); }
BENCHMARK (BM_LFO_SinePerCall);
BENCHMARK (BM_LFO_SineRun);
BENCHMARK (BM_LFO_TrianglePerCall);
BENCHMARK (BM_LFO_TriangleRun);
