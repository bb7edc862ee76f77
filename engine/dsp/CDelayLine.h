#pragma once

#include "engine/dsp/QUOXBlowUpGuard.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <memory>

// A mono delay line whose delay time changes by crossfading: a new time is not glided to (which
// would pitch-shift the echoes) but faded in over kCrossfadeLength reads while the old reading
// position fades out. The stereo delay owns two; it writes the input and advances both positions
// itself after each read.
//
// Delay times are requested through m_dNewDelay_ms. A request at least kMinimumJump_ms away from
// the current time starts a crossfade at the next read that is not inside one; a smaller request
// stays pending (the stereo delay handles small changes itself).
class CDelayLine
{
public:
    static constexpr int kCrossfadeLength = 441;
    static constexpr double kMinimumJump_ms = 15.0;
    static constexpr int kInitialBufferLength = 16;
    static constexpr int kMaxBufferLength = 1 << 24;

    CDelayLine();
    virtual ~CDelayLine();

    // Resizes the buffer to that many samples (2 .. kMaxBufferLength) and clears it. Called from
    // the owner's prepare.
    void setBufferLength (int samples);

    int getBufferLength() const noexcept { return m_pBuffer->getNumSamples(); }

    // The delayed sample for the current write position, linearly interpolated, crossfading while
    // a crossfade runs. Writes nothing and moves neither position. A stored sample that trips the
    // blow-up guard clears the line; the read it belonged to counts as 0.
    double readDelay() noexcept;

    // True when the line runs no crossfade, will start none at its next read, and its positions
    // and delay in samples are where a read leaves them: every read then gives the interpolated
    // sample at one fixed distance behind the write position, and an owner may read the buffer
    // itself while it advances both positions together (until a stored sample trips the guard).
    // Defined here: the owner asks it of both lines at every block, and inlined the two checks
    // share their loads with the owner's block, which a host block of one sample pays in full.
#if defined(__GNUC__) || defined(__clang__)
    __attribute__ ((always_inline))
#endif
    bool readsSteadily() const noexcept
    {
        if (m_iCrossfadeCounter != -1)
            return false;
        if (m_dNewDelay_ms != 0.0 && m_dNewDelay_ms != m_dDelay_ms && std::abs (m_dNewDelay_ms - m_dDelay_ms) >= kMinimumJump_ms)
            return false;
        const int length = getBufferLength();
        if (m_nWriteIndex < 0 || m_nWriteIndex >= length)
            return false;
        // The delay lies within 0 .. length - 1, so the position it reads from is the write position
        // less the delay, wrapped once; a read position equal to it lies within the buffer as well.
        const double delay = delayInSamplesFor (m_dDelay_ms);
        const int behind = m_nWriteIndex - (int) delay;
        return delay == m_dDelayInSamples && m_nReadIndex == (behind < 0 ? behind + length : behind);
    }

    std::unique_ptr<juce::AudioBuffer<float>> m_pBuffer;
    double m_dDelay_ms = 0.0;        // current delay time
    double m_dDelayInSamples = 0.0;  // delay of the reading position m_nReadIndex
    int m_nReadIndex = 0;
    int m_nWriteIndex = 0;
    int m_nSampleRate = 44100;
    int m_iCrossfadeCounter = -1;    // reads left in the crossfade; -1 when none runs
    double m_dNewDelay_ms = 0.0;     // requested delay time; 0 = none

private:
    double delayInSamplesFor (double delay_ms) const noexcept
    {
        return quoxClampDelaySamples (delay_ms * 0.001 * (double) m_nSampleRate, getBufferLength());
    }
    double readInterpolated (int index, double delaySamples, bool& tripped) const noexcept;
    void resetAfterBlowUp() noexcept;

    JUCE_DECLARE_NON_COPYABLE (CDelayLine)
};
