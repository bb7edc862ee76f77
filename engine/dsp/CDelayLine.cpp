/*
 * Reads the delayed sample and moves to a new delay time by blending two read positions. A read
 * takes the sample at the current position, mixes in the one at the target while a fade runs, and
 * once no fade is left re-derives the position and may take up a pending request. Reading and the
 * blow-up reset share the counter, times and positions, so the order of steps within a read
 * matters.
 */
#include "engine/dsp/CDelayLine.h"

#include "engine/dsp/QUOXBlowUpGuard.h"

#include <algorithm>
#include <cmath>

CDelayLine::CDelayLine() : m_pBuffer (std::make_unique<juce::AudioBuffer<float>> (1, kInitialBufferLength))
{
    quoxClearBuffer (*m_pBuffer);
}

CDelayLine::~CDelayLine() = default;

void CDelayLine::setBufferLength (int samples)
{
    // At least two samples, so that the interpolation's older neighbour is a different sample.
    samples = std::clamp (samples, 2, kMaxBufferLength);
    m_pBuffer->setSize (1, samples);
    quoxClearBuffer (*m_pBuffer);
    if (m_nWriteIndex < 0 || m_nWriteIndex >= samples)
        m_nWriteIndex = 0;
    m_dDelayInSamples = quoxClampDelaySamples (m_dDelayInSamples, samples);
    m_nReadIndex = quoxWrapIndex (m_nWriteIndex - (int) m_dDelayInSamples, samples);
}

double CDelayLine::readInterpolated (int index, double delaySamples, bool& tripped) const noexcept
{
    const int length = getBufferLength();
    const float* data = m_pBuffer->getReadPointer (0);
    const float y0 = data[index];
    const float y1 = data[index == 0 ? length - 1 : index - 1];
    if (quoxIsBlownUp (y0) || quoxIsBlownUp (y1))
    {
        // Only reported here; this method is const, so the caller clears the line.
        tripped = true;
        return 0.0;
    }
    // A delay of 100.25 goes a quarter of the way from the sample 100 back to the one before it:
    // 0.4 and 0.8 give 0.5.
    const double fraction = delaySamples - std::trunc (delaySamples);
    return (double) y0 + ((double) y1 - (double) y0) * fraction;
}

void CDelayLine::resetAfterBlowUp() noexcept
{
    const bool crossfading = m_iCrossfadeCounter > 0;
    quoxClearBuffer (*m_pBuffer);
    m_nWriteIndex = 0;
    m_dDelayInSamples = delayInSamplesFor (m_dDelay_ms);
    m_nReadIndex = quoxWrapIndex (m_nWriteIndex - (int) m_dDelayInSamples, getBufferLength());
    // The fade was between two readings of the line that is now silent; running it again from the
    // start keeps the move to the new time smooth once signal returns.
    if (crossfading && m_dDelay_ms != 0.0)
        m_iCrossfadeCounter = kCrossfadeLength;
}

double CDelayLine::readDelay() noexcept
{
    const int length = getBufferLength();
    // The owner moves the positions; one that ended up outside the buffer (after a resize, say)
    // must not be dereferenced.
    if (m_nWriteIndex < 0 || m_nWriteIndex >= length)
        m_nWriteIndex = 0;
    if (m_nReadIndex < 0 || m_nReadIndex >= length)
        m_nReadIndex = quoxWrapIndex (m_nWriteIndex - (int) quoxClampDelaySamples (m_dDelayInSamples, length), length);

    bool tripped = false;
    double out = readInterpolated (m_nReadIndex, m_dDelayInSamples, tripped);
    if (tripped)
        resetAfterBlowUp();

    if (m_iCrossfadeCounter > 0)
    {
        // Counting down before mixing weighs old to new 440:1 on the first read of a fade and
        // leaves only the new sample on the last, so the position can then move to the target
        // without a step.
        --m_iCrossfadeCounter;
        const double target = delayInSamplesFor (m_dDelay_ms);
        const int targetIndex = quoxWrapIndex (m_nWriteIndex - (int) target, length);
        bool targetTripped = false;
        const double fresh = readInterpolated (targetIndex, target, targetTripped);
        if (targetTripped)
        {
            resetAfterBlowUp();
            // The old reading came from the line just cleared, so it is dropped too.
            out = 0.0;
        }
        const double c = (double) m_iCrossfadeCounter;
        const double n = (double) kCrossfadeLength;
        out = out * c / n + fresh * (n - c) / n;
    }

    if (m_iCrossfadeCounter <= 0)
    {
        m_iCrossfadeCounter = -1;
        m_dDelayInSamples = delayInSamplesFor (m_dDelay_ms);
        m_nReadIndex = quoxWrapIndex (m_nWriteIndex - (int) m_dDelayInSamples, length);

        if (m_dNewDelay_ms != 0.0 && m_dNewDelay_ms != m_dDelay_ms
            && std::abs (m_dNewDelay_ms - m_dDelay_ms) >= kMinimumJump_ms)
        {
            // m_dDelay_ms now names the target while m_nReadIndex stays at the old position, and
            // this read still returns the old sample. Going from 300 to 320 ms gets here; 300 to
            // 310 stays pending.
            m_dDelay_ms = m_dNewDelay_ms;
            m_dNewDelay_ms = 0.0;
            m_dDelayInSamples = 0.0; // the old position keeps fading out without its fraction
            m_iCrossfadeCounter = kCrossfadeLength;
        }
    }

    return out;
}
