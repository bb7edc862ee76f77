#pragma once

#include <cmath>
#include <limits>

class CQUOXSettings;

// The sweep oscillator of a modulated delay: the LFO mode of the engine's oscillator core reduced
// to what an effect LFO uses (one slot, the deterministic waves, no phase presets or ramps). It has
// the same field and operation names as that core, so owners set it up the same way:
//     init (settings); bipolar = 0; updateParameters (rate, 2, 1, 1.0f, 0, 0.0f);
//     isLFO = true; lfoNumber = -1; noteFrequency = hz; updatePhaseIncrement (0); active = true;
// It lives in the DSP layer so that the building blocks do not depend on the wavetable code (which
// itself builds on the building blocks).
class CModDelayLFO
{
public:
    enum Wave
    {
        kSine = 0,
        kSaw = 1,
        kTriangle = 2,
        kPulse = 3,
        kNoise = 4, // not produced here: yields 0
        kSawSine = 5,
        kSampleAndHold = 6 // not produced here: yields 0
    };

    CModDelayLFO() = default;

    // Binds the settings and clears the run state: not active, not an LFO, phase 0, frequency 0.
    void init (CQUOXSettings* settings) noexcept;

    void updateParameters (int newSampleRate, int newWave, int numOscillators, float newBaseFrequency, int newOctave,
                           float newCents) noexcept;

    // frequency = noteFrequency x 2^(octave + cents / 1200); increment = frequency / sampleRate.
    // Inline, and the power of two is only formed again when octave or cents change: the chorus
    // sets its rate through here on every sample while the rate glides.
    void updatePhaseIncrement (int) noexcept
    {
        const float f = noteFrequency * pitchFactor();
        frequency[0] = std::isfinite (f) ? f : 0.0f;
        // A rate of 0 Hz or no sample rate stops the sweep instead of dividing by zero.
        phaseIncrement[0] = sampleRate > 0 ? frequency[0] / (float) sampleRate : 0.0f;
    }

    // An effect LFO keeps its phase; only the per-run state is cleared.
    void resetPhase (int slot) noexcept;

    // One LFO sample into *out (also returned); advances the phase.
    // Inline: the modulated delays call it on every sample.
    float getLFOValue (float* out) noexcept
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
        // The usual case is a phase in 0..1 that either stays below 1 or has just passed it (and
        // then 1 is its whole part); anything else takes the general wrap.
        if (next >= 1.0f && next < 2.0f)
            next -= 1.0f;
        else if (! (next >= 0.0f && next < 1.0f))
            next = wrapPhase (next);
        phase[0] = next;
        return v;
    }

    bool invertOutput = false;
    float lastValue = 0.0f;
    int bipolar = 1;
    CQUOXSettings* settings = nullptr;
    float phase[1] = { 0.0f };
    float phaseIncrement[1] = { 0.0f };
    float frequency[1] = { 0.0f };
    bool active = false;
    float noteFrequency = 0.0f;
    int wave = 999;
    float baseFrequency = 0.0f;
    int octave = 0;
    float cents = 0.0f;
    bool isLFO = false;
    int lfoNumber = 0;
    int sampleRate = 44100;

private:
    // 2^(octave + cents / 1200), formed again only when octave or cents have changed.
    float pitchFactor() noexcept;

    // Any phase (also negative, huge or not finite) into 0..1.
    static float wrapPhase (float next) noexcept
    {
        if (! std::isfinite (next))
            next = 0.0f;
        if (next >= 1.0f)
            next -= std::trunc (next);
        if (next < 0.0f)
            next -= std::trunc (next) - 1.0f;
        if (next >= 1.0f) // a tiny negative phase rounds up to exactly 1
            next = 0.0f;
        return next;
    }

    float m_fPitchFactor = 1.0f;
    float m_fFactorCents = std::numeric_limits<float>::quiet_NaN();
    int m_nFactorOctave = 0;
};
