#pragma once

#include "engine/dsp/CQUOXBiQuad.h"
#include "engine/effects/QUOXEffectSignal.h"

#include <array>
#include <atomic>

// Effect 6 of every effect bus, shown as "BITCRUSH": a high-pass, a bit-depth quantiser and a
// jittered sample-and-hold; runs four times oversampled. Each bus owns one instance and drives it
// only through the CQUOXEffect operations.
class CQUOXBitcrush : public CQUOXEffect
{
public:
    static constexpr const char* kEffectName = "BITCRUSH";

    explicit CQUOXBitcrush (QUOXAudioProcessor* processor, int busNr);

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void init (CQUOXSettings* settings) override;
    void initCompatibilityParameters() override {}
    void initCompatibilityParameters5() override {}
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void updateTiming() override {}
    void processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi, int numSamples) override;

    // The parameter tables, one per creation phase (rows in creation order).
    static const std::array<QUOXEffectParameterRow<CQUOXBitcrush>, 7> kInitParameters;

    // Raw values of the parameters, named by their bus-1 ids and bound when the parameters are
    // created; the signal path reads them lock-free.
    std::atomic<float>* m_bBitcrushOnOff = nullptr;
    std::atomic<float>* m_fBitcrushDryWet = nullptr;
    std::atomic<float>* m_fBitcrushLowcut = nullptr;
    std::atomic<float>* m_fBitcrushBitdepth = nullptr;
    std::atomic<float>* m_fBitcrushBitrate = nullptr;
    std::atomic<float>* m_fBitcrushJitter = nullptr;
    std::atomic<float>* m_fBitcrushGain = nullptr;

    QUOXLinearSmoother m_dryWet, m_lowcut, m_bitDepth, m_jitter;
    juce::Random m_random;
    CQUOXBiQuad m_lowcutL, m_lowcutR;
    int32_t m_iHoldCounter = 0;
    int32_t m_iHoldLength = 0;
    float m_fHeldL = 0.0f;
    float m_fHeldR = 0.0f;

    // The quantiser alone: a high-passed sample to the nearest of the depth's levels.
    static float quantise (float x, float bitDepth) noexcept;
    // The same in two steps: the steps of a depth (worked out once while the depth holds), then a
    // sample quantised to them.
    static float quantiserSteps (float bitDepth) noexcept;
    static float quantiseToSteps (float x, float steps) noexcept;
    // quantiseToSteps on every lane, with 1 / steps given; steps must be finite and not 0.
    static QUOXSimd quantiseLanes (QUOXSimd x, QUOXSimd steps, QUOXSimd inverseSteps) noexcept;
    // Hold length in samples at the effect's rate for a bit rate of 0..100, before jitter.
    static int32_t holdLengthFor (int sampleRate, float bitRate) noexcept;

private:
    void seedJitter();
    // The loop of a steady block (values read once, the fade at its full length) from sample 0
    // until the guard trips or the block ends; returns the index after the last sample run.
    // Without holding, every sample passes (no hold running, no hold length, no jitter).
    template <bool holding>
    int runSteady (float* left, float* right, int n, float mix, float steps, float jitter,
                   int32_t holdLength, float gain, bool& tripped) noexcept;
    void designLowcut (float frequency);
    void resetHoldAndFilters() noexcept;

    JUCE_DECLARE_NON_COPYABLE (CQUOXBitcrush)
};
