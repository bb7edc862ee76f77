#pragma once

#include "engine/effects/QUOXEffectParameters.h"

#include <array>
#include <atomic>

// Effect 13 of every effect bus, shown as "WAVESHAPER": pre-gain, an optional equaliser before or
// after one of four shaping curves, and drive; runs four times oversampled. Each bus owns one
// instance and drives it only through the CQUOXEffect operations.
class CQUOXWaveshaper : public CQUOXEffect
{
public:
    static constexpr const char* kEffectName = "WAVESHAPER";

    explicit CQUOXWaveshaper (QUOXAudioProcessor* processor, int busNr);

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void init (CQUOXSettings* settings) override;
    void initCompatibilityParameters() override {}
    void initCompatibilityParameters5() override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void updateTiming() override {}
    void processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi, int numSamples) override;

    // The parameter tables, one per creation phase (rows in creation order).
    static const std::array<QUOXEffectParameterRow<CQUOXWaveshaper>, 0> kInitParameters;
    static const std::array<QUOXEffectParameterRow<CQUOXWaveshaper>, 9> kCompatibilityParameters5;

    // Raw values of the parameters, named by their bus-1 ids and bound when the parameters are
    // created; the signal path reads them lock-free.
    std::atomic<float>* m_bWaveshaperOnOff = nullptr;
    std::atomic<float>* m_fWaveshaperDryWet = nullptr;
    std::atomic<float>* m_uWaveshaperType = nullptr;
    std::atomic<float>* m_fWaveshaperPreGain = nullptr;
    std::atomic<float>* m_fWaveshaperLowcut = nullptr;
    std::atomic<float>* m_fWaveshaperHighcut = nullptr;
    std::atomic<float>* m_uWaveshaperPrePostEq = nullptr;
    std::atomic<float>* m_fWaveshaperDrive = nullptr;
    std::atomic<float>* m_fWaveshaperGain = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE (CQUOXWaveshaper)
};
