#pragma once

#include "engine/effects/QUOXEffectParameters.h"

#include <array>
#include <atomic>

// Effect 12 of every effect bus, shown as "REVERB": a room network and a stereo plate network
// behind a low cut and a high cut. Each bus owns one instance and drives it only through the
// CQUOXEffect operations.
class CQUOXReverb : public CQUOXEffect
{
public:
    static constexpr const char* kEffectName = "REVERB";

    explicit CQUOXReverb (QUOXAudioProcessor* processor, int busNr);

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void init (CQUOXSettings* settings) override;
    void initCompatibilityParameters() override;
    void initCompatibilityParameters5() override {}
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void updateTiming() override {}
    void processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi, int numSamples) override;

    // The parameter tables, one per creation phase (rows in creation order).
    static const std::array<QUOXEffectParameterRow<CQUOXReverb>, 9> kInitParameters;
    static const std::array<QUOXEffectParameterRow<CQUOXReverb>, 1> kCompatibilityParameters;

    // Raw values of the parameters, named by their bus-1 ids and bound when the parameters are
    // created; the signal path reads them lock-free.
    std::atomic<float>* m_bReverbOnOff = nullptr;
    std::atomic<float>* m_fReverbDryWet = nullptr;
    std::atomic<float>* m_uReverbMode = nullptr;
    std::atomic<float>* m_fReverbLowcut = nullptr;
    std::atomic<float>* m_fReverbPredelay = nullptr;
    std::atomic<float>* m_fReverbSize = nullptr;
    std::atomic<float>* m_fReverbDamping = nullptr;
    std::atomic<float>* m_fReverbFeedback = nullptr;
    std::atomic<float>* m_fReverbGain = nullptr;
    std::atomic<float>* m_fReverbHighcut = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE (CQUOXReverb)
};
