#pragma once

#include "engine/dsp/CQUOXDelay.h"
#include "engine/effects/QUOXEffectSignal.h"

#include <array>
#include <atomic>

// Effect 7 of every effect bus, shown as "COMB FILTER": a stereo feedback comb filter tuned to a
// frequency; runs four times oversampled. Each bus owns one instance and drives it only through
// the CQUOXEffect operations.
class CQUOXCombFilterEffect : public CQUOXEffect
{
public:
    static constexpr const char* kEffectName = "COMB FILTER";

    explicit CQUOXCombFilterEffect (QUOXAudioProcessor* processor, int busNr);

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void init (CQUOXSettings* settings) override;
    void initCompatibilityParameters() override {}
    void initCompatibilityParameters5() override {}
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void updateTiming() override {}
    void processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi, int numSamples) override;

    // The parameter tables, one per creation phase (rows in creation order).
    static const std::array<QUOXEffectParameterRow<CQUOXCombFilterEffect>, 6> kInitParameters;

    // Raw values of the parameters, named by their bus-1 ids and bound when the parameters are
    // created; the signal path reads them lock-free.
    std::atomic<float>* m_bCombOnOff = nullptr;
    std::atomic<float>* m_fCombDryWet = nullptr;
    std::atomic<float>* m_fCombFrequOffset = nullptr;
    std::atomic<float>* m_fCombDrive = nullptr;
    std::atomic<float>* m_fCombLevel = nullptr;
    std::atomic<float>* m_fCombGain = nullptr;

    // The longest comb period: frequencies below 50 Hz play as 50 Hz.
    static constexpr float kLowestFrequencyHz = 50.0f;

    QUOXLinearSmoother m_frequency, m_dryWet, m_gain, m_drive, m_level;
    CQUOXDelay m_delayLeft;
    CQUOXDelay m_delayRight;

    // Feedback factor of a level of 0..100: 1000^(level / 101 - 1).
    static float feedbackForLevel (float level) noexcept;

private:
    void resetLines() noexcept;

    JUCE_DECLARE_NON_COPYABLE (CQUOXCombFilterEffect)
};
