#include "engine/dsp/CQUOXDelay.h"

#include "engine/dsp/QUOXBlowUpGuard.h"

#include <algorithm>
#include <cmath>

CQUOXDelay::CQUOXDelay() : m_pBuffer (std::make_unique<juce::AudioBuffer<float>> (1, kInitialBufferLength))
{
    quoxClearBuffer (*m_pBuffer);
    m_fOutputAttenuation = std::pow (10.0f, m_fOutputAttenuation_dB * 0.05f);
    if (m_fDelayInSamples == 0.0f)
        m_fDelayInSamples = (float) ((double) m_fDelay_ms * 0.001 * (double) m_nSampleRate);
}

CQUOXDelay::~CQUOXDelay() = default;

void CQUOXDelay::setBufferLength (int samples)
{
    samples = std::clamp (samples, 2, kMaxBufferLength);
    m_pBuffer->setSize (1, samples);
    quoxClearBuffer (*m_pBuffer);
    if (m_nWriteIndex < 0 || m_nWriteIndex >= samples)
        m_nWriteIndex = 0;
    m_fDelayInSamples = (float) quoxClampDelaySamples ((double) m_fDelayInSamples, samples);
    m_nReadIndex = quoxWrapIndex (m_nWriteIndex - (int) m_fDelayInSamples, samples);
}

void CQUOXDelay::resetAfterBlowUp() noexcept
{
    quoxClearBuffer (*m_pBuffer);
    m_nWriteIndex = 0;
    m_fOutputAttenuation = std::pow (10.0f, m_fOutputAttenuation_dB * 0.05f);
    if (m_fDelayInSamples == 0.0f)
        m_fDelayInSamples = (float) quoxClampDelaySamples ((double) m_fDelay_ms * 0.001 * (double) m_nSampleRate,
                                                           getBufferLength());
    m_nReadIndex = quoxWrapIndex (m_nWriteIndex - (int) m_fDelayInSamples, getBufferLength());
}

float CQUOXDelay::readDelay() noexcept
{
    const int length = getBufferLength();
    if (m_nWriteIndex < 0 || m_nWriteIndex >= length)
        m_nWriteIndex = 0;

    const double target = quoxClampDelaySamples ((double) m_fDelay_ms * 0.001 * (double) m_nSampleRate, length);
    double current = quoxClampDelaySamples ((double) m_fDelayInSamples, length);
    if (current != target)
    {
        // One sample per read, and the last step lands on the target itself: stepping by whole
        // samples past a fractional target would flip between its two neighbours on every read.
        const double distance = target - current;
        if (std::abs (distance) <= 1.0)
            current = target;
        else
            current += distance > 0.0 ? 1.0 : -1.0;
    }
    m_fDelayInSamples = (float) current;
    const double delay = (double) m_fDelayInSamples;
    m_nReadIndex = quoxWrapIndex (m_nWriteIndex - (int) delay, length);

    const float* data = m_pBuffer->getReadPointer (0);
    const float y0 = data[m_nReadIndex];
    const float y1 = data[m_nReadIndex == 0 ? length - 1 : m_nReadIndex - 1];
    if (quoxIsBlownUp (y0) || quoxIsBlownUp (y1))
    {
        resetAfterBlowUp();
        return 0.0f;
    }
    const float fraction = (float) (delay - std::trunc (delay));
    return y0 + (y1 - y0) * fraction;
}
