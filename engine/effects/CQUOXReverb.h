#pragma once

#include "engine/dsp/CCombFilter.h"
#include "engine/dsp/CDelay.h"
#include "engine/dsp/CDelayAPF.h"
#include "engine/dsp/CQUOXBiQuad.h"
#include "engine/effects/PlateReverbCore.h"
#include "engine/effects/FXModulatedValue.h"
#include "engine/effects/QUOXEffectParameters.h"
#include "engine/modulation/ModMatrixPosition.h"

#include <array>
#include <atomic>
#include <vector>

// Effect 12 of every effect bus, shown as "REVERB": a room network and a stereo plate network
// behind a low cut and a high cut. Each bus owns one instance and drives it only through the
// CQUOXEffect operations.
class CQUOXReverb : public CQUOXEffect
{
public:
    static constexpr const char* kEffectName = "REVERB";

    explicit CQUOXReverb (QUOXAudioProcessor* processor, int busNr);

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void init (CQUOXSettings* settings) override;
    void initCompatibilityParameters() override;
    void initCompatibilityParameters5() override {}
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void updateTiming() override {}
    void processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi, int numSamples) override;

    // The parameter tables, one per creation phase (rows in creation order).
    static const std::array<QUOXEffectParameterRow<CQUOXReverb>, 9> kInitParameters;
    static const std::array<QUOXEffectParameterRow<CQUOXReverb>, 1> kCompatibilityParameters;

    // Raw values of the parameters, named by their bus-1 ids and bound when the parameters are
    // created; the signal path reads them lock-free.
    std::atomic<float>* m_bReverbOnOff = nullptr;
    std::atomic<float>* m_fReverbDryWet = nullptr;
    std::atomic<float>* m_uReverbMode = nullptr;
    std::atomic<float>* m_fReverbLowcut = nullptr;
    std::atomic<float>* m_fReverbPredelay = nullptr;
    std::atomic<float>* m_fReverbSize = nullptr;
    std::atomic<float>* m_fReverbDamping = nullptr;
    std::atomic<float>* m_fReverbFeedback = nullptr;
    std::atomic<float>* m_fReverbGain = nullptr;
    std::atomic<float>* m_fReverbHighcut = nullptr;

    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    Ramp m_gainRamp, m_dryWetRamp, m_feedbackRamp, m_sizeRamp, m_predelayRamp, m_lowcutRamp, m_highcutRamp, m_dampingRamp;
    float m_fAppliedSize = 0.0f;
    float m_fAppliedReverbTime = 0.0f;
    float m_fAppliedDamping = 0.0f;
    float m_fAppliedPredelay = 0.0f;

    // Room network.
    CDelay m_roomPredelay;
    float m_fRoomInputLowpassCoefficient = 0.5f;
    float m_fRoomInputLowpassState = 0.0f;
    CDelayAPF m_roomDiffusers[2];
    CCombFilter m_roomCombs[8];
    float m_fRoomCombCoefficients[8] {};
    float m_fRoomDampingCoefficient = 0.0f;
    float m_fRoomDampingState[2] {};
    CDelayAPF m_roomOutputAllPasses[2];

    CQUOXBiQuad m_roomLowcut, m_plateLowcutLeft, m_plateLowcutRight;
    CQUOXBiQuad m_roomHighcut, m_plateHighcutLeft, m_plateHighcutRight;

    PlateReverbCore m_plate;

private:
    // Ties each of m_values to its parameter and destination, once the parameters exist.
    void bindValues() noexcept;
    void sizeRoomLines();
    void resetStep() noexcept;
    void applyStep() noexcept;
    void setLowcut (float frequency) noexcept;
    void setHighcut (float frequency) noexcept;
    float roomInput (float left, float right) noexcept;
    void roomSample (float bandLimitedInput, float& wetL, float& wetR) noexcept;
    // The eight continuous values in the order they are read per sample: gain, dry/wet, low cut,
    // high cut, feedback, size, predelay, damping.
    FXModulatedValue m_values[8];
    // The band-limited input of one block, when the cuts run ahead (sized by prepare).
    std::vector<float> m_filtered[2];

    JUCE_DECLARE_NON_COPYABLE (CQUOXReverb)
};
