// Real-time factors of the voice engine at 48 kHz in blocks of 512, one core: how many seconds of
// audio one second of computing renders, for the named scenarios; and what modulation adds to a
// patch, as the ratio of its cost with and without the routings.
#include "bench/voice/PairedBlockTiming.h"
#include "bench/voice/VoiceScenarios.h"

#include <benchmark/benchmark.h>

#include <string>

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
static void BM_Voice_S3_SixteenVoices4x24UnisonAllBanksSounding (benchmark::State& s)
{
    runScenario (s, VoiceScenarios::Scenario::sixteenSoundingVoices);
}
static void BM_Voice_S4_SilenceSkip (benchmark::State& s) { runScenario (s, VoiceScenarios::Scenario::silence); }
static void BM_Voice_S5_EightVoicesPitchVibrato (benchmark::State& s) { runScenario (s, VoiceScenarios::Scenario::pitchVibrato); }
BENCHMARK (BM_Voice_S1_InitOneNote);
BENCHMARK (BM_Voice_S2_EightVoices7Unison);
BENCHMARK (BM_Voice_S3_SixteenVoices4x24Unison);
BENCHMARK (BM_Voice_S3_SixteenVoices4x24UnisonAllBanksSounding);
BENCHMARK (BM_Voice_S4_SilenceSkip);
static void BM_Voice_S5_EightVoicesNoVibrato (benchmark::State& s) { runScenario (s, VoiceScenarios::Scenario::oneOscillatorChord); }
static void BM_Voice_S5_EightVoicesPerVoiceVibrato (benchmark::State& s) { runScenario (s, VoiceScenarios::Scenario::perVoiceVibrato); }
static void BM_Voice_Pad (benchmark::State& s) { runScenario (s, VoiceScenarios::Scenario::pad); }
static void BM_Voice_PadFourRoutings (benchmark::State& s) { runScenario (s, VoiceScenarios::Scenario::padFourRoutings); }
BENCHMARK (BM_Voice_S5_EightVoicesPitchVibrato);
BENCHMARK (BM_Voice_S5_EightVoicesNoVibrato);
BENCHMARK (BM_Voice_S5_EightVoicesPerVoiceVibrato);
BENCHMARK (BM_Voice_Pad);
BENCHMARK (BM_Voice_PadFourRoutings);

namespace
{
// A modulated patch and the same patch without the modulation, one block of each per iteration:
// the ratio of their compute times is the cost of the modulation.
void runModulationPair (benchmark::State& state, const VoiceScenarios::ModulationPair& pair)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    QUOXAudioProcessor modulated, plain;
    VoiceScenarios::start (modulated, pair.modulated, block, rate);
    VoiceScenarios::start (plain, pair.plain, block, rate);
    timeModulatedAgainstPlain (state, modulated, plain, block, rate, [] {});
}

[[maybe_unused]] const bool registered = [] {
    for (const auto& pair : VoiceScenarios::modulationPairs)
        benchmark::RegisterBenchmark ((std::string ("BM_VoiceModulationCost_") + pair.name).c_str(),
                                      [&pair] (benchmark::State& s) { runModulationPair (s, pair); });
    return true;
}();
} // namespace
