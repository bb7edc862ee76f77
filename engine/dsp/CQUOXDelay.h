#pragma once

#include "engine/dsp/QUOXBlowUpGuard.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>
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
    //
    // Inline, with a short way for a line whose delay has reached its target: as long as the
    // target, the rate, the length and the current delay are those the last glide settled on, the
    // glide step would leave everything as it is, so the whole-sample delay and the fraction it
    // found are used again. Any of them changing (the owner may write each) takes the full step.
    float readDelay() noexcept
    {
        const int length = getBufferLength();
        if (m_nWriteIndex < 0 || m_nWriteIndex >= length)
            m_nWriteIndex = 0;

        if (! (m_fDelay_ms == m_settled.delay_ms && m_nSampleRate == m_settled.sampleRate
               && length == m_settled.length && m_fDelayInSamples == m_settled.delayInSamples))
            glideStep (length);
        m_nReadIndex = quoxWrapIndex (m_nWriteIndex - m_settled.whole, length);

        const float* data = m_pBuffer->getReadPointer (0);
        const float y0 = data[m_nReadIndex];
        const float y1 = data[m_nReadIndex == 0 ? length - 1 : m_nReadIndex - 1];
        if (quoxIsBlownUp (y0) || quoxIsBlownUp (y1))
        {
            resetAfterBlowUp();
            return 0.0f;
        }
        return y0 + (y1 - y0) * m_settled.fraction;
    }

    float m_fDelayInSamples = 0.0f;   // current delay, glides towards the target
    float m_fOutputAttenuation = 1.0f; // linear gain, for the owner
    std::unique_ptr<juce::AudioBuffer<float>> m_pBuffer;
    int m_nSampleRate = 44100;
    float m_fOutputAttenuation_dB = 0.0f;
    float m_fDelay_ms = 0.0f;         // target delay
    int m_nReadIndex = 0;
    int m_nWriteIndex = 0;

private:
    // What the last glide step left: the whole-sample delay and the fraction of the current delay,
    // and, once the delay has reached its target, the inputs under which the step changes nothing
    // (delay_ms is NaN while still gliding, so the short way is never taken then).
    struct Settled
    {
        float delay_ms = std::numeric_limits<float>::quiet_NaN();
        int sampleRate = 0;
        int length = 0;
        float delayInSamples = 0.0f;
        int whole = 0;
        float fraction = 0.0f;
    };

    // One sample of glide towards the target; fills m_settled.
    void glideStep (int length) noexcept;
    void resetAfterBlowUp() noexcept;

    Settled m_settled;

    JUCE_DECLARE_NON_COPYABLE (CQUOXDelay)
};
