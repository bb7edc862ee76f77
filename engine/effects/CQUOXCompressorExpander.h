#pragma once

#include "engine/effects/QUOXEffectParameters.h"

#include <array>
#include <atomic>

// Effect 10 of every effect bus, shown as "LIMITER / GATE": the limiter and noise gate: a
// feed-forward compressor above or a downward expander below a threshold, per channel. Each bus
// owns one instance and drives it only through the CQUOXEffect operations.
class CQUOXCompressorExpander : public CQUOXEffect
{
public:
    static constexpr const char* kEffectName = "LIMITER / GATE";

    explicit CQUOXCompressorExpander (QUOXAudioProcessor* processor, int busNr);

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void init (CQUOXSettings* settings) override;
    void initCompatibilityParameters() override {}
    void initCompatibilityParameters5() override {}
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void updateTiming() override {}
    void processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi, int numSamples) override;

    // The parameter tables, one per creation phase (rows in creation order).
    static const std::array<QUOXEffectParameterRow<CQUOXCompressorExpander>, 8> kInitParameters;

    // Raw values of the parameters, named by their bus-1 ids and bound when the parameters are
    // created; the signal path reads them lock-free.
    std::atomic<float>* m_bLimiterOffOn = nullptr;
    std::atomic<float>* m_fLimiterDryWet = nullptr;
    std::atomic<float>* m_uLimiterMode = nullptr;
    std::atomic<float>* m_fLimiterThreshold = nullptr;
    std::atomic<float>* m_fLimiterRatio = nullptr;
    std::atomic<float>* m_fLimiterAttack = nullptr;
    std::atomic<float>* m_fLimiterRelease = nullptr;
    std::atomic<float>* m_fLimiterMakeupGain = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE (CQUOXCompressorExpander)
};
