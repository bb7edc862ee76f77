// Whether the three voice filters of a patch cost less than its oscillators, read off one patch:
// the sixteen-voice scenario (four oscillator banks, three filters in series) rendered whole
// through the processor, next to the same patch with the filters switched off (the banks routed
// straight to the master) and with all but one oscillator switched off as well (the voices'
// skeleton: envelopes, modulation, mixing; a voice without any oscillator ends, so bank A keeps
// one). Per voice-sample (one voice, one stereo sample at 48 kHz):
//   osc_render_ns   = oscillators only - skeleton: what the sixteen voices' banks cost, short of
//                     the one oscillator the skeleton keeps (so it errs against the filters);
//   filter_render_ns = whole patch - oscillators only: what switching the three filters on costs
//                      (routing into the slots and the filter bank itself);
//   filters_per_osc = filter_render_ns / osc_render_ns: below 1 the filters cost less.
// The three renders take turns block by block, so a load swing on the machine touches all three.
// The argument is the unison count of every bank: 24 is the scenario as named, fewer moves the
// oscillators' cost down towards the filters'.
#include "bench/voice/VoiceScenarios.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

enum class Variant
{
    wholePatch,      // as the scenario: banks into filter 1, filters 1 to 3 in series to the master
    oscillatorsOnly, // filters off, banks routed to the master
    skeleton         // filters off, banks B to D off, bank A with one oscillator to the master
};

constexpr const char* kBanks[] = { "OscA", "OscB", "OscC", "OscD" };

// The scenario's patch with the given unison count and variant, its notes held and rendered into
// its steady state, as the voice benchmarks start it.
void startVariant (QUOXAudioProcessor& p, int unison, Variant variant)
{
    p.prepareToPlay (kRate, kBlock);
    const auto notes = VoiceScenarios::setUp (p, VoiceScenarios::Scenario::sixteenFullVoices);
    for (const char* bank : kBanks)
    {
        const bool bankA = juce::String (bank) == "OscA";
        p.setParameterText (juce::String ("m_iNumOscs_") + bank,
                            juce::String (variant == Variant::skeleton && bankA ? 1 : unison), false);
        if (variant != Variant::wholePatch)
            p.setParameterText (juce::String ("m_uOscRouting1_") + bank, "Master", false);
        if (variant == Variant::skeleton && ! bankA)
            p.setParameterText (juce::String ("m_bOscOnOff_") + bank, "Off", false);
    }
    if (variant != Variant::wholePatch)
        for (const char* f : { "Filter1", "Filter2", "Filter3" })
            p.setParameterText (juce::String ("m_bOnOff_") + f, "Off", false);

    VoiceScenarios::playNotes (p, notes, kBlock);
}

void BM_SamePatch_OscillatorsVsThreeFilters16Voices (benchmark::State& state)
{
    const int unison = (int) state.range (0);
    std::array<std::unique_ptr<QUOXAudioProcessor>, 3> processors;
    for (size_t k = 0; k < processors.size(); ++k)
    {
        processors[k] = std::make_unique<QUOXAudioProcessor>();
        startVariant (*processors[k], unison, (Variant) k);
    }
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    std::array<double, 3> seconds {};
    for (auto _ : state)
    {
        double whole = 0.0;
        for (size_t k = 0; k < processors.size(); ++k)
        {
            buffer.clear();
            const auto begin = std::chrono::steady_clock::now();
            processors[k]->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            const double t = std::chrono::duration<double> (std::chrono::steady_clock::now() - begin).count();
            seconds[k] += t;
            if (k == 0)
                whole = t;
        }
        state.SetIterationTime (whole); // the reported time is the whole patch's block
    }

    const double voiceSamples = (double) state.iterations() * 16.0 * kBlock;
    auto nsPerVoiceSample = [voiceSamples] (double s) { return s * 1.0e9 / voiceSamples; };
    const double osc = nsPerVoiceSample (seconds[1] - seconds[2]);
    const double filters = nsPerVoiceSample (seconds[0] - seconds[1]);
    state.counters["whole_patch_ns"] = nsPerVoiceSample (seconds[0]);
    state.counters["skeleton_ns"] = nsPerVoiceSample (seconds[2]);
    state.counters["osc_render_ns"] = osc;
    state.counters["filter_render_ns"] = filters;
    state.counters["filters_per_osc"] = osc > 0.0 ? filters / osc : 0.0;
    // All three must hold sixteen voices, or the figures compare different loads.
    state.counters["voices_whole"] = (double) processors[0]->engine.poly.numNotesPlaying();
    state.counters["voices_skeleton"] = (double) processors[2]->engine.poly.numNotesPlaying();
    state.SetLabel ("4 banks x " + std::to_string (unison) + " unison, 3 filters");
}
} // namespace

BENCHMARK (BM_SamePatch_OscillatorsVsThreeFilters16Voices)->Arg (24)->Arg (8)->Arg (4)->Arg (2)->UseManualTime()->Unit (benchmark::kMicrosecond);
