#include "engine/dsp/CDelay.h"

#include "engine/dsp/QUOXBlowUpGuard.h"

#include <algorithm>
#include <cmath>

CDelay::CDelay() : m_pBuffer (std::make_unique<juce::AudioBuffer<float>> (1, kInitialBufferLength))
{
    quoxClearBuffer (*m_pBuffer);
    reset();
}

CDelay::~CDelay() = default;

void CDelay::reset()
{
    quoxClearBuffer (*m_pBuffer);
    m_nReadIndex = 0;
    m_nWriteIndex = 0;
    m_fOutputAttenuation = std::pow (10.0f, m_fOutputAttenuation_dB * 0.05f);
    // In double so that whole-sample delays (10 ms at 44.1 kHz) come out whole.
    m_fDelayInSamples = (float) ((double) m_fDelay_ms * 0.001 * (double) m_nSampleRate);
    deriveReadIndex();
}

void CDelay::setBufferLength (int samples)
{
    samples = std::clamp (samples, 2, kMaxBufferLength);
    m_pBuffer->setSize (1, samples);
    quoxClearBuffer (*m_pBuffer);
    if (m_nWriteIndex < 0 || m_nWriteIndex >= samples)
        m_nWriteIndex = 0;
    deriveReadIndex();
}

void CDelay::deriveReadIndex() noexcept
{
    // Owners interpolate between the read position and the one before it, so the whole part of the
    // delay must stay inside the buffer.
    const int length = getBufferLength();
    m_fDelayInSamples = (float) quoxClampDelaySamples ((double) m_fDelayInSamples, length);
    m_nReadIndex = quoxWrapIndex (m_nWriteIndex - (int) m_fDelayInSamples, length);
}
