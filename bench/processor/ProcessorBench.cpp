// Real-time factor of whole processor blocks at 48 kHz: how many seconds of audio one second of
// one core renders.
#include "processor/QUOXAudioProcessor.h"

#include <benchmark/benchmark.h>

static void BM_ProcessorBlock (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    const int blockSize = (int) state.range (0);
    QUOXAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    const double audioSeconds = (double) state.iterations() * blockSize / sampleRate;
    state.counters["realtime_factor"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK (BM_ProcessorBlock)->Arg (512);

// A host that sends a burst of controller events at the start of each block (its MIDI controller
// parameters automated, say): real-time factor with 2000 events per block of 512 samples.
static void BM_ProcessorBlockWithControllerBurst (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    QUOXAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer burst, midi;
    burst.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    for (int i = 0; i < (int) state.range (0); ++i)
        burst.addEvent (juce::MidiMessage::controllerEvent (1 + i % 16, 2 + i % 100, i % 128), 0);
    for (auto _ : state)
    {
        midi = burst;
        buffer.clear();
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    const double audioSeconds = (double) state.iterations() * blockSize / sampleRate;
    state.counters["realtime_factor"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK (BM_ProcessorBlockWithControllerBurst)->Arg (2000);
