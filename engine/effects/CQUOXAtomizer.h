#pragma once

#include "engine/dsp/CModDelayLFO.h"
#include "engine/effects/QUOXEffectSignal.h"
#include "engine/effects/STFT.h"

#include <array>
#include <atomic>

// Effect 4 of every effect bus, shown as "ATOMIZER": the spectral effect: Hann-windowed frames
// whose spectrum is band-limited by an LFO, tilted, dephased and flattened. Each bus owns one
// instance and drives it only through the CQUOXEffect operations.
class CQUOXAtomizer : public CQUOXEffect, public STFT
{
public:
    static constexpr const char* kEffectName = "ATOMIZER";

    explicit CQUOXAtomizer (QUOXAudioProcessor* processor, int busNr);

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void init (CQUOXSettings* settings) override;
    void initCompatibilityParameters() override {}
    void initCompatibilityParameters5() override {}
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void updateTiming() override;
    void processHalfSpectrum (float* real, float* imag) noexcept override;
    float maximumBinGain() const noexcept override;
    void processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi, int numSamples) override;

    // The parameter tables, one per creation phase (rows in creation order).
    static const std::array<QUOXEffectParameterRow<CQUOXAtomizer>, 12> kInitParameters;

    // Raw values of the parameters, named by their bus-1 ids and bound when the parameters are
    // created; the signal path reads them lock-free.
    std::atomic<float>* m_bAtomizerOnOff = nullptr;
    std::atomic<float>* m_fAtomizerDryWet = nullptr;
    std::atomic<float>* m_fAtomizerLowcut = nullptr;
    std::atomic<float>* m_fAtomizerHighcut = nullptr;
    std::atomic<float>* m_fAtomizerHarmonics = nullptr;
    std::atomic<float>* m_fAtomizerEmphasis = nullptr;
    std::atomic<float>* m_fAtomizerDephase = nullptr;
    std::atomic<float>* m_uAtomizerLFOWave = nullptr;
    std::atomic<float>* m_bAtomizerSynch = nullptr;
    std::atomic<float>* m_uAtomizerTimeBeats = nullptr;
    std::atomic<float>* m_fAtomizerLFOFreq = nullptr;
    std::atomic<float>* m_fAtomizerGain = nullptr;

    // Smoothed values of the current sample: percent (gain 0 to 200).
    float m_fHarmonics = 0.0f, m_fDephase = 0.0f, m_fLowcut = 0.0f, m_fHighcut = 0.0f, m_fEmphasis = 0.0f, m_fGain = 0.0f;
    float m_fLFOValue = 0.0f; // 0..1

    QUOXLinearSmoother m_lfoRate, m_dryWet, m_lowcut, m_highcut, m_harmonics, m_emphasis, m_dephase, m_gain;
    // The band-limit sweep. The effect LFO of the building blocks stands in for the oscillator core,
    // whose noise and sample-and-hold waves it does not make (they give a steady mid value).
    CModDelayLFO m_LFO;

private:
    void setUpLFO (int wave, float frequency) noexcept;
    // Empties both rings and restarts the frame positions, keeping the sizes.
    void clearFrames() noexcept;
    // The LFO's next sample where its value is needed (a frame is due, or the block ends and the
    // value is left standing); elsewhere only its phase moves, as the full step would move it.
    void stepLFO (bool valueNeeded) noexcept;
    // A block in which no value moves and the effect is fully on, run by the frame.
    void runSteadyBlock (float* left, float* right, int numSamples, float dryWet) noexcept;

    JUCE_DECLARE_NON_COPYABLE (CQUOXAtomizer)
};
