/*
 * Produces the 0..1 sweep value an effect asks for once per sample, and keeps its rate either
 * free-running or tied to the tempo. Deterministic waves come straight from the core; noise and
 * sample-and-hold are drawn here, while the core still advances the phase. Rate changes pass
 * through a ramp: retiming sets its target, and stepRate carries each step into the core.
 * Parameters must be bound before prepare, which reads them.
 */
#include "engine/effects/CQUOXEffectLFO.h"

#include "engine/effects/QUOXEffectSignal.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kBeatFractions[19] = { 1.0 / 256.0, 1.0 / 128.0, 1.0 / 64.0, 1.0 / 32.0, 1.0 / 16.0,
                                        1.0 / 9.0,   1.0 / 8.0,   1.0 / 4.0,  1.0 / 3.0,  1.0 / 2.0,
                                        1.0,         3.0 / 2.0,   2.0,        3.0,        4.0,
                                        8.0,         16.0,        32.0,       64.0 };
} // namespace

void CQUOXEffectLFO::init (CQUOXSettings* newSettings) noexcept
{
    settings = newSettings;
    core.init (newSettings);
    core.bipolar = 0;
    sampleHoldValue = 0.0f;
    // A negative counter makes the next sample-and-hold call draw at once instead of holding the 0
    // set above. The generator state is left alone, so the random sequence carries on.
    sampleHoldCounter = -1.0f;
}

void CQUOXEffectLFO::setUp (int newSampleRate, int wave, float rateHz) noexcept
{
    sampleRate = newSampleRate;
    core.updateParameters (newSampleRate, std::clamp (wave, (int) kSine, (int) kSampleAndHold), 1, 1.0f, 0, 0.0f);
    core.isLFO = true;
    core.lfoNumber = -1;
    // The random waves are drawn here only while the core is active; otherwise getLFOValue takes
    // the core's own path.
    core.active = true;
    setRate (rateHz);
}

void CQUOXEffectLFO::setRate (float rateHz) noexcept
{
    // NaN, infinite, zero and negative rates all become 0 Hz, so no bad value reaches the phase
    // increment.
    core.noteFrequency = std::isfinite (rateHz) && rateHz > 0.0f ? rateHz : 0.0f;
    core.updatePhaseIncrement (0);
}

void CQUOXEffectLFO::resetPhase() noexcept
{
    core.phase[0] = 0.0f;
    sampleHoldValue = 0.0f;
    sampleHoldCounter = -1.0f;
}

// A 32-bit xorshift step, scaled by about 1/2^32 and stretched to -1..1. A state of 0 would stay 0
// for good, which is why seedRandom replaces that seed.
float CQUOXEffectLFO::nextRandomBipolar() noexcept
{
    randomState ^= randomState << 13;
    randomState ^= randomState >> 17;
    randomState ^= randomState << 5;
    return (float) ((double) randomState * 2.3283064e-10) * 2.0f - 1.0f;
}

float CQUOXEffectLFO::randomValue() noexcept
{
    float v = 0.0f;
    if (core.wave == kNoise)
    {
        v = nextRandomBipolar();
    }
    else
    {
        if (sampleHoldCounter < 0.0f)
        {
            sampleHoldValue = nextRandomBipolar();
            sampleHoldCounter = 1.0f;
        }
        else
        {
            // A rate of 0 Hz gives an infinite period: the value is held.
            const float period = core.frequency[0] > 0.0f ? (float) core.sampleRate / core.frequency[0] : INFINITY;
            if (sampleHoldCounter > period)
            {
                // Subtracting the period rather than resetting keeps its fraction, so the average
                // rate stays exact. With a period of 3 samples the first value lasts 4 calls, the
                // later ones 3 each.
                sampleHoldCounter -= period;
                sampleHoldValue = nextRandomBipolar();
            }
            sampleHoldCounter += 1.0f;
        }
        v = sampleHoldValue;
    }

    core.getLFOValue (nullptr); // advances the phase like every other wave
    v = v * 0.5f + 0.5f;
    core.lastValue = v;
    return v;
}

