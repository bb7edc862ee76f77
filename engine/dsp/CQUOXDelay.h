#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

// The comb filters' mono delay line (the comb filter effect and the per-voice comb cores). Its
// delay glides: each read moves the current delay one sample towards the target set in
// m_fDelay_ms, so sweeping the comb's pitch does not click. The owner writes the input at the
// write position and advances both positions after each read.
class CQUOXDelay
{
public:
    static constexpr int kInitialBufferLength = 16;
    static constexpr int kMaxBufferLength = 1 << 24;

    CQUOXDelay();
    virtual ~CQUOXDelay();

    // Resizes the buffer to that many samples (2 .. kMaxBufferLength) and clears it. Called from
    // the owner's prepare.
    void setBufferLength (int samples);

    int getBufferLength() const noexcept { return m_pBuffer->getNumSamples(); }

    // One glide step, then the linearly interpolated sample at the current delay. The read
    // position is set from the write position and the current delay on every call, so it always
    // matches the delay the owner asked for. A stored sample that trips the blow-up guard clears
    // the line and the read counts as 0.
    float readDelay() noexcept;

    float m_fDelayInSamples = 0.0f;   // current delay, glides towards the target
    float m_fOutputAttenuation = 1.0f; // linear gain, for the owner
    std::unique_ptr<juce::AudioBuffer<float>> m_pBuffer;
    int m_nSampleRate = 44100;
    float m_fOutputAttenuation_dB = 0.0f;
    float m_fDelay_ms = 0.0f;         // target delay
    int m_nReadIndex = 0;
    int m_nWriteIndex = 0;

private:
    void resetAfterBlowUp() noexcept;

    JUCE_DECLARE_NON_COPYABLE (CQUOXDelay)
};
