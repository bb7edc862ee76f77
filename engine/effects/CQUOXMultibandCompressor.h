#pragma once

#include "engine/effects/QUOXEffectParameters.h"

#include <array>
#include <atomic>

// Effect 9 of every effect bus, shown as "COMPRESSOR": a three-band compressor behind fourth-order
// Linkwitz-Riley crossovers. Each bus owns one instance and drives it only through the CQUOXEffect
// operations.
class CQUOXMultibandCompressor : public CQUOXEffect
{
public:
    static constexpr const char* kEffectName = "COMPRESSOR";

    explicit CQUOXMultibandCompressor (QUOXAudioProcessor* processor, int busNr);

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void init (CQUOXSettings* settings) override;
    void initCompatibilityParameters() override {}
    void initCompatibilityParameters5() override {}
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void updateTiming() override {}
    void processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi, int numSamples) override;

    // The parameter tables, one per creation phase (rows in creation order).
    static const std::array<QUOXEffectParameterRow<CQUOXMultibandCompressor>, 18> kInitParameters;

    // Raw values of the parameters, named by their bus-1 ids and bound when the parameters are
    // created; the signal path reads them lock-free.
    std::atomic<float>* m_bMultibandCompressorOffOn = nullptr;
    std::atomic<float>* m_fMultibandCompressorFcLow = nullptr;
    std::atomic<float>* m_fMultibandCompressorFcHigh = nullptr;
    std::atomic<float>* m_fMultibandCompressorThresholdLB = nullptr;
    std::atomic<float>* m_fMultibandCompressorRatioLB = nullptr;
    std::atomic<float>* m_fMultibandCompressorAttackLB = nullptr;
    std::atomic<float>* m_fMultibandCompressorReleaseLB = nullptr;
    std::atomic<float>* m_fMultibandCompressorGainLB = nullptr;
    std::atomic<float>* m_fMultibandCompressorThresholdMB = nullptr;
    std::atomic<float>* m_fMultibandCompressorRatioMB = nullptr;
    std::atomic<float>* m_fMultibandCompressorAttackMB = nullptr;
    std::atomic<float>* m_fMultibandCompressorReleaseMB = nullptr;
    std::atomic<float>* m_fMultibandCompressorGainMB = nullptr;
    std::atomic<float>* m_fMultibandCompressorThresholdHB = nullptr;
    std::atomic<float>* m_fMultibandCompressorRatioHB = nullptr;
    std::atomic<float>* m_fMultibandCompressorAttackHB = nullptr;
    std::atomic<float>* m_fMultibandCompressorReleaseHB = nullptr;
    std::atomic<float>* m_fMultibandCompressorGainHB = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE (CQUOXMultibandCompressor)
};
