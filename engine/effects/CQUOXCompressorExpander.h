#pragma once

#include "engine/effects/QUOXEffectSignal.h"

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

    // Per channel (left, right): detector, gain computer and smoothing state.
    float m_fReductionDb[2] {};
    float m_fSmoothedReductionDb[2] {};
    float m_fLevelDb[2] {};
    float m_fComputedLevelDb[2] {};
    float m_fGain[2] {};
    float m_fDetectorPower[2] {};
    float m_fPreviousReductionDb[2] {};
    float m_fSampleTime = 1.0f / 41000.0f;
    float m_fInverseE = 0.36787945f;
    // Gate detector smoothing per sample, made for the running rate (see prepareToPlay).
    float m_fGateDetectorCoefficient = 0.9999f;

    QUOXLinearSmoother m_dryWet, m_threshold, m_makeupGain, m_ratio;

    // One-pole coefficient of a time in milliseconds at the running rate: e^(-1 / (t fs)).
    float timeCoefficient (float milliseconds) const noexcept;

private:
    void resetDetectors() noexcept;

    JUCE_DECLARE_NON_COPYABLE (CQUOXCompressorExpander)
};
