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

namespace
{
// The line's state for a run of samples, held in locals and stored once: the stores into the
// line's samples would otherwise make the compiler read each field back from memory.
struct LineRun
{
    float* data;
    int length;
    float feedback;
    float wetLevel;
    int writeIndex;
    int readIndex = 0;
    float delayed = 0.0f;  // the delayed sample of the last step
    bool cleared = false;  // whether the last step cleared the line
};

// One sample through the line, with the delay worked out ahead (d in samples, its whole part and
// fraction, and delay_ms as the line records it); gives input + wet level x delayed.
inline float stepLine (CDDLModule& line, LineRun& run, float input, double d, int whole, float fraction,
                       float delay_ms) noexcept
{
    // The write position and the whole delay both lie in 0..length-1.
    int readIndex = run.writeIndex - whole;
    if (readIndex < 0)
        readIndex += run.length;

    float yn = run.data[readIndex];
    float yn1 = run.data[readIndex == 0 ? run.length - 1 : readIndex - 1];
    // Zero delay (the read position is the write position): the sample there has not been
    // written yet; the input is it. That holds after a runaway at the read position too, but a
    // runaway just before it silences both.
    bool zeroDelayMayTakeInput = true;
    run.cleared = false;
    if (quoxIsBlownUp (yn) || quoxIsBlownUp (yn1)) [[unlikely]]
    {
        zeroDelayMayTakeInput = quoxIsBlownUp (yn);
        // Cleared as the line clears itself, from the fields this sample has set.
        line.m_fDelay_ms = delay_ms;
        line.m_fDelayInSamples = (float) d;
        line.clearLine(); // also sets the write position to 0
        run.cleared = true;
        run.writeIndex = 0;
        readIndex = quoxWrapIndex (-whole, run.length);
        yn = 0.0f;
        yn1 = 0.0f;
    }
    if (zeroDelayMayTakeInput && whole == 0)
        yn = input;

    yn = yn + fraction * (yn1 - yn);

    run.data[run.writeIndex] = input + run.feedback * yn;
    run.writeIndex = run.writeIndex + 1 >= run.length ? 0 : run.writeIndex + 1;
    run.readIndex = readIndex;
    run.delayed = yn;
    return input + run.wetLevel * yn;
}
// The line's state taken into locals for a run of samples.
LineRun beginRun (CDDLModule& line) noexcept
{
    const int length = line.getBufferLength();
    LineRun run { line.m_pBuffer->getWritePointer (0), length, line.m_fFeedback_pct * 0.01f, line.m_fWetLevel_pct * 0.01f,
                  (line.m_nWriteIndex >= 0 && line.m_nWriteIndex < length) ? line.m_nWriteIndex : 0 };
    line.m_fFeedback = run.feedback;
    line.m_fWetLevel = run.wetLevel;
    return run;
}

// The state stored back after the run; the last sample had delay_ms, d samples.
void endRun (CDDLModule& line, const LineRun& run, float delay_ms, double d) noexcept
{
    line.m_fDelay_ms = delay_ms;
    if (! run.cleared) // a clear leaves the line's own figure
        line.m_fDelayInSamples = (float) d;
    line.m_fLastDelayedSample = run.delayed;
    line.m_nWriteIndex = run.writeIndex;
    line.m_nReadIndex = run.readIndex + 1 >= run.length ? 0 : run.readIndex + 1;
}
} // namespace

float CModDelayModule::delayFor (float lfo) const noexcept
{
    const float sweep = m_fModDepth_pct * 0.01f * (m_fMaxDelay_mSec - m_fMinDelay_mSec) * lfo;
    if (m_uModType == kFlanger || m_uModType == kVibrato)
        return m_fMinDelay_mSec + sweep;
    if (m_uModType == kChorus)
        return m_fMinDelay_mSec + m_fChorusOffset_ms + sweep;
    return 0.0f;
}

void CModDelayModule::processSample (const float* in, float* out) noexcept
{
    const float input = std::isfinite (*in) ? *in : 0.0f;
    const float delay_ms = delayFor (m_LFO.getLFOValue (nullptr));

    CDDLModule& line = m_DDLModule;
    LineRun run = beginRun (line);
    // Depth and offset come from the owner unchecked; the delay must stay inside the line.
    const double d = quoxClampDelaySamples ((double) delay_ms * 0.001 * m_dLineSampleRate, run.length);
    const int whole = (int) d;
    const float result = stepLine (line, run, input, d, whole, (float) (d - (double) whole), delay_ms);
    *out = std::isfinite (result) ? result : 0.0f; // a NaN wet level from the owner must not escape
    endRun (line, run, delay_ms, d);
    m_fLastOutput = run.delayed;
}

void CModDelayModule::processBlock (const float* in, float* out, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    CDDLModule& line = m_DDLModule;
    LineRun run = beginRun (line);
    const double lineRate = m_dLineSampleRate;

    // A stretch at a time: first what does not depend on the line (the LFO, the delay, its whole
    // and fractional part, the input made safe), in loops the compiler can vectorise; then the
    // line itself, sample by sample.
    constexpr int kStretch = 128;
    float delayMs[kStretch], fractions[kStretch], inputs[kStretch];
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
            delayMs[j] = delayFor (delayMs[j]);
        }
        for (int j = 0; j < count; ++j)
        {
            delays[j] = quoxClampDelaySamples ((double) delayMs[j] * 0.001 * lineRate, run.length);
            wholes[j] = (int) delays[j];
            fractions[j] = (float) (delays[j] - (double) wholes[j]);
        }
        for (int j = 0; j < count; ++j)
            inputs[j] = stepLine (line, run, inputs[j], delays[j], wholes[j], fractions[j], delayMs[j]);
        for (int j = 0; j < count; ++j)
            out[start + j] = std::isfinite (inputs[j]) ? inputs[j] : 0.0f; // a NaN wet level must not escape
    }
    endRun (line, run, delayMs[count - 1], delays[count - 1]);
    m_fLastOutput = run.delayed;
}
