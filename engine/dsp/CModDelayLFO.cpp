#include "engine/dsp/CModDelayLFO.h"

#include <cmath>

void CModDelayLFO::init (CQUOXSettings* newSettings) noexcept
{
    settings = newSettings;
    invertOutput = false;
    active = false;
    isLFO = false;
    noteFrequency = 0.0f;
    baseFrequency = 0.0f;
    octave = 0;
    cents = 0.0f;
    lfoNumber = 0;
    lastValue = 0.0f;
    phase[0] = 0.0f;
    frequency[0] = 0.0f;
    phaseIncrement[0] = 0.0f;
}

void CModDelayLFO::updateParameters (int newSampleRate, int newWave, int, float newBaseFrequency, int newOctave,
                                     float newCents) noexcept
{
    sampleRate = newSampleRate;
    wave = newWave;
    baseFrequency = newBaseFrequency;
    octave = newOctave;
    cents = newCents;
    updatePhaseIncrement (0);
}

void CModDelayLFO::updatePhaseIncrement (int) noexcept
{
    const float f = noteFrequency * std::exp2 (cents * 0.000833333354f + (float) octave);
    frequency[0] = std::isfinite (f) ? f : 0.0f;
    // A rate of 0 Hz or no sample rate stops the sweep instead of dividing by zero.
    phaseIncrement[0] = sampleRate > 0 ? frequency[0] / (float) sampleRate : 0.0f;
}

void CModDelayLFO::resetPhase (int) noexcept
{
    if (! isLFO)
        phase[0] = 0.0f;
}

float CModDelayLFO::getLFOValue (float* out) noexcept
{
    float v = 0.0f;
    const float p = phase[0];
    if (active && isLFO)
    {
        switch (wave)
        {
            case kSine:
                v = std::sin ((float) (2.0 * 3.141592653589793 * (double) p));
                break;
            case kSaw:
                v = p <= 0.5f ? 2.0f * p : 2.0f * p - 2.0f;
                break;
            case kTriangle:
                v = p < 0.25f ? 4.0f * p : (p >= 0.75f ? 4.0f * p - 4.0f : 2.0f - 4.0f * p);
                break;
            case kPulse:
                v = p <= 0.5f ? 1.0f : -1.0f;
                break;
            case kSawSine:
                v = p <= 0.5f ? 2.0f * p : std::sin ((float) (2.0 * 3.141592653589793 * (double) p));
                break;
            default:
                break;
        }
    }

    if (invertOutput)
        v = -v;
    if (bipolar == 0)
        v = v * 0.5f + 0.5f;
    lastValue = v;
    if (out != nullptr)
        *out = v;

    float next = p + phaseIncrement[0];
    if (! std::isfinite (next))
        next = 0.0f;
    if (next >= 1.0f)
        next -= std::trunc (next);
    if (next < 0.0f)
        next -= std::trunc (next) - 1.0f;
    if (next >= 1.0f) // a tiny negative phase rounds up to exactly 1
        next = 0.0f;
    phase[0] = next;
    return v;
}
