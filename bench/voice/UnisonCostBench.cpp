// What unison costs at 48 kHz in blocks of 512, one core: one held note with N unison oscillators
// on OSC A against the same note with one, as the cost of each added oscillator in percent of the
// one-oscillator voice; and sixteen voices of 16 unison, on OSC A alone and on all four banks
// through the three filters (the heavy patch with 16 instead of 24).
#include "processor/QUOXAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

struct UnisonPatch
{
    int unison = 1;
    int numBanks = 1;
    bool threeFilters = false;
    std::vector<int> notes { 60 };
};

void startPatch (QUOXAudioProcessor& p, const UnisonPatch& patch)
{
    p.prepareToPlay (kRate, kBlock);
    const char* banks[] = { "OscA", "OscB", "OscC", "OscD" };
    for (int b = 0; b < patch.numBanks; ++b)
    {
        p.setParameterText (juce::String ("m_bOscOnOff_") + banks[b], "On", false);
        p.setParameterText (juce::String ("m_iNumOscs_") + banks[b], juce::String (patch.unison), false);
        p.setParameterText (juce::String ("m_fOscDetune_") + banks[b], "30", false);
        if (patch.threeFilters)
            p.setParameterText (juce::String ("m_uOscRouting1_") + banks[b], "Filter1", false);
    }
    if (patch.threeFilters)
    {
        for (const char* f : { "Filter1", "Filter2", "Filter3" })
            p.setParameterText (juce::String ("m_bOnOff_") + f, "On", false);
        p.setParameterText ("m_uFilterRouting_Filter1", "Filter2", false);
        p.setParameterText ("m_uFilterRouting_Filter2", "Filter3", false);
        p.setParameterText ("m_uFilterRouting_Filter3", "Master", false);
    }
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    for (size_t i = 0; i < patch.notes.size(); ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, patch.notes[i], (juce::uint8) 100), (int) (i * 32) % kBlock);
    for (int b = 0; b < 8; ++b)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
        midi.clear();
    }
}

std::vector<int> sixteenNotes()
{
    std::vector<int> notes;
    for (int i = 0; i < 16; ++i)
        notes.push_back (36 + 3 * i);
    return notes;
}

// Renders a block of each processor in turn per iteration and returns the seconds each took.
template <size_t N>
std::array<double, N> renderInTurn (benchmark::State& state, const std::array<QUOXAudioProcessor*, N>& processors)
{
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    using Clock = std::chrono::steady_clock;
    std::array<Clock::duration, N> spent {};
    for (auto _ : state)
        for (size_t which = 0; which < N; ++which)
        {
            buffer.clear();
            const auto t0 = Clock::now();
            processors[which]->processBlock (buffer, midi);
            spent[which] += Clock::now() - t0;
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
    std::array<double, N> seconds {};
    for (size_t which = 0; which < N; ++which)
        seconds[which] = std::chrono::duration<double> (spent[which]).count();
    return seconds;
}

double realtimeFactor (const benchmark::State& state, double seconds)
{
    return seconds > 0.0 ? (double) state.iterations() * kBlock / kRate / seconds : 0.0;
}

// One block of the note with N oscillators and one of the note with one per iteration.
void BM_Voice_UnisonCostPerAddedOscillator (benchmark::State& state)
{
    const int unison = (int) state.range (0);
    QUOXAudioProcessor wide, single;
    startPatch (wide, { unison });
    startPatch (single, { 1 });
    const auto [w, s] = renderInTurn<2> (state, { &wide, &single });
    state.counters["percent_per_added_osc"] = s > 0.0 && unison > 1 ? 100.0 * (w / s - 1.0) / (unison - 1) : 0.0;
    state.counters["ns_per_added_osc_sample"] = unison > 1 ? 1e9 * (w - s) / ((double) state.iterations() * kBlock * (unison - 1)) : 0.0;
    state.counters["realtime_factor"] = realtimeFactor (state, w);
}
BENCHMARK (BM_Voice_UnisonCostPerAddedOscillator)->Arg (2)->Arg (4)->Arg (8)->Arg (16)->Arg (24);

void runPatch (benchmark::State& state, const UnisonPatch& patch)
{
    QUOXAudioProcessor processor;
    startPatch (processor, patch);
    const auto [seconds] = renderInTurn<1> (state, { &processor });
    state.counters["realtime_factor"] = realtimeFactor (state, seconds);
    state.counters["voices"] = (double) processor.engine.poly.numNotesPlaying();
}

void BM_Voice_SixteenVoices16Unison (benchmark::State& s) { runPatch (s, { 16, 1, false, sixteenNotes() }); }
void BM_Voice_SixteenVoices4x16UnisonThreeFilters (benchmark::State& s) { runPatch (s, { 16, 4, true, sixteenNotes() }); }
BENCHMARK (BM_Voice_SixteenVoices16Unison);
BENCHMARK (BM_Voice_SixteenVoices4x16UnisonThreeFilters);
} // namespace
