// What the flanger, phaser, formant filter and waveshaper cost per stereo sample of the bus, and
// how many of each one core could run in real time at 48 kHz (the waveshaper at four times the
// rate, as the bus runs it: four samples per bus sample).

#include "engine/effects/CQUOXFXBus.h"
#include "processor/QUOXAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
constexpr int kRate = 48000;
constexpr int kBlock = 512;

// One effect of bus 1, by its effect number, switched on and fed a 0.5 sine in 512-sample blocks.
void BM_Effect (benchmark::State& state, int effectNumber, bool oversample)
{
    auto processor = std::make_unique<QUOXAudioProcessor>();
    auto& effect = *processor->engine.fxBuses[0]->fxSlots[(size_t) effectNumber].effect;
    effect.setOversampling (kRate, oversample);
    effect.prepareToPlay (effect.m_iSampleRate, kBlock);
    if (auto* onOff = processor->parameterState.getParameter (effect.m_onOffParameterID))
        onOff->setValueNotifyingHost (1.0f);

    const int samples = oversample ? 4 * kBlock : kBlock;
    juce::AudioBuffer<float> buffer (2, samples);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (0.013f * (float) (i + ch)));
        effect.processBlock (buffer, midi, samples);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }
    const double busSamples = (double) state.iterations() * kBlock;
    state.SetItemsProcessed ((int64_t) busSamples);
    state.counters["instances_per_core_48k"] = benchmark::Counter (busSamples / kRate, benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE (BM_Effect, Phaser, 2, false);
BENCHMARK_CAPTURE (BM_Effect, Flanger, 3, false);
BENCHMARK_CAPTURE (BM_Effect, FormantFilter, 8, false);
BENCHMARK_CAPTURE (BM_Effect, WaveshaperAt4x, 13, true);
} // namespace
