#pragma once

#include "processor/QUOXAudioProcessor.h"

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
    pitchVibrato      // S5: 8 voices of one oscillator each, their pitch moved by an LFO (updated every sample)
};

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
        case Scenario::silence:
            return {};
        case Scenario::pitchVibrato:
            p.setParameterText ("m_fLFOFreq_LFO1", "5", false);
            p.setParameterText ("m_uModMatSrce1", "LFO1", false);
            p.setParameterText ("m_uModMatDest1", "Pitch", false);
            p.setParameterText ("m_fModMatVal1", "10", false);
            return { 48, 52, 55, 59, 60, 64, 67, 71 };
    }
    return {};
}

// Prepares, starts the notes and renders until the scenario is in its steady state.
inline void start (QUOXAudioProcessor& p, Scenario s, int block, double rate = 48000.0)
{
    p.prepareToPlay (rate, block);
    const auto notes = setUp (p, s);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (size_t i = 0; i < notes.size(); ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, notes[i], (juce::uint8) 100), (int) (i * 32) % block);
    const int warmUp = s == Scenario::silence ? (int) (2.2 * rate / block) + 2 : 8;
    for (int b = 0; b < warmUp; ++b)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
        midi.clear();
    }
}
} // namespace VoiceScenarios
