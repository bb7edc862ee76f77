#pragma once

#include "engine/effects/CQUOXEffectLFO.h"
#include "engine/effects/QUOXEffectParameters.h"

#include <array>
#include <atomic>

// Effect 3 of every effect bus, shown as "FLANGER": a stereo flanger. Each channel is written,
// together with its fed-back delayed signal, into a 40 ms delay memory and read back at a delay
// that a unipolar LFO sweeps between the delay time and the delay time plus the width; the delayed
// signal is added to the dry one by the dry/wet amount and the soft fade, then the output gain
// applies. Each bus owns one instance and drives it only through the CQUOXEffect operations.
class CQUOXFlanger : public CQUOXEffect
{
public:
    static constexpr const char* kEffectName = "FLANGER";

    explicit CQUOXFlanger (QUOXAudioProcessor* processor, int busNr);

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void init (CQUOXSettings* settings) override;
    void initCompatibilityParameters() override {}
    void initCompatibilityParameters5() override {}
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void updateTiming() override;
    void processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi, int numSamples) override;

    // The parameter tables, one per creation phase (rows in creation order).
    static const std::array<QUOXEffectParameterRow<CQUOXFlanger>, 10> kInitParameters;

    // Raw values of the parameters, named by their bus-1 ids and bound when the parameters are
    // created; the signal path reads them lock-free.
    std::atomic<float>* m_bFlangerOnOff = nullptr;
    std::atomic<float>* m_fFlangerDryWet = nullptr;
    std::atomic<float>* m_fFlangerDelay = nullptr;
    std::atomic<float>* m_fFlangerWidth = nullptr;
    std::atomic<float>* m_fFlangerFeedback = nullptr;
    std::atomic<float>* m_uFlangerLFOWave = nullptr;
    std::atomic<float>* m_bFlangerSynch = nullptr;
    std::atomic<float>* m_uFlangerTimeBeats = nullptr;
    std::atomic<float>* m_fFlangerLFOFreq = nullptr;
    std::atomic<float>* m_fFlangerGain = nullptr;

    // Audio-thread state, public for the tests that measure it.
    CQUOXEffectLFO flangerLFO;
    juce::AudioBuffer<float> delayLine;
    int delayLength = 1;
    int writePosition = 0;

private:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    // The values of a block in which nothing moves.
    struct Settled
    {
        float delay = 0.0f, width = 0.0f, feedback = 0.0f, dryWet = 0.0f, gain = 0.0f;
    };

    // True when no value moves in this block (no modulation, no ramp, fully on); values then
    // holds what every sample would take.
    bool beginSettledBlock (Settled& values) noexcept;
    // One sample of both channels in place at write position w, read at position pos, with
    // feedback F, the faded wet share and the gain factor.
    void step (float& left, float& right, float pos, float F, float wet, float g, int w) noexcept;

    Ramp delayRamp, widthRamp, feedbackRamp, dryWetRamp, gainRamp;

    JUCE_DECLARE_NON_COPYABLE (CQUOXFlanger)
};
