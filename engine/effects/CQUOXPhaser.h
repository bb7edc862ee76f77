#pragma once

#include "engine/effects/CQUOXEffectLFO.h"
#include "engine/effects/QUOXEffectParameters.h"

#include <array>
#include <atomic>

// Effect 2 of every effect bus, shown as "PHASER": each channel passes through four first-order
// all-pass stages whose common break frequency an LFO sweeps between the minimum frequency and the
// minimum plus the width; the chain output is fed back into the chain input and mixed with the
// dry signal. Each bus owns one instance and drives it only through the CQUOXEffect operations.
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
    void updateTiming() override;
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

    static constexpr int kNumStages = 4;
    // The stages get new coefficients on every 32nd sample.
    static constexpr int kCoefficientInterval = 32;

    // One first-order all-pass: out = c x + s; s = x - c out, with c = (n - 1) / (n + 1) and
    // n = tan (pi f / fs), so the phase passes -90 degrees at the break frequency f.
    struct AllPassStage
    {
        float c = 0.0f;
        float s = 0.0f;
    };

    // Audio-thread state, public for the tests that measure it.
    CQUOXEffectLFO phaserLFO;
    // Indexes 0..3 form the left chain, 4..7 the right chain.
    std::array<AllPassStage, 2 * kNumStages> stages {};
    float feedbackValues[2] { 0.0f, 0.0f };
    float breakFrequency = 0.0f;

private:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    // The values of a block in which nothing moves.
    struct Settled
    {
        float dryWet = 0.0f, gain = 0.0f, width = 0.0f, feedback = 0.0f, minFrequency = 0.0f;
    };

    void clearStages() noexcept;
    // All stages get the coefficient of the break frequency fmin + width x v.
    void setCoefficients (float fmin, float width, float v) noexcept;
    // True when no value moves in this block (no modulation, no ramp, fully on); values then
    // holds what every sample would take.
    bool beginSettledBlock (Settled& values) noexcept;
    // Runs the samples of a settled block; returns how many ran (fewer when the guard tripped).
    int runSettledBlock (float* left, float* right, int n, const Settled& values) noexcept;

    Ramp widthRamp, feedbackRamp, minFrequencyRamp, dryWetRamp, gainRamp;
    float reciprocalSampleRate = 1.0f / 44100.0f;
    // Runs 0..kCoefficientInterval - 1 across blocks (a free-running count would overflow in a
    // long session).
    int sampleCounter = 0;

    JUCE_DECLARE_NON_COPYABLE (CQUOXPhaser)
};
