#pragma once

#include "processor/QUOXAudioProcessor.h"

#include <cmath>
#include <vector>

// The benchmark scenarios, shared by the benchmarks and the audio-thread allocation test.
namespace VoiceScenarios
{
enum class Scenario
{
    initOneNote,      // S1: init patch, one held note
    eightVoices,      // S2: 8 voices, oscillator A with 7 unison, filter 1, bus 1 delay and reverb
    sixteenFullVoices, // S3: 16 voices, four banks with 24 unison each, three filters
    silence,          // S4: no notes, after the silence skip has begun
    pitchVibrato,     // S5: 8 voices of one oscillator each, their pitch moved by an LFO (updated every sample)
    oneOscillatorChord,   // S5 without its modulation
    perVoiceVibrato,      // S5 with LFO 1 running per voice
    centsVibrato,         // the chord of S5 with LFO 1 on OSC A cents instead of the pitch
    typicalPatch,         // 8 voices, OSC A with 7 unison, detune 5, into filter 1 at 2 kHz, delay and reverb
    typicalPositionLFO,   // the typical patch with LFO 1 on OSC A's wavetable position
    typicalEnvelopeAndPosition, // the typical patch with MSEG 2 on filter 1's cutoff and LFO 1 on the position
    pad,                  // 16 voices, OSC A with 4 unison, filter 1, delay and reverb
    padFourRoutings,      // the pad with vibrato, position, cutoff and pan routings
    glideVibrato,         // S5's vibrato on one mono voice that glides from its first note to its second
    envelopeCents,        // the chord of S5 with MSEG 2 (curved) and the mod wheel on OSC A cents
    perVoiceLFOOnLFORate, // per-voice vibrato from LFO 2, whose rate a per-voice LFO 1 moves
    sixteenSoundingVoices, // S3 with a table that sounds in banks B to D as well (S3 leaves theirs silent)
    envelopeDetune,        // the chord of S5 with 7 unison, MSEG 2 on OSC A detune: it rises, then holds
    perVoiceDetune         // the chord of S5 with 2 unison, a per-voice LFO 1 on OSC A detune
};

// A modulated scenario and the same patch without its modulation: their cost ratio is tracked.
struct ModulationPair
{
    Scenario modulated, plain;
    const char* name;
};

inline constexpr ModulationPair modulationPairs[] = {
    { Scenario::pitchVibrato, Scenario::oneOscillatorChord, "VibratoOneOscillatorChord" },
    { Scenario::perVoiceVibrato, Scenario::oneOscillatorChord, "PerVoiceLFOVibrato" },
    { Scenario::centsVibrato, Scenario::oneOscillatorChord, "LFOOnCents" },
    { Scenario::typicalPositionLFO, Scenario::typicalPatch, "LFOOnPosition" },
    { Scenario::typicalEnvelopeAndPosition, Scenario::typicalPatch, "EnvelopeCutoffAndLFOPosition" },
    { Scenario::padFourRoutings, Scenario::pad, "PadFourRoutings" },
};

// Routes `source` to `destination` in matrix slot `slot` (1..16) by `amount` percent.
inline void route (QUOXAudioProcessor& p, int slot, const char* source, const char* destination, const char* amount)
{
    const juce::String n (slot);
    p.setParameterText ("m_uModMatSrce" + n, source, false);
    p.setParameterText ("m_uModMatDest" + n, destination, false);
    p.setParameterText ("m_fModMatVal" + n, amount, false);
}

inline std::vector<int> eightNotes() { return { 48, 52, 55, 59, 60, 64, 67, 71 }; }

// OSC A with `unison` slots at `detune` into filter 1 (low-pass at `cutoff`) and bus 1's delay and reverb.
inline void filteredUnisonPatch (QUOXAudioProcessor& p, const char* unison, const char* detune, const char* cutoff)
{
    p.setParameterText ("m_iNumOscs_OscA", unison, false);
    p.setParameterText ("m_fOscDetune_OscA", detune, false);
    p.setParameterText ("m_uOscRouting1_OscA", "Filter1", false);
    p.setParameterText ("m_bOnOff_Filter1", "On", false);
    p.setParameterText ("m_fFilterCutoff_Filter1", cutoff, false);
    p.setParameterText ("m_uFilterRouting_Filter1", "FXBus1", false);
    p.setParameterText ("m_bDelayOnOff", "On", true);
    p.setParameterText ("m_bReverbOnOff", "On", true);
}

// Sets the patch and returns the notes to hold.
inline std::vector<int> setUp (QUOXAudioProcessor& p, Scenario s)
{
    switch (s)
    {
        case Scenario::initOneNote:
            return { 60 };
        case Scenario::eightVoices:
            p.setParameterText ("m_iNumOscs_OscA", "7", false);
            p.setParameterText ("m_fOscDetune_OscA", "20", false);
            p.setParameterText ("m_uOscRouting1_OscA", "Filter1", false);
            p.setParameterText ("m_bOnOff_Filter1", "On", false);
            p.setParameterText ("m_uFilterRouting_Filter1", "FXBus1", false);
            p.setParameterText ("m_bDelayOnOff", "On", true);
            p.setParameterText ("m_bReverbOnOff", "On", true);
            return { 48, 52, 55, 59, 60, 64, 67, 71 };
        case Scenario::sixteenFullVoices:
        {
            for (const char* bank : { "OscA", "OscB", "OscC", "OscD" })
            {
                p.setParameterText (juce::String ("m_bOscOnOff_") + bank, "On", false);
                p.setParameterText (juce::String ("m_iNumOscs_") + bank, "24", false);
                p.setParameterText (juce::String ("m_fOscDetune_") + bank, "30", false);
                p.setParameterText (juce::String ("m_uOscRouting1_") + bank, "Filter1", false);
            }
            for (const char* f : { "Filter1", "Filter2", "Filter3" })
                p.setParameterText (juce::String ("m_bOnOff_") + f, "On", false);
            p.setParameterText ("m_uFilterRouting_Filter1", "Filter2", false);
            p.setParameterText ("m_uFilterRouting_Filter2", "Filter3", false);
            p.setParameterText ("m_uFilterRouting_Filter3", "Master", false);
            std::vector<int> notes;
            for (int i = 0; i < 16; ++i)
                notes.push_back (36 + 3 * i);
            return notes;
        }
        case Scenario::sixteenSoundingVoices:
        {
            const auto notes = setUp (p, Scenario::sixteenFullVoices);
            auto& settings = p.engine.m_settingsObject;
            std::vector<float> sine ((size_t) CQUOXWaveTable::kCycleLength);
            for (size_t k = 0; k < sine.size(); ++k)
                sine[k] = (float) std::sin (juce::MathConstants<double>::twoPi * (double) k / (double) sine.size());
            for (int bank = 1; bank < 4; ++bank)
            {
                auto table = std::make_shared<CQUOXWaveTable> (&settings);
                table->addPosition();
                table->setNaiveTable (0, sine, true, settings.m_iWavetableFrequencyMode.load());
                p.getOscillatorBank (bank).setWaveTable (std::move (table));
            }
            return notes;
        }
        case Scenario::silence:
            return {};
        case Scenario::pitchVibrato:
            p.setParameterText ("m_fLFOFreq_LFO1", "5", false);
            p.setParameterText ("m_uModMatSrce1", "LFO1", false);
            p.setParameterText ("m_uModMatDest1", "Pitch", false);
            p.setParameterText ("m_fModMatVal1", "10", false);
            return eightNotes();
        case Scenario::oneOscillatorChord:
            p.setParameterText ("m_fLFOFreq_LFO1", "5", false);
            return eightNotes();
        case Scenario::perVoiceVibrato:
            p.setParameterText ("m_bLFOPerVoice_LFO1", "On", false);
            p.setParameterText ("m_fLFOFreq_LFO1", "5", false);
            route (p, 1, "LFO1", "Pitch", "10");
            return eightNotes();
        case Scenario::perVoiceLFOOnLFORate:
            for (const char* lfo : { "LFO1", "LFO2" })
                p.setParameterText (juce::String ("m_bLFOPerVoice_") + lfo, "On", false);
            p.setParameterText ("m_fLFOFreq_LFO1", "3", false);
            p.setParameterText ("m_fLFOFreq_LFO2", "6", false);
            route (p, 1, "LFO2", "Pitch", "10");
            route (p, 2, "LFO1", "LFO2Frequency", "60");
            return eightNotes();
        case Scenario::centsVibrato:
            p.setParameterText ("m_fLFOFreq_LFO1", "5", false);
            route (p, 1, "LFO1", "OscACents", "25");
            return eightNotes();
        case Scenario::typicalPatch:
        case Scenario::typicalPositionLFO:
        case Scenario::typicalEnvelopeAndPosition:
            filteredUnisonPatch (p, "7", "5", "2000");
            p.setParameterText ("m_fLFOFreq_LFO1", "0.5", false);
            if (s != Scenario::typicalPatch)
                route (p, 1, "LFO1", "OscAWTPos", "50");
            if (s == Scenario::typicalEnvelopeAndPosition)
                route (p, 2, "MSEG2Env", "Filter1Cutoff", "40");
            return eightNotes();
        case Scenario::glideVibrato:
            p.setParameterText ("m_fLFOFreq_LFO1", "5", false);
            p.setParameterText ("m_uPolyMode", "Mono", false);
            p.setParameterText ("m_fPortamento", "100", false);
            route (p, 1, "LFO1", "Pitch", "10");
            return { 48, 67 };
        case Scenario::envelopeCents:
            route (p, 1, "MSEG2Env", "OscACents", "30");
            p.setParameterText ("m_fModMatCurve1", "40", false);
            route (p, 2, "ModWheel", "OscACents", "-20");
            p.setParameterText ("m_uModMatPolarity2", "Unipolar", false);
            return eightNotes();
        case Scenario::envelopeDetune:
            p.setParameterText ("m_iNumOscs_OscA", "7", false);
            p.setParameterText ("m_fOscDetune_OscA", "10", false);
            route (p, 1, "MSEG2Env", "OscADetune", "50");
            return eightNotes();
        case Scenario::perVoiceDetune:
            p.setParameterText ("m_iNumOscs_OscA", "2", false);
            p.setParameterText ("m_fOscDetune_OscA", "30", false);
            p.setParameterText ("m_bLFOPerVoice_LFO1", "On", false);
            p.setParameterText ("m_fLFOFreq_LFO1", "4", false);
            route (p, 1, "LFO1", "OscADetune", "40");
            return eightNotes();
        case Scenario::pad:
        case Scenario::padFourRoutings:
        {
            filteredUnisonPatch (p, "4", "10", "3000");
            p.setParameterText ("m_fLFOFreq_LFO1", "5", false);
            p.setParameterText ("m_fLFOFreq_LFO2", "0.3", false);
            p.setParameterText ("m_fLFOFreq_LFO3", "0.7", false);
            if (s == Scenario::padFourRoutings)
            {
                route (p, 1, "LFO1", "Pitch", "5");
                route (p, 2, "LFO2", "OscAWTPos", "50");
                route (p, 3, "MSEG2Env", "Filter1Cutoff", "30");
                route (p, 4, "LFO3", "OscAPan", "40");
            }
            std::vector<int> notes;
            for (int i = 0; i < 16; ++i)
                notes.push_back (40 + 2 * i);
            return notes;
        }
    }
    return {};
}

// Starts the notes of a prepared processor, 32 samples apart, and renders the given number of
// blocks, so that a benchmark times the voices in their steady state and not their onset.
inline void playNotes (QUOXAudioProcessor& p, const std::vector<int>& notes, int block, int blocks = 8)
{
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (size_t i = 0; i < notes.size(); ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, notes[i], (juce::uint8) 100), (int) (i * 32) % block);
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
        midi.clear();
    }
}

// Prepares, starts the notes and renders until the scenario is in its steady state.
inline void start (QUOXAudioProcessor& p, Scenario s, int block, double rate = 48000.0)
{
    p.prepareToPlay (rate, block);
    const auto notes = setUp (p, s);
    playNotes (p, notes, block, s == Scenario::silence ? (int) (2.2 * rate / block) + 2 : 8);
}
} // namespace VoiceScenarios
