/*
 * Sets up and retunes the sweep oscillator. Every retune ends in updatePhaseIncrement, which
 * scales noteFrequency by the cached pitch factor.
 */
#include "engine/dsp/CModDelayLFO.h"

#include <cmath>

// Leaves bipolar, wave and sampleRate as they were, so owners set these separately.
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

float CModDelayLFO::pitchFactor() noexcept
{
    // The cached cents start as NaN, which equals nothing, so the first call computes. 600 cents
    // at octave -1 give 2^-0.5, about 0.707.
    if (! (cents == m_fFactorCents && octave == m_nFactorOctave))
    {
        m_fPitchFactor = std::exp2 (cents * 0.000833333354f + (float) octave);
        m_fFactorCents = cents;
        m_nFactorOctave = octave;
    }
    return m_fPitchFactor;
}

void CModDelayLFO::resetPhase (int) noexcept
{
    if (! isLFO)
        phase[0] = 0.0f;
}
