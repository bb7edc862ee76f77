#pragma once

#include "engine/effects/QUOXEffectParameters.h"

#include <array>
#include <atomic>
#include <vector>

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

    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    enum Band
    {
        kLowBand = 0,
        kMidBand = 1,
        kHighBand = 2
    };

    // Ramps per band (low, mid, high) and for the two crossovers.
    Ramp m_thresholdRamps[3], m_ratioRamps[3], m_gainRamps[3];
    Ramp m_lowCrossoverRamp, m_highCrossoverRamp;

    // One second-order section in transposed direct form II with the framework's normalised
    // coefficients (b0, b1, b2, a1, a2). The audio thread alone sets and runs the sections, so they
    // need no lock of their own; the crossover runs them four at a time in vector lanes, both
    // channels in one pass, where their recurrences overlap.
    struct Section
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float s1 = 0.0f, s2 = 0.0f;

        void setCoefficients (const juce::IIRCoefficients& c) noexcept
        {
            b0 = c.coefficients[0];
            b1 = c.coefficients[1];
            b2 = c.coefficients[2];
            a1 = c.coefficients[3];
            a2 = c.coefficients[4];
        }
        // After each run over a block: no denormal tails in the state.
        void flushState() noexcept
        {
            if (! (s1 < -1.0e-8f || s1 > 1.0e-8f)) s1 = 0.0f;
            if (! (s2 < -1.0e-8f || s2 > 1.0e-8f)) s2 = 0.0f;
        }
        void reset() noexcept { s1 = s2 = 0.0f; }
    };

    // Fourth-order Linkwitz-Riley crossovers from second-order Butterworth sections: per group, the
    // left channel's two stages, then the right channel's.
    Section m_lowCrossoverLowPass[4], m_lowCrossoverHighPass[4];
    Section m_highCrossoverLowPass[4], m_highCrossoverHighPass[4];

    // Scratch, sized by prepare: the three stereo band signals and each band's per-sample gain.
    juce::AudioBuffer<float> m_bandBuffers[3];
    std::vector<float> m_gains[3];
    // Each band's threshold (dB), ratio and make-up gain (dB) of every sample of the piece.
    enum ValueRow
    {
        kThresholdRow = 0,
        kRatioRow = 1,
        kMakeUpRow = 2,
        kNumValueRows = 3
    };
    std::vector<float> m_bandValues[3][kNumValueRows];
    // Smoothed gain reduction (dB) of the previous sample, per band.
    float m_fDetectorState[3] {};
    int m_iNumChannels = 2;

    // The three bands' compressors on their filtered signals: each band's gain of every sample.
    void compressBands (int numSamples) noexcept;

private:
    void takeParameterChanges() noexcept;
    void bandValues (int band, int numSamples) noexcept;
    void updateCrossover (Ramp& ramp, Section (&lowPass)[4], Section (&highPass)[4]) noexcept;
    void splitBands (const float* left, const float* right, int numSamples) noexcept;
    void updateLowCrossover() noexcept;
    void updateHighCrossover() noexcept;
    void processPiece (float* left, float* right, int numSamples) noexcept;
    void resetState() noexcept;

    JUCE_DECLARE_NON_COPYABLE (CQUOXMultibandCompressor)
};
