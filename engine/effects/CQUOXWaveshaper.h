#pragma once

#include "engine/dsp/CQUOXBiQuad.h"
#include "engine/effects/QUOXEffectParameters.h"

#include <array>
#include <atomic>

// Effect 13 of every effect bus, shown as "WAVESHAPER": per sample and channel a pre-gain, a low-cut
// and high-cut equaliser before or after the shaping, a drive gain, one of four curves
// ("HardClip", "Asym", "Sinus", "Tanh"), a dry/wet crossfade and an output gain. The bus runs it at
// four times its rate, so every rate here is the oversampled one. Each bus owns one instance and
// drives it only through the CQUOXEffect operations.
class CQUOXWaveshaper : public CQUOXEffect
{
public:
    static constexpr const char* kEffectName = "WAVESHAPER";

    explicit CQUOXWaveshaper (QUOXAudioProcessor* processor, int busNr);

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void init (CQUOXSettings* settings) override;
    void initCompatibilityParameters() override {}
    void initCompatibilityParameters5() override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void updateTiming() override {}
    void processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi, int numSamples) override;

    // The parameter tables, one per creation phase (rows in creation order).
    static const std::array<QUOXEffectParameterRow<CQUOXWaveshaper>, 0> kInitParameters;
    static const std::array<QUOXEffectParameterRow<CQUOXWaveshaper>, 9> kCompatibilityParameters5;

    // Raw values of the parameters, named by their bus-1 ids and bound when the parameters are
    // created; the signal path reads them lock-free.
    std::atomic<float>* m_bWaveshaperOnOff = nullptr;
    std::atomic<float>* m_fWaveshaperDryWet = nullptr;
    std::atomic<float>* m_uWaveshaperType = nullptr;
    std::atomic<float>* m_fWaveshaperPreGain = nullptr;
    std::atomic<float>* m_fWaveshaperLowcut = nullptr;
    std::atomic<float>* m_fWaveshaperHighcut = nullptr;
    std::atomic<float>* m_uWaveshaperPrePostEq = nullptr;
    std::atomic<float>* m_fWaveshaperDrive = nullptr;
    std::atomic<float>* m_fWaveshaperGain = nullptr;

    enum CurveType
    {
        kHardClip = 0,
        kAsym = 1,
        kSinus = 2,
        kTanh = 3
    };

    // The shaping step alone: curve `type` (brought into 0..3) applied to the driven sample m.
    static float shape (int type, float m) noexcept;

    // Audio-thread state, public for the tests that measure it: low cut (high-pass) and high cut
    // (low-pass), left and right.
    CQUOXBiQuad lowCutFilters[2];
    CQUOXBiQuad highCutFilters[2];

private:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    // The values of a block in which nothing moves: pre-gain, drive factor, wet share at the full
    // fade, output gain factor, and where the equaliser sits ("Pre", "Post" or, for any other
    // value, nowhere).
    struct SteadyValues
    {
        float preGain, driveFactor, wet, gain;
        bool eqBefore, eqAfter;
    };
    static constexpr int kPiece = 64;
    // A piece of at most kPiece samples of a steady block with the filters' limits left out: bit
    // for bit the sample-by-sample steps when no limit acts and the guard does not trip, and false
    // (samples and state left as they were) otherwise.
    bool runPieceUnlimited (int type, float* left, float* right, int count, const SteadyValues& values) noexcept;
    template <int Type>
    bool runPieceUnlimited (float* left, float* right, int count, const SteadyValues& values) noexcept;

    void setLowCut (float frequency) noexcept;
    void setHighCut (float frequency) noexcept;
    void clearFilters() noexcept;
    float equalise (int channel, float x) noexcept;

    Ramp dryWetRamp, driveRamp, highCutRamp, lowCutRamp, gainRamp, preGainRamp;
    // 10^(0.012 drive) for the drive it was last computed for.
    float driveForFactor = 0.0f;
    float driveFactor = 1.0f;

    JUCE_DECLARE_NON_COPYABLE (CQUOXWaveshaper)
};
