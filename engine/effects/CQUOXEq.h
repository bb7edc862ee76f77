#pragma once

#include "engine/dsp/CQUOXBiQuad.h"
#include "engine/effects/QUOXEffectSignal.h"

#include <array>
#include <atomic>

// Effect 0 of every effect bus, shown as "EQUALIZER": a fixed eight-band stereo equaliser (low
// shelf, six peaking bands, high shelf) with an output gain. Each bus owns one instance and drives
// it only through the CQUOXEffect operations.
class CQUOXEq : public CQUOXEffect
{
public:
    static constexpr const char* kEffectName = "EQUALIZER";

    explicit CQUOXEq (QUOXAudioProcessor* processor, int busNr);

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void init (CQUOXSettings* settings) override;
    void initCompatibilityParameters() override {}
    void initCompatibilityParameters5() override {}
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void updateTiming() override {}
    void processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi, int numSamples) override;

    // The parameter tables, one per creation phase (rows in creation order).
    static const std::array<QUOXEffectParameterRow<CQUOXEq>, 10> kInitParameters;

    // Raw values of the parameters, named by their bus-1 ids and bound when the parameters are
    // created; the signal path reads them lock-free.
    std::atomic<float>* m_bEQOnOff = nullptr;
    std::atomic<float>* m_fEQ1 = nullptr;
    std::atomic<float>* m_fEQ2 = nullptr;
    std::atomic<float>* m_fEQ3 = nullptr;
    std::atomic<float>* m_fEQ4 = nullptr;
    std::atomic<float>* m_fEQ5 = nullptr;
    std::atomic<float>* m_fEQ6 = nullptr;
    std::atomic<float>* m_fEQ7 = nullptr;
    std::atomic<float>* m_fEQ8 = nullptr;
    std::atomic<float>* m_fEQGain = nullptr;

    static constexpr int kNumBands = 8;
    static constexpr double kBandQ = 0.7071067690849304; // 1/sqrt (2) in single precision

    QUOXLinearSmoother m_outputGain;
    // Bands 1 to 8; the right channel runs a copy of the left coefficients.
    std::array<CQUOXBiQuad, kNumBands> m_bandL;
    std::array<CQUOXBiQuad, kNumBands> m_bandR;
    // The gain each band was designed for; a band at exactly 0 dB is skipped.
    std::array<float, kNumBands> m_bandGainDB {};

private:
    // Audio thread (and prepare): redesigns the bands whose gain parameter is marked as changed.
    void applyParameterChanges (uint64_t marks);
    void designBand (int band);
    std::atomic<float>* bandParameter (int band) const;

    float m_lastGain = 1.0f;

    JUCE_DECLARE_NON_COPYABLE (CQUOXEq)
};
