#pragma once

#include "engine/dsp/LFOWaveShape.h"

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
        const float v = shapeValue (active && isLFO ? wave : -1, phase[0]);
        lastValue = v;
        if (out != nullptr)
            *out = v;
        advancePhase();
        return v;
    }

    // The phase step of getLFOValue without forming the value, for owners that need the value
    // only on some samples.
    void advancePhase() noexcept { phase[0] = nextPhase (phase[0], phaseIncrement[0]); }

    // n values into out, as n calls of getLFOValue give them (the same samples bit for bit), with
    // the choice of wave made once for the run instead of on every sample.
    void fillValues (float* out, int n) noexcept
    {
        switch (active && isLFO ? wave : -1)
        {
            case kSine: fillWith<kSine> (out, n); break;
            case kSaw: fillWith<kSaw> (out, n); break;
            case kTriangle: fillWith<kTriangle> (out, n); break;
            case kPulse: fillWith<kPulse> (out, n); break;
            case kSawSine: fillWith<kSawSine> (out, n); break;
            default: fillWith<-1> (out, n); break;
        }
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

    // The wave at phase p (a wave outside the list, or -1 for an LFO that is not running, gives
    // 0), then inverted and made unipolar as the owner asked.
    float shapeValue (int shape, float p) const noexcept
    {
        float v = 0.0f;
        switch (shape)
        {
            case kSine: v = lfoWaveShape<kSine> (p); break;
            case kSaw: v = lfoWaveShape<kSaw> (p); break;
            case kTriangle: v = lfoWaveShape<kTriangle> (p); break;
            case kPulse: v = lfoWaveShape<kPulse> (p); break;
            case kSawSine: v = lfoWaveShape<kSawSine> (p); break;
            default: break;
        }
        return finishValue (v);
    }

    float finishValue (float v) const noexcept
    {
        if (invertOutput)
            v = -v;
        if (bipolar == 0)
            v = v * 0.5f + 0.5f;
        return v;
    }

    template <int Shape>
    void fillWith (float* out, int n) noexcept
    {
        float p = phase[0];
        const float increment = phaseIncrement[0];
        if constexpr (Shape == kSine || Shape == kSawSine)
        {
            // The phases first, so that the sines of the run go in vectors.
            for (int i = 0; i < n; ++i)
            {
                out[i] = p;
                p = nextPhase (p, increment);
            }
            lfoWaveShapeRun<Shape> (out, n);
            for (int i = 0; i < n; ++i)
                out[i] = finishValue (out[i]);
            if (n > 0)
                lastValue = out[n - 1];
            phase[0] = p;
            return;
        }
        float v = lastValue;
        for (int i = 0; i < n; ++i)
        {
            v = finishValue (lfoWaveShape<Shape> (p));
            out[i] = v;
            p = nextPhase (p, increment);
        }
        lastValue = v;
        phase[0] = p;
    }

    static float nextPhase (float p, float increment) noexcept
    {
        float next = p + increment;
        // The usual case is a phase in 0..1 that either stays below 1 or has just passed it (and
        // then 1 is its whole part); anything else takes the general wrap.
        if (next >= 1.0f && next < 2.0f)
            next -= 1.0f;
        else if (! (next >= 0.0f && next < 1.0f))
            next = wrapPhase (next);
        return next;
    }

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
