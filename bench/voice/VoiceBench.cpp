// Real-time factors of the voice engine at 48 kHz in blocks of 512, one core: how many seconds of
// audio one second of computing renders, for the named scenarios.
#include "bench/voice/VoiceScenarios.h"

#include <benchmark/benchmark.h>

namespace
{
void runScenario (benchmark::State& state, VoiceScenarios::Scenario scenario)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    QUOXAudioProcessor processor;
    VoiceScenarios::start (processor, scenario, block, rate);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.counters["realtime_factor"] = benchmark::Counter ((double) state.iterations() * block / rate, benchmark::Counter::kIsRate);
    state.counters["voices"] = (double) processor.engine.poly.numNotesPlaying();
}
} // namespace

static void BM_Voice_S1_InitOneNote (benchmark::State& s) { runScenario (s, VoiceScenarios::Scenario::initOneNote); }
static void BM_Voice_S2_EightVoices7Unison (benchmark::State& s) { runScenario (s, VoiceScenarios::Scenario::eightVoices); }
static void BM_Voice_S3_SixteenVoices4x24Unison (benchmark::State& s) { runScenario (s, VoiceScenarios::Scenario::sixteenFullVoices); }
static void BM_Voice_S4_SilenceSkip (benchmark::State& s) { runScenario (s, VoiceScenarios::Scenario::silence); }
static void BM_Voice_S5_EightVoicesPitchVibrato (benchmark::State& s) { runScenario (s, VoiceScenarios::Scenario::pitchVibrato); }
BENCHMARK (BM_Voice_S1_InitOneNote);
BENCHMARK (BM_Voice_S2_EightVoices7Unison);
BENCHMARK (BM_Voice_S3_SixteenVoices4x24Unison);
BENCHMARK (BM_Voice_S4_SilenceSkip);
BENCHMARK (BM_Voice_S5_EightVoicesPitchVibrato);
