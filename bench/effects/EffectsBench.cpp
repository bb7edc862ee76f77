// What the effect buses cost: one bus with all fourteen effects on (the 4x runs included), a
// typical bus (stereo delay and reverb), and all three buses with every effect on, each as a
// real-time factor at 48 kHz ("realtime_x", printed with a "/s" suffix by the library: seconds of
// audio per second of one core).

#include "engine/effects/CQUOXFXBus.h"
#include "engine/modulation/CQUOXSettings.h"
#include "engine/parameters/CQUOXParamState.h"
#include "processor/QUOXAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kRate = 48000;
constexpr int kBlock = 512;

struct BusBench
{
    // Every bus gets oscillator A; the named effects (by number) are switched on on every bus.
    explicit BusBench (const std::vector<int>& effectsOn)
    {
        auto& settings = processor->engine.m_settingsObject;
        settings.m_iSampleRate = kRate;
        settings.m_dBpm = 120.0;
        auto& p = *settings.m_paramState;
        p.m_uOscRouting1_OscA->store (4.0f);
        p.m_uOscRouting2_OscA->store (5.0f);
        p.m_uOscRouting1_OscB->store (6.0f);
        for (int b = 0; b < 3; ++b)
        {
            auto& bus = *processor->engine.fxBuses[(size_t) b];
            bus.prepareToPlay (kBlock, kRate);
            for (int n : effectsOn)
            {
                auto* parameter = processor->parameterState.getParameter (bus.fxSlots[(size_t) n].effect->m_onOffParameterID);
                parameter->setValueNotifyingHost (1.0f);
            }
        }
        for (auto* buffer : { &oscA, &oscB, &bus1, &bus2, &bus3 })
            buffer->setSize (2, kBlock);
        uint32_t seed = 1;
        for (auto* buffer : { &oscA, &oscB })
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < kBlock; ++i)
                {
                    seed = seed * 1664525u + 1013904223u;
                    buffer->setSample (ch, i, (float) ((double) (seed >> 8) / 16777216.0 - 0.5) * 0.3f);
                }
        sources.numSamples = kBlock;
        sources.oscBuffers[0] = &oscA;
        sources.oscBuffers[1] = &oscB;
        sources.fxBusBuffers = { &bus1, &bus2, &bus3 };
        // Past every effect's fade-in.
        for (int k = 0; k < 10; ++k)
            run (3);
    }

    void run (int numBuses)
    {
        for (int b = 0; b < numBuses; ++b)
        {
            sources.fxBusBuffers[(size_t) b]->clear();
            processor->engine.fxBuses[(size_t) b]->processBlock (sources, midi, 0);
        }
    }

    std::unique_ptr<QUOXAudioProcessor> processor = std::make_unique<QUOXAudioProcessor>();
    juce::AudioBuffer<float> oscA, oscB, bus1, bus2, bus3;
    CQUOXFXBus::Sources sources;
    juce::MidiBuffer midi;
};

std::vector<int> allEffects()
{
    std::vector<int> all;
    for (int n = 0; n < CQUOXFXBus::kNumEffects; ++n)
        all.push_back (n);
    return all;
}

void report (benchmark::State& state)
{
    state.counters["realtime_x"] =
        benchmark::Counter ((double) state.iterations() * kBlock / kRate, benchmark::Counter::kIsRate);
}

void BM_OneBusAllFourteenEffects (benchmark::State& state)
{
    BusBench bench (allEffects());
    for (auto _ : state)
        bench.run (1);
    report (state);
}
BENCHMARK (BM_OneBusAllFourteenEffects)->Unit (benchmark::kMicrosecond);

void BM_TypicalBusDelayAndReverb (benchmark::State& state)
{
    BusBench bench ({ 11, 12 });
    for (auto _ : state)
        bench.run (1);
    report (state);
}
BENCHMARK (BM_TypicalBusDelayAndReverb)->Unit (benchmark::kMicrosecond);

void BM_ThreeBusesAll42Effects (benchmark::State& state)
{
    BusBench bench (allEffects());
    for (auto _ : state)
        bench.run (3);
    report (state);
}
BENCHMARK (BM_ThreeBusesAll42Effects)->Unit (benchmark::kMicrosecond);

// One effect alone on bus 1, by effect number, to see where the time goes.
void BM_OneEffectOnOneBus (benchmark::State& state)
{
    BusBench bench ({ (int) state.range (0) });
    for (auto _ : state)
        bench.run (1);
    report (state);
    state.SetLabel (bench.processor->engine.fxBuses[0]->fxSlots[(size_t) state.range (0)].effect->m_effectName.toStdString());
}
BENCHMARK (BM_OneEffectOnOneBus)->DenseRange (0, 13)->Unit (benchmark::kMicrosecond);
} // namespace
