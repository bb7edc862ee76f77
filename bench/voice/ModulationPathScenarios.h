#pragma once

#include "bench/voice/VoiceScenarios.h"

#include <cmath>
#include <memory>
#include <vector>

// Single modulation routings on a chord of one-oscillator voices, LFO 2 at 0.5 Hz as the source,
// each with its plain patch (the same without the routing); shared by the benchmarks and the
// render comparisons.
namespace ModulationPathScenarios
{
struct Routing
{
    const char* name;
    const char* destination; // null: the host automates the transform value instead
    int unison = 1;
    const char* transform = nullptr; // the wave transform of OSC A, null for none
    bool positionTable = false;      // a table of 64 positions instead of the init table's one
    int voices = 8;
};

inline const Routing routings[] = {
    { "DetuneUnison1", "OscADetune" },
    { "DetuneUnison2", "OscADetune", 2 },
    { "DetuneUnison7", "OscADetune", 7 },
    { "PhaseUnison1", "OscAPhase" },
    { "VoiceGain", "VoiceGain" },
    { "PositionInitTable", "OscAWTPos" },
    { "Position64Positions", "OscAWTPos", 1, nullptr, true },
    { "Position64Positions16Voices", "OscAWTPos", 1, nullptr, true, 16 },
    { "TransformSmooth", "OscAWTFXVal", 1, "Smooth" },
    { "TransformBendPlus", "OscAWTFXVal", 1, "Bend+" },
    { "TransformFM", "OscAWTFXVal", 1, "FM" },
    { "TransformHardSync", "OscAWTFXVal", 1, "HardSync" },
    { "TransformPWM", "OscAWTFXVal", 1, "PWM" },
    { "HostAutomatedTransformBendPlus", nullptr, 1, "Bend+" },
};

// 64 positions whose harmonics go from a sine towards a saw, so that every position differs.
inline void loadPositionTable (QUOXAudioProcessor& p)
{
    auto& settings = p.engine.m_settingsObject;
    auto table = std::make_shared<CQUOXWaveTable> (&settings);
    std::vector<float> cycle ((size_t) CQUOXWaveTable::kCycleLength);
    for (int position = 0; position < 64; ++position)
    {
        table->addPosition();
        for (size_t k = 0; k < cycle.size(); ++k)
        {
            double x = 0.0;
            for (int h = 1; h <= position + 1; ++h)
                x += std::sin (juce::MathConstants<double>::twoPi * h * (double) k / (double) cycle.size()) / h;
            cycle[k] = (float) (0.5 * x);
        }
        table->setNaiveTable (position, cycle, true, settings.m_iWavetableFrequencyMode.load());
    }
    p.getOscillatorBank (0).setWaveTable (std::move (table));
}

// Sets the patch of a prepared processor, with or without the routing, and returns the notes to hold.
inline std::vector<int> setUp (QUOXAudioProcessor& p, const Routing& r, bool modulated)
{
    if (r.positionTable)
        loadPositionTable (p);
    p.setParameterText ("m_fLFOFreq_LFO2", "0.5", false);
    p.setParameterText ("m_iNumOscs_OscA", juce::String (r.unison), false);
    p.setParameterText ("m_fOscDetune_OscA", "20", false);
    if (r.transform != nullptr)
    {
        p.setParameterText ("m_uWTFX_OscA", r.transform, false);
        p.setParameterText ("m_fWTFXVal_OscA", "50", false);
    }
    if (r.positionTable)
        p.setParameterText ("m_fOscWTPos_OscA", "50", false);
    if (modulated && r.destination != nullptr)
        VoiceScenarios::route (p, 1, "LFO2", r.destination, "40");
    std::vector<int> notes;
    for (int i = 0; i < r.voices; ++i)
        notes.push_back (40 + (i * 31) % 40);
    return notes;
}

// The parameter the host automates before every block (null when the routing has none), and the
// normalised value it sends at a time in seconds: a 0.5 Hz sine around the middle of the range.
inline juce::RangedAudioParameter* automatedParameter (QUOXAudioProcessor& p, const Routing& r, bool modulated)
{
    return modulated && r.destination == nullptr ? p.parameterState.getParameter ("m_fWTFXVal_OscA") : nullptr;
}

inline float automationValue (double seconds)
{
    return (float) (0.5 + 0.4 * std::sin (juce::MathConstants<double>::twoPi * 0.5 * seconds));
}
} // namespace ModulationPathScenarios
