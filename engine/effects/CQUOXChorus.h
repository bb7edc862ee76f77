#pragma once

#include "engine/dsp/CModDelayModule.h"
#include "engine/effects/QUOXEffectSignal.h"

#include <array>
#include <atomic>

// Effect 1 of every effect bus, shown as "CHORUS": three modulated delays (left, mid, right) with
// free or tempo-synced triangle LFOs. Each bus owns one instance and drives it only through the
// CQUOXEffect operations.
class CQUOXChorus : public CQUOXEffect
{
public:
    static constexpr const char* kEffectName = "CHORUS";

    explicit CQUOXChorus (QUOXAudioProcessor* processor, int busNr);

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void init (CQUOXSettings* settings) override;
    void initCompatibilityParameters() override {}
    void initCompatibilityParameters5() override {}
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void updateTiming() override;
    void processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi, int numSamples) override;

    // The parameter tables, one per creation phase (rows in creation order).
    static const std::array<QUOXEffectParameterRow<CQUOXChorus>, 7> kInitParameters;

    // Raw values of the parameters, named by their bus-1 ids and bound when the parameters are
    // created; the signal path reads them lock-free.
    std::atomic<float>* m_bChorusOnOff = nullptr;
    std::atomic<float>* m_fChorusDryWet = nullptr;
    std::atomic<float>* m_fChorusDepth = nullptr;
    std::atomic<float>* m_bChorusSynch = nullptr;
    std::atomic<float>* m_uChorusTimeBeats = nullptr;
    std::atomic<float>* m_fChorusRate_hz = nullptr;
    std::atomic<float>* m_fChorusGain = nullptr;

    CModDelayModule m_modDelayLeft, m_modDelayMid, m_modDelayRight;
    QUOXLinearSmoother m_rate, m_depth, m_dryWet, m_gainSmoother;
    float m_fGain = 0.0f;
    float m_fAppliedRate = 1.0f;
    float m_fAppliedDepth = 1.0f;
    float m_fDryWetFraction = 1.0f;

private:
    // Empties the lines (allocates: prepare only) and configures them for rate 1 and depth 1.
    void reset();
    // Points the three delays at a rate (Hz) and a depth (percent); phases and contents stay.
    // Without deriveLines the lines' derived figures wait for the delays' next sample, which
    // works them out anyway.
    void configureDelays (float rate, float depth, bool deriveLines = true) noexcept;
    // True when no value moves in this block (no modulation, no ramp, the delays configured for
    // the present rate and depth, fully on).
    bool beginSettledBlock (bool synced) noexcept;
    void runSettledBlock (float* left, float* right, int numSamples) noexcept;

    JUCE_DECLARE_NON_COPYABLE (CQUOXChorus)
};
