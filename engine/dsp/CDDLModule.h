#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

class CQUOXSettings;

// The delay line inside a modulated delay: buffer, positions, delay, feedback and wet level. The
// modulated delay reads and writes the buffer itself; this class sizes and clears it and derives
// the per-sample values from the percentages and the delay in ms.
//
// Its length always follows the engine's sample rate in CQUOXSettings, not the rate the owning
// effect runs at: eight seconds of it, or what the longest delay its owner asks for needs.
class CDDLModule
{
public:
    static constexpr int kInitialBufferLength = 16;
    static constexpr int kBufferSeconds = 8;
    // Used when no settings are bound yet or they hold no usable rate.
    static constexpr int kFallbackSampleRate = 44100;

    CDDLModule();
    virtual ~CDDLModule();

    // The longest delay the owner will ask of the line, in ms. The next reset sizes the line to
    // that at the engine's rate plus two samples (the interpolation's older neighbour and the
    // clamp's last sample); 0, the default, anything not finite or from eight seconds up keeps the
    // eight-second line. Set by the owner before prepare; it takes effect only at reset.
    void setMaximumDelay_ms (float maximumDelay_ms) noexcept;
    float getMaximumDelay_ms() const noexcept { return m_fMaximumDelay_ms; }

    // The buffer length reset gives at an engine rate.
    int bufferLengthForRate (int sampleRate) const noexcept;

    // Re-sizes the buffer to its length at the engine's rate (bufferLengthForRate) and clears it,
    // puts the write position at 0, forgets the last delayed sample and derives the rest
    // (updateDerivedValues). Allocates: owners call it from prepare, never from the audio thread.
    void reset();

    // Clears the buffer and restarts it like reset, keeping its size. This is what the blow-up
    // guard uses on the audio thread.
    void clearLine() noexcept;

    // Feedback and wet fractions from their percentages, the delay in samples from the delay in ms
    // (kept inside the buffer), and the read position that far behind the write position.
    void updateDerivedValues() noexcept;

    int getBufferLength() const noexcept { return m_pBuffer->getNumSamples(); }
    int getSampleRate() const noexcept;

    float m_fDelayInSamples = 0.0f;
    float m_fFeedback = 0.0f;
    float m_fWetLevel = 0.0f;
    float m_fLastDelayedSample = 0.0f;
    std::unique_ptr<juce::AudioBuffer<float>> m_pBuffer;
    int m_nReadIndex = 0;
    int m_nWriteIndex = 0;
    float m_fDelay_ms = 0.0f;
    float m_fFeedback_pct = 0.0f;
    float m_fWetLevel_pct = 0.0f;
    CQUOXSettings* m_settings = nullptr;

private:
    float m_fMaximumDelay_ms = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (CDDLModule)
};
