#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

// A mono delay buffer with its read and write positions; the reverb runs its predelay, comb and
// all-pass processing directly on these fields. This class sets the delay up (`reset`) and sizes
// the buffer (`setBufferLength`, from the owner's prepare).
//
// Construction allocates only a small placeholder buffer: the real length depends on the sample
// rate and is set by the owner's prepare, never on the audio thread.
class CDelay
{
public:
    static constexpr int kInitialBufferLength = 16;
    // 16.7 M samples (about 87 s at 192 kHz): a cap so that a wild length cannot exhaust memory.
    static constexpr int kMaxBufferLength = 1 << 24;

    CDelay();
    virtual ~CDelay();

    // Clears the buffer, puts both positions at 0, derives the output gain from the attenuation in
    // dB and the delay in samples from the delay in ms, and sets the read position that far behind
    // the write position. A delay longer than the buffer is cut to the longest one it holds.
    void reset();

    // Resizes the buffer to that many samples (at least 2, at most kMaxBufferLength) and clears
    // it; positions that would fall outside the new buffer are brought back inside.
    void setBufferLength (int samples);

    int getBufferLength() const noexcept { return m_pBuffer->getNumSamples(); }

    float m_fDelayInSamples = 0.0f;
    float m_fOutputAttenuation = 1.0f; // linear gain
    std::unique_ptr<juce::AudioBuffer<float>> m_pBuffer;
    int m_nReadIndex = 0;
    int m_nWriteIndex = 0;
    int m_nSampleRate = 0;
    float m_fDelay_ms = 0.0f;
    float m_fOutputAttenuation_dB = 0.0f;

private:
    void deriveReadIndex() noexcept;

    JUCE_DECLARE_NON_COPYABLE (CDelay)
};
