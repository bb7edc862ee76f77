// What each of the seven bus effects costs per block of the bus at 48 kHz, switched on with its
// default settings (fully wet where it has a mix), run the way the bus runs it (four times
// oversampled for the distortion, the bitcrush and the comb filter: 4 x 512 samples per block).
// Prints ns per host sample and the share of one core that one instance takes in real time.

#include "engine/effects/CQUOXFXBus.h"
#include "processor/QUOXAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
constexpr int kRate = 48000;
constexpr int kBlock = 512;

struct EffectChoice
{
    const char* wetParameter;
    CQUOXEffect& (*effect) (CQUOXFXBus&);
    bool oversampled;
};

const EffectChoice kEffects[] = {
    { nullptr, [] (CQUOXFXBus& b) -> CQUOXEffect& { return b.equalizer; }, false },
    { "m_fChorusDryWet", [] (CQUOXFXBus& b) -> CQUOXEffect& { return b.chorus; }, false },
    { "m_fAtomizerDryWet", [] (CQUOXFXBus& b) -> CQUOXEffect& { return b.atomizer; }, false },
    { "m_fDistDryWet", [] (CQUOXFXBus& b) -> CQUOXEffect& { return b.distortion; }, true },
    { "m_fBitcrushDryWet", [] (CQUOXFXBus& b) -> CQUOXEffect& { return b.bitcrush; }, true },
    { "m_fCombDryWet", [] (CQUOXFXBus& b) -> CQUOXEffect& { return b.combFilter; }, true },
    { "m_fLimiterDryWet", [] (CQUOXFXBus& b) -> CQUOXEffect& { return b.limiterGate; }, false },
};

void setParameter (QUOXAudioProcessor& processor, const juce::String& id, float value)
{
    if (auto* parameter = processor.parameterState.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void BM_BusEffect (benchmark::State& state)
{
    const auto& choice = kEffects[state.range (0)];
    auto processor = std::make_unique<QUOXAudioProcessor>();
    auto& bus = *processor->engine.fxBuses[0];
    auto& effect = choice.effect (bus);
    processor->engine.m_settingsObject.m_iSampleRate = kRate;
    effect.setOversampling (kRate, choice.oversampled);
    effect.prepareToPlay (kRate, kBlock);
    if (choice.wetParameter != nullptr)
        setParameter (*processor, choice.wetParameter, 100.0f);
    // Bands at 0 dB cost nothing; give the equaliser all eight.
    for (int band = 1; band <= 8; ++band)
        setParameter (*processor, "m_fEQ" + juce::String (band), 3.0f);
    setParameter (*processor, effect.m_onOffParameterID, 1.0f);

    const int n = choice.oversampled ? 4 * kBlock : kBlock;
    juce::AudioBuffer<float> buffer (2, n);
    juce::MidiBuffer midi;
    int phase = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
        {
            float* x = buffer.getWritePointer (c);
            for (int i = 0; i < n; ++i)
                x[i] = 0.5f * std::sin (0.0131f * (float) (phase + i) + (float) c);
        }
        phase += n;
        effect.processBlock (buffer, midi, n);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    const double hostSamples = (double) state.iterations() * kBlock;
    state.SetItemsProcessed ((int64_t) hostSamples);
    // Seconds of audio processed per second of work, inverted: the share of one core per instance.
    state.counters["core_share_48k"] = benchmark::Counter (hostSamples / kRate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel (effect.m_effectName.toStdString());
}
BENCHMARK (BM_BusEffect)->DenseRange (0, 6)->Unit (benchmark::kMicrosecond);
} // namespace
