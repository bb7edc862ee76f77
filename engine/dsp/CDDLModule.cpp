/*
 * Fixes the line's length from the engine's rate, then empties it and turns the ms and percent
 * settings into per-sample values. Those values depend on the length, so the buffer gets its size
 * before they are derived; a clear without a reset keeps that size.
 */
#include "engine/dsp/CDDLModule.h"

#include "engine/dsp/QUOXBlowUpGuard.h"
#include "engine/modulation/CQUOXSettings.h"

#include <cmath>

CDDLModule::CDDLModule() : m_pBuffer (std::make_unique<juce::AudioBuffer<float>> (1, kInitialBufferLength))
{
    quoxClearBuffer (*m_pBuffer);
}

CDDLModule::~CDDLModule() = default;

int CDDLModule::getSampleRate() const noexcept
{
    if (m_settings == nullptr)
        return kFallbackSampleRate;
    // The negated test below also catches NaN, which fails both comparisons.
    const double rate = (double) m_settings->m_iSampleRate;
    // Anything outside what a host can deliver would make an empty or an enormous line.
    if (! (rate >= 1000.0 && rate <= 1536000.0))
        return kFallbackSampleRate;
    return (int) rate;
}

void CDDLModule::setMaximumDelay_ms (float maximumDelay_ms) noexcept
{
    m_fMaximumDelay_ms = maximumDelay_ms;
}

int CDDLModule::bufferLengthForRate (int sampleRate) const noexcept
{
    const int eightSeconds = kBufferSeconds * sampleRate;
    const double maximum = (double) m_fMaximumDelay_ms;
    if (! (maximum > 0.0 && maximum < 1000.0 * kBufferSeconds))
        return eightSeconds;
    // At 44100, a maximum of 10.5 ms gives 463.05, rounded up to 464, plus 2: 466 samples.
    const int needed = (int) std::ceil (maximum * 0.001 * (double) sampleRate) + 2;
    return juce::jlimit (kInitialBufferLength, eightSeconds, needed);
}

void CDDLModule::reset()
{
    m_pBuffer->setSize (1, bufferLengthForRate (getSampleRate()));
    clearLine();
}

void CDDLModule::clearLine() noexcept
{
    quoxClearBuffer (*m_pBuffer);
    m_nWriteIndex = 0;
    m_fLastDelayedSample = 0.0f;
    // Must come last, because the read position is derived from the write position just zeroed.
    updateDerivedValues();
}

void CDDLModule::updateDerivedValues() noexcept
{
    const int length = getBufferLength();
    m_fFeedback = m_fFeedback_pct * 0.01f;
    m_fWetLevel = m_fWetLevel_pct * 0.01f;
    m_fDelayInSamples = (float) quoxClampDelaySamples ((double) m_fDelay_ms * 0.001 * (double) getSampleRate(), length);
    if (m_nWriteIndex < 0 || m_nWriteIndex >= length)
        m_nWriteIndex = 0;
    // The cast drops the fraction, which stays in m_fDelayInSamples: a delay of 100.5 with the
    // write position at 0 in 466 samples reads at 366.
    m_nReadIndex = quoxWrapIndex (m_nWriteIndex - (int) m_fDelayInSamples, length);
}
