#pragma once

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
    void updatePhaseIncrement (int slot) noexcept;

    // An effect LFO keeps its phase; only the per-run state is cleared.
    void resetPhase (int slot) noexcept;

    // One LFO sample into *out (also returned); advances the phase.
    float getLFOValue (float* out) noexcept;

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
};
