#pragma once

#include "engine/effects/FormantVowelSections.h"
#include "engine/effects/QUOXEffectParameters.h"

#include <array>
#include <atomic>

// Effect 8 of every effect bus, shown as "FORMANT FILTER": each channel passes through two ten-pole
// vowel filters, one for the first and one for the second vowel ("A", "E", "I", "O", "U"); the
// vowel mix crossfades between them, the dry/wet amount mixes the result with the input (at most
// 0.8 wet) and the output gain follows. Each bus owns one instance and drives it only through the
// CQUOXEffect operations.
class CQUOXFormantFilter : public CQUOXEffect
{
public:
    static constexpr const char* kEffectName = "FORMANT FILTER";

    explicit CQUOXFormantFilter (QUOXAudioProcessor* processor, int busNr);

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void init (CQUOXSettings* settings) override;
    void initCompatibilityParameters() override {}
    void initCompatibilityParameters5() override {}
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void updateTiming() override {}
    void processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi, int numSamples) override;

    // The parameter tables, one per creation phase (rows in creation order).
    static const std::array<QUOXEffectParameterRow<CQUOXFormantFilter>, 6> kInitParameters;

    // Raw values of the parameters, named by their bus-1 ids and bound when the parameters are
    // created; the signal path reads them lock-free.
    std::atomic<float>* m_bFormantOnOff = nullptr;
    std::atomic<float>* m_fFormantDryWet = nullptr;
    std::atomic<float>* m_fFormantVowelOne = nullptr;
    std::atomic<float>* m_fFormantVowelTwo = nullptr;
    std::atomic<float>* m_fFormantVowelMix = nullptr;
    std::atomic<float>* m_fFormantGain = nullptr;

    // The four filters' memories: first vowel left, first vowel right, second vowel left, second
    // vowel right; two per resonator. Public for the tests that measure them.
    double filterMemories[4][FormantVowelSections::kNumSections][2] {};

private:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    void clearMemories() noexcept;

    FormantVowelSections vowelSections;
    Ramp vowelMixRamp, dryWetRamp, gainRamp;

    JUCE_DECLARE_NON_COPYABLE (CQUOXFormantFilter)
};
