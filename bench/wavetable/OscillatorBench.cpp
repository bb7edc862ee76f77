// What the wavetable voice renderer costs: ns per unison-oscillator-sample for a plain table read
// with linear interpolation (the steady state of a held note), with the voice's phase fill (fixed or
// per-sample pitch), and while the morph moves (four renders and the cross-fade), at 48 kHz in
// blocks of 512. QUOX_SSE_ONLY=1 in the environment measures the four-lane path alone.

#include "engine/modulation/CQUOXSettings.h"
#include "engine/wavetable/CQUOXOscillator.h"
#include "engine/wavetable/CQUOXWaveTable.h"
#include "engine/wavetable/QUOXWavetableKernels.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kRate = 48000;
constexpr int kBlock = 512;

struct RenderSetUp
{
    explicit RenderSetUp (int unison)
        : settings (nullptr), table (std::make_shared<CQUOXWaveTable> (&settings)), out (2, kBlock)
    {
        settings.m_iSampleRate = kRate;
        std::vector<float> saw (2048), square (2048);
        for (int i = 0; i < 2048; ++i)
        {
            saw[(size_t) i] = -1.0f + 2.0f * (float) i / 2048.0f;
            square[(size_t) i] = i < 1024 ? 0.8f : -0.8f;
        }
        table->addPosition();
        table->addPosition();
        table->setNaiveTable (0, saw, true, 0);
        table->setNaiveTable (1, square, true, 0);
        table->prepareToPlay (kBlock);

        osc.init (&settings);
        osc.updateParameters (kRate, CQUOXOscillator::kWaveWavetable, unison, 440.0f, 0, 0.0f);
        osc.prepareSlotBuffers (kBlock);
        for (int k = 0; k < unison; ++k)
            osc.unisonDetune[k] = 1.0f + 0.002f * (float) (k - unison / 2);
        osc.setMIDINote (57);
        osc.fillPhaseBuffers (unison, 0, kBlock);
        render (unison, 0.0f, true, 0);
    }

    void render (int unison, float morph, bool jump, int fade)
    {
        table->renderForVoice (osc, unison, out, 0, kBlock, morph, 0.0f, false, 0, 0, jump, true, 0, fade, fade,
                               nullptr, nullptr, false);
    }

    CQUOXSettings settings;
    std::shared_ptr<CQUOXWaveTable> table;
    CQUOXOscillator osc;
    juce::AudioBuffer<float> out;
};

