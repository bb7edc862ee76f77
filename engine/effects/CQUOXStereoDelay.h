#pragma once

#include "engine/effects/QUOXEffectParameters.h"

#include <array>
#include <atomic>

// Effect 11 of every effect bus, shown as "STEREO DELAY": a two-line echo with ping-pong, cross
// and straight routing, free or tempo-synced. Each bus owns one instance and drives it only
// through the CQUOXEffect operations.
class CQUOXStereoDelay : public CQUOXEffect
{
public:
    static constexpr const char* kEffectName = "STEREO DELAY";

    explicit CQUOXStereoDelay (QUOXAudioProcessor* processor, int busNr);

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void init (CQUOXSettings* settings) override;
    void initCompatibilityParameters() override;
    void initCompatibilityParameters5() override {}
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void updateTiming() override {}
    void processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi, int numSamples) override;

    // The parameter tables, one per creation phase (rows in creation order).
    static const std::array<QUOXEffectParameterRow<CQUOXStereoDelay>, 9> kInitParameters;
    static const std::array<QUOXEffectParameterRow<CQUOXStereoDelay>, 1> kCompatibilityParameters;

    // Raw values of the parameters, named by their bus-1 ids and bound when the parameters are
    // created; the signal path reads them lock-free.
    std::atomic<float>* m_bDelayOnOff = nullptr;
    std::atomic<float>* m_fDelayWet = nullptr;
    std::atomic<float>* m_uDelayMode = nullptr;
    std::atomic<float>* m_fDelayLowcut = nullptr;
    std::atomic<float>* m_fDelayFeedback = nullptr;
    std::atomic<float>* m_bDelaySynch = nullptr;
    std::atomic<float>* m_uDelayTimeBeats = nullptr;
    std::atomic<float>* m_fDelayTime = nullptr;
    std::atomic<float>* m_fDelayGain = nullptr;
    std::atomic<float>* m_fDelayHighcut = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE (CQUOXStereoDelay)
};
