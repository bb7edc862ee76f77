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

void CQUOXDelay::glideStep (int length) noexcept
{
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
    m_settled.whole = (int) delay;
    m_settled.fraction = (float) (delay - std::trunc (delay));

    // Settled once the stored delay is the target as stored: the next step would then set the
    // target again and store the same value. A NaN target (from a NaN delay) is never settled.
    const bool settled = m_fDelayInSamples == (float) target && m_fDelay_ms == m_fDelay_ms;
    m_settled.delay_ms = settled ? m_fDelay_ms : std::numeric_limits<float>::quiet_NaN();
    m_settled.sampleRate = m_nSampleRate;
    m_settled.length = length;
    m_settled.delayInSamples = m_fDelayInSamples;
}
