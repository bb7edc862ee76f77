#pragma once

#include "engine/dsp/CQUOXBiQuad.h"
#include "engine/dsp/QUOXSimd.h"
#include "engine/effects/QUOXEffectSignal.h"

#include <array>
#include <atomic>

// Effect 5 of every effect bus, shown as "DISTORTION": an exponential waveshaper between a
// bass-cutting pre-emphasis and a treble-cutting de-emphasis shelf; runs four times oversampled.
// Each bus owns one instance and drives it only through the CQUOXEffect operations.
class CQUOXDistortion : public CQUOXEffect
{
public:
    static constexpr const char* kEffectName = "DISTORTION";

    explicit CQUOXDistortion (QUOXAudioProcessor* processor, int busNr);

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void init (CQUOXSettings* settings) override;
    void initCompatibilityParameters() override {}
    void initCompatibilityParameters5() override {}
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void updateTiming() override {}
    void processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi, int numSamples) override;

    // The parameter tables, one per creation phase (rows in creation order).
    static const std::array<QUOXEffectParameterRow<CQUOXDistortion>, 7> kInitParameters;

    // Raw values of the parameters, named by their bus-1 ids and bound when the parameters are
    // created; the signal path reads them lock-free.
    std::atomic<float>* m_bDistortionOnOff = nullptr;
    std::atomic<float>* m_fDistDryWet = nullptr;
    std::atomic<float>* m_fDistPreGain = nullptr;
    std::atomic<float>* m_fDistLowcut = nullptr;
    std::atomic<float>* m_fDistDrive = nullptr;
    std::atomic<float>* m_fDistFuzz = nullptr;
    std::atomic<float>* m_fDistGain = nullptr;

    CQUOXBiQuad m_preShelfL, m_preShelfR;   // -20 dB low shelf at 800 Hz before the shaper
    CQUOXBiQuad m_postShelfL, m_postShelfR; // -20 dB high shelf at 2 kHz after it
    CQUOXBiQuad m_lowcutL, m_lowcutR;       // Butterworth high-pass at the low-cut frequency

    QUOXLinearSmoother m_dryWet, m_drive, m_fuzz, m_lowcut, m_outputGain, m_preGain;

    // The shaper alone: the driven sample d in, the shaped sample out (-1..1).
    static float shape (float driven, float fuzz) noexcept;
    // The same for the two channels at once (lanes 0 and 1 of the result), with an exponential
    // within a unit in the last place of shape's.
    static QUOXSimd shapePair (float drivenL, float drivenR, float fuzz) noexcept;
    static QUOXSimd shapeFour (QUOXSimd driven, float fuzz) noexcept;

private:
    // The values of a block in which nothing moves: pre-gain, drive factor 1 + 0.1 drive, fuzz,
    // mix factor at the full fade, output gain factor.
    struct SteadyValues
    {
        float preGain, drive, fuzz, mix, gain;
    };
    static constexpr int kPiece = 64;
    // A piece of at most kPiece samples of a steady block. The unlimited run is bit for bit the
    // limited one when no section limit acts and the guard does not trip, and returns false
    // (leaving samples and state as they were) otherwise. The limited run returns the number of
    // samples done, up to and with the one that tripped the guard.
    bool runPieceUnlimited (float* left, float* right, int count, const SteadyValues& values) noexcept;
    int runPieceLimited (float* left, float* right, int count, const SteadyValues& values, bool& tripped) noexcept;

    void designFilters();
    void designLowcut (float frequency);
    void clearFilters() noexcept;

    JUCE_DECLARE_NON_COPYABLE (CQUOXDistortion)
};