void CQUOXEffectLFO::bindParameters (std::atomic<float>* wave, std::atomic<float>* synch, std::atomic<float>* timeBeats,
                                     std::atomic<float>* freeRate) noexcept
{
    waveParameter = wave;
    synchParameter = synch;
    timeBeatsParameter = timeBeats;
    freeRateParameter = freeRate;
}

void CQUOXEffectLFO::prepare (int newSampleRate, int rampLength) noexcept
{
    sampleRate = newSampleRate;
    // The ramp must hold the free rate before retime, which leaves it untouched when synced
    // without a tempo; applyWave then reads the result.
    resetSmoother (rateRamp, rampLength, rawValue (freeRateParameter));
    resetPhase();
    retime();
    applyWave();
}

void CQUOXEffectLFO::retime() noexcept
{
    // Without settings the tempo reads as 0, so a synced ramp stays as it is.
    retimeRateRamp (rateRamp, ! isFree(), rawValue (freeRateParameter),
                    rawIndex (timeBeatsParameter),
                    settings != nullptr ? settings->m_dBpm.load (std::memory_order_relaxed) : 0.0);
}

void CQUOXEffectLFO::applyWave() noexcept
{
    const float rate = isFree() ? rawValue (freeRateParameter) : rateRamp.getCurrentValue();
    setUp (sampleRate, rawIndex (waveParameter), rate);
}

void CQUOXEffectLFO::applyMarks (uint64_t marks, int waveIndex, int synchIndex, int timeBeatsIndex,
                                 int freeRateIndex) noexcept
{
    if (marks == 0)
        return;
    if (isParameterMarked (marks, waveIndex))
        applyWave();
    if (isParameterMarked (marks, synchIndex) || isParameterMarked (marks, timeBeatsIndex)
        || isParameterMarked (marks, freeRateIndex))
        retime();
}

bool CQUOXEffectLFO::isFree() const noexcept
{
    return rawValue (synchParameter) == 0.0f;
}

void CQUOXEffectLFO::followFreeRate (float rateHz) noexcept
{
    if (rateHz != rateRamp.getTargetValue())
        rateRamp.setTargetValue (rateHz);
}

bool CQUOXEffectLFO::rateSettledForBlock (int destination) noexcept
{
    if (isFree())
    {
        float rate = 0.0f;
        if (! unmodulatedForBlock (settings, freeRateParameter, destination, rate))
            return false;
        // This may start the ramp, so the smoothing test has to come after it.
        followFreeRate (rate);
    }
    return ! rateRamp.isSmoothing();
}

void CQUOXEffectLFO::stepRate() noexcept
{
    // The ramp's last step lands on its target, and the core keeps that rate once the calls stop.
    if (rateRamp.isSmoothing())
        setRate (rateRamp.getNextValue());
}

double CQUOXEffectLFO::beatFraction (int timeBeats) noexcept
{
    return (timeBeats >= 0 && timeBeats < 19) ? kBeatFractions[timeBeats] : 0.0;
}

void CQUOXEffectLFO::retimeRateRamp (Ramp& rateRamp, bool synced, float freeRateHz, int timeBeats, double bpm) noexcept
{
    if (! synced)
    {
        rateRamp.setTargetValue (freeRateHz);
        return;
    }
    if (bpm == 0.0 || ! std::isfinite (bpm))
        return;

    const double msPerBeat = bpm < 3.0 ? 500.0 : 60000.0 / bpm;
    // At 120 bpm, index 7 (1/4 beat) gives 0.25 * 500 = 125 ms, so about 8 Hz. An index outside
    // the table gives 0, raised to 0.1 ms, which also prevents a division by zero below.
    const float period = std::clamp ((float) (beatFraction (timeBeats) * msPerBeat), 0.1f, 100000.0f);
    rateRamp.setCurrentAndTargetValue (1.0f);
    const float rate = 999.99994f / period;
    if (rate != 1.0f)
        rateRamp.setTargetValue (rate);
}