// ns per oscillator-sample (unison slot times sample) and how many such oscillators one core runs
// in real time at 48 kHz.
void report (benchmark::State& state, int unison)
{
    const double oscillatorSamples = (double) state.iterations() * kBlock * unison;
    state.counters["ns_per_osc_sample"] = benchmark::Counter (oscillatorSamples * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["oscs_per_core_48k"] = benchmark::Counter (oscillatorSamples / kRate, benchmark::Counter::kIsRate);
}

// Runs one render step per iteration over a set-up of the benchmark's unison count.
template <typename Step>
void runRender (benchmark::State& state, Step step)
{
    const int unison = (int) state.range (0);
    RenderSetUp s (unison);
    int block = 0;
    for (auto _ : state)
    {
        s.out.clear();
        step (s, unison, block++);
        benchmark::DoNotOptimize (s.out.getReadPointer (0));
    }
    report (state, unison);
}

void BM_WavetableRenderPlain (benchmark::State& state)
{
    runRender (state, [] (RenderSetUp& s, int unison, int) { s.render (unison, 0.0f, false, 0); });
}
BENCHMARK (BM_WavetableRenderPlain)->Arg (1)->Arg (7)->Arg (24);

void BM_WavetableRenderWithPhaseFill (benchmark::State& state)
{
    runRender (state, [] (RenderSetUp& s, int unison, int)
    {
        s.osc.fillPhaseBuffers (unison, 0, kBlock);
        s.render (unison, 0.0f, false, 0);
    });
}
BENCHMARK (BM_WavetableRenderWithPhaseFill)->Arg (1)->Arg (7)->Arg (24);

// A voice whose pitch moves per sample: it writes the increments, the oscillator sums the phases.
void BM_WavetableRenderWithPerSamplePitch (benchmark::State& state)
{
    runRender (state, [] (RenderSetUp& s, int unison, int)
    {
        for (int k = 0; k < unison; ++k)
            std::fill (s.osc.incrementBufferData[k], s.osc.incrementBufferData[k] + kBlock, s.osc.phaseIncrement[k]);
        s.osc.integratePhaseBuffers (unison, 0, kBlock);
        s.render (unison, 0.0f, false, 0);
    });
}
BENCHMARK (BM_WavetableRenderWithPerSamplePitch)->Arg (1)->Arg (7)->Arg (24);

// The morph swings between 0.2 and 0.8 every block: start and end mixes, four renders.
void BM_WavetableRenderMorphMoving (benchmark::State& state)
{
    runRender (state, [] (RenderSetUp& s, int unison, int block) { s.render (unison, (block & 1) ? 0.8f : 0.2f, false, kBlock); });
}
BENCHMARK (BM_WavetableRenderMorphMoving)->Arg (1)->Arg (7)->Arg (24);

// The phases of one slot under a vibrato-like moving increment, with (1) or without (0) its cycle
// ends: ns per sample.
void BM_PhaseIntegration (benchmark::State& state)
{
    const bool scan = state.range (0) != 0;
    std::vector<float> inc ((size_t) kBlock), phases ((size_t) kBlock);
    for (int i = 0; i < kBlock; ++i)
        inc[(size_t) i] = 0.0092f * (1.0f + 0.03f * std::sin (0.0123f * (float) i));
    int wraps[kBlock];
    float p = 0.25f;
    for (auto _ : state)
    {
        int count = 0;
        p = QUOXWavetableKernels::integratePhaseSpans (inc.data(), phases.data(), kBlock, p, 64, // the oscillator's span
                                                      scan ? wraps : nullptr, count);
        benchmark::DoNotOptimize (phases.data());
        benchmark::DoNotOptimize (count);
    }
    state.counters["ns_per_sample"]
        = benchmark::Counter ((double) state.iterations() * kBlock, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_PhaseIntegration)->Arg (0)->Arg (1);

// The phases of a unison's slots under a moving increment, slot 0 with its cycle ends: slot by
// slot (0) or through the multi-slot pass (1). ns per slot sample.
void BM_SlotPhaseIntegration (benchmark::State& state)
{
    const int slots = (int) state.range (0);
    const bool together = state.range (1) != 0;
    std::vector<std::vector<float>> inc ((size_t) slots, std::vector<float> ((size_t) kBlock)), phases = inc;
    std::vector<const float*> incs;
    std::vector<float*> ds;
    for (int k = 0; k < slots; ++k)
    {
        for (int i = 0; i < kBlock; ++i)
            inc[(size_t) k][(size_t) i] = 0.0092f * (1.0f + 0.01f * (float) k) * (1.0f + 0.03f * std::sin (0.0123f * (float) i));
        incs.push_back (inc[(size_t) k].data());
        ds.push_back (phases[(size_t) k].data());
    }
    int wraps[kBlock];
    std::vector<float> p ((size_t) slots, 0.25f);
    for (auto _ : state)
    {
        int count = 0;
        if (together)
            QUOXWavetableKernels::integrateSlotPhaseSpans (incs.data(), ds.data(), 0, slots, kBlock, p.data(), 64, wraps, count);
        else
            for (int k = 0; k < slots; ++k)
            {
                int found = 0;
                p[(size_t) k] = QUOXWavetableKernels::integratePhaseSpans (incs[(size_t) k], ds[(size_t) k], kBlock, p[(size_t) k], 64,
                                                                           k == 0 ? wraps : nullptr, found);
                count += found;
            }
        benchmark::DoNotOptimize (ds.data());
        benchmark::DoNotOptimize (count);
    }
    state.counters["ns_per_sample"] = benchmark::Counter ((double) state.iterations() * kBlock * slots,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_SlotPhaseIntegration)->Args ({ 2, 0 })->Args ({ 2, 1 })->Args ({ 7, 0 })->Args ({ 7, 1 });

// The weights of a morph cross-fade over one cycle of a note, from 0 up (what a moving position
// asks for at every cycle): ns per weight.
void BM_CrossfadeWeights (benchmark::State& state)
{
    const int length = (int) state.range (0);
    std::vector<float> g ((size_t) length);
    const float step = 1.0f / (float) length;
    for (auto _ : state)
    {
        QUOXWavetableKernels::crossfadeWeights (g.data(), length, 0.0f, step);
        benchmark::DoNotOptimize (g.data());
    }
    state.counters["ns_per_sample"]
        = benchmark::Counter ((double) state.iterations() * length, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_CrossfadeWeights)->Arg (57)->Arg (160)->Arg (580);
} // namespace
