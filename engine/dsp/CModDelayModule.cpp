#include "engine/dsp/CModDelayModule.h"

#include "engine/dsp/QUOXBlowUpGuard.h"

#include <cmath>

CModDelayModule::CModDelayModule() = default;

CModDelayModule::~CModDelayModule() = default;

void CModDelayModule::setUpLFO() noexcept
{
    m_LFO.updateParameters (m_nSampleRate, CModDelayLFO::kTriangle, 1, 1.0f, 0, 0.0f);
    m_LFO.isLFO = true;
    m_LFO.lfoNumber = -1; // no global LFO parameters: full level, no phase preset
    m_LFO.noteFrequency = m_fModFrequency_Hz;
    m_LFO.updatePhaseIncrement (0);
    m_LFO.active = true;
}

void CModDelayModule::init (CQUOXSettings* settings)
{
    m_settings = settings;
    m_DDLModule.m_settings = settings;
    m_DDLModule.updateDerivedValues();
    m_dLineSampleRate = (double) m_DDLModule.getSampleRate();

    m_LFO.init (settings);
    m_LFO.bipolar = 0;
    setUpLFO();
}

void CModDelayModule::update (int sampleRate)
{
    m_nSampleRate = sampleRate;
    m_DDLModule.reset();
    m_LFO.resetPhase (0);

    switch (m_uModType)
    {
        case kChorus:
            m_fMinDelay_mSec = 5.0f;
            m_fMaxDelay_mSec = 30.0f;
            m_DDLModule.m_fWetLevel_pct = 50.0f;
            m_DDLModule.m_fFeedback_pct = m_fFeedback_pct;
            break;
        case kVibrato:
            m_fMinDelay_mSec = 0.0f;
            m_fMaxDelay_mSec = 7.0f;
            m_DDLModule.m_fWetLevel_pct = 100.0f;
            m_DDLModule.m_fFeedback_pct = 0.0f;
            break;
        default:
            m_fMinDelay_mSec = m_nLFOZeroMinimum == 1 ? 0.0f : 0.1f;
            m_fMaxDelay_mSec = 7.0f;
            m_DDLModule.m_fWetLevel_pct = 50.0f;
            m_DDLModule.m_fFeedback_pct = m_fFeedback_pct;
            break;
    }

    setUpLFO();
    m_DDLModule.updateDerivedValues();
    m_dLineSampleRate = (double) m_DDLModule.getSampleRate();
    m_fLastOutput = 0.0f;
}

void CModDelayModule::processSample (const float* in, float* out) noexcept
{
    processBlock (in, out, 1);
}

void CModDelayModule::processBlock (const float* in, float* out, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    CDDLModule& line = m_DDLModule;
    // Everything is worked on in locals and stored once: the stores into the line's samples would
    // otherwise make the compiler read each field back from memory.
    const float feedback = line.m_fFeedback_pct * 0.01f;
    const float wetLevel = line.m_fWetLevel_pct * 0.01f;
    const bool swept = m_uModType == kFlanger || m_uModType == kVibrato || m_uModType == kChorus;
    const float shortest = m_uModType == kChorus ? m_fMinDelay_mSec + m_fChorusOffset_ms : m_fMinDelay_mSec;
    const float sweepScale = m_fModDepth_pct * 0.01f * (m_fMaxDelay_mSec - m_fMinDelay_mSec);
    const double lineRate = m_dLineSampleRate;
    line.m_fFeedback = feedback;
    line.m_fWetLevel = wetLevel;

    const int length = line.getBufferLength();
    float* data = line.m_pBuffer->getWritePointer (0);
    int writeIndex = line.m_nWriteIndex;
    if (writeIndex < 0 || writeIndex >= length)
        writeIndex = 0;
    int readIndex = 0;
    float yn = 0.0f;
    bool clearedOnLastSample = false;

    // A stretch at a time: first what does not depend on the line (the LFO, the delay, its whole
    // and fractional part, the input made safe), in loops the compiler can vectorise; then the
    // line itself, sample by sample.
    constexpr int kStretch = 128;
    float delayMs[kStretch], fractions[kStretch], inputs[kStretch], results[kStretch];
    double delays[kStretch];
    int wholes[kStretch];
    int count = 0;
    for (int start = 0; start < numSamples; start += kStretch)
    {
        count = juce::jmin (kStretch, numSamples - start);
        m_LFO.fillValues (delayMs, count);
        for (int j = 0; j < count; ++j)
        {
            const float x = in[start + j];
            inputs[j] = std::isfinite (x) ? x : 0.0f;
            delayMs[j] = swept ? shortest + sweepScale * delayMs[j] : 0.0f;
        }
        for (int j = 0; j < count; ++j)
        {
            // Depth and offset come from the owner unchecked; the delay must stay inside the line.
            delays[j] = quoxClampDelaySamples ((double) delayMs[j] * 0.001 * lineRate, length);
            wholes[j] = (int) delays[j];
            fractions[j] = (float) (delays[j] - (double) wholes[j]);
        }

        for (int j = 0; j < count; ++j)
        {
            const float input = inputs[j];
            const int whole = wholes[j];
            // The write position and the whole delay both lie in 0..length-1.
            readIndex = writeIndex - whole;
            if (readIndex < 0)
                readIndex += length;

            yn = data[readIndex];
            float yn1 = data[readIndex == 0 ? length - 1 : readIndex - 1];
            // Zero delay (the read position is the write position): the sample there has not been
            // written yet; the input is it. That holds after a runaway at the read position too,
            // but a runaway just before it silences both.
            bool zeroDelayMayTakeInput = true;
            if (quoxIsBlownUp (yn) || quoxIsBlownUp (yn1)) [[unlikely]]
            {
                zeroDelayMayTakeInput = quoxIsBlownUp (yn);
                // Cleared as the line clears itself, from the fields this sample has set.
                line.m_fDelay_ms = delayMs[j];
                line.m_fDelayInSamples = (float) delays[j];
                line.clearLine(); // also sets the write position to 0
                clearedOnLastSample = start + j == numSamples - 1;
                writeIndex = 0;
                readIndex = quoxWrapIndex (-whole, length);
                yn = 0.0f;
                yn1 = 0.0f;
            }
            if (zeroDelayMayTakeInput && whole == 0)
                yn = input;

            yn = yn + fractions[j] * (yn1 - yn);

            data[writeIndex] = input + feedback * yn;
            results[j] = input + wetLevel * yn;
            writeIndex = writeIndex + 1 >= length ? 0 : writeIndex + 1;
        }

        for (int j = 0; j < count; ++j)
            out[start + j] = std::isfinite (results[j]) ? results[j] : 0.0f; // a NaN wet level from the owner must not escape
    }

    line.m_fDelay_ms = delayMs[count - 1];
    if (! clearedOnLastSample) // a clear leaves the line's own figure
        line.m_fDelayInSamples = (float) delays[count - 1];
    line.m_fLastDelayedSample = yn;
    line.m_nWriteIndex = writeIndex;
    line.m_nReadIndex = readIndex + 1 >= length ? 0 : readIndex + 1;
    m_fLastOutput = yn;
}
