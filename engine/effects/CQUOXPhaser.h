#pragma once

#include "engine/effects/QUOXEffectParameters.h"

#include <array>
#include <atomic>

// Effect 2 of every effect bus, shown as "PHASER": four first-order all-pass stages per channel,
// swept by an LFO, with feedback. Each bus owns one instance and drives it only through the
// CQUOXEffect operations.
class CQUOXPhaser : public CQUOXEffect
{
public:
    static constexpr const char* kEffectName = "PHASER";

    explicit CQUOXPhaser (QUOXAudioProcessor* processor, int busNr);

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void init (CQUOXSettings* settings) override;
    void initCompatibilityParameters() override {}
    void initCompatibilityParameters5() override {}
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void updateTiming() override {}
    void processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi, int numSamples) override;

    // The parameter tables, one per creation phase (rows in creation order).
    static const std::array<QUOXEffectParameterRow<CQUOXPhaser>, 10> kInitParameters;

    // Raw values of the parameters, named by their bus-1 ids and bound when the parameters are
    // created; the signal path reads them lock-free.
    std::atomic<float>* m_bPhaserOnOff = nullptr;
    std::atomic<float>* m_fPhaserDryWet = nullptr;
    std::atomic<float>* m_fPhaserWidth = nullptr;
    std::atomic<float>* m_fPhaserFeedback = nullptr;
    std::atomic<float>* m_fPhaserMinFrequency = nullptr;
    std::atomic<float>* m_uPhaserLFOWave = nullptr;
    std::atomic<float>* m_bPhaserSynch = nullptr;
    std::atomic<float>* m_uPhaserTimeBeats = nullptr;
    std::atomic<float>* m_fPhaserLFOFreq = nullptr;
    std::atomic<float>* m_fPhaserGain = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE (CQUOXPhaser)
};
