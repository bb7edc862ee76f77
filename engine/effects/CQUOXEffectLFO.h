#pragma once

#include "engine/dsp/CModDelayLFO.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

class CQUOXSettings;

// The sweep LFO of the flanger and the phaser: the LFO mode of the engine's oscillator core as an
// effect uses it (one slot, unipolar output 0..1, one sample per call), with all seven waves of
// the LFO wave list. The deterministic waves come from the modulated delay's LFO; the two random
// waves ("Noise", "Sample&Hold") are made here from a per-object generator that tests can seed.
//
// The oscillator core's "Noise" wave also runs the voice noise source's filters; an effect LFO
// here gives the plain white noise.
class CQUOXEffectLFO
{
public:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    enum Wave
    {
        kSine = 0,
        kSaw = 1,
        kTriangle = 2,
        kPulse = 3,
        kNoise = 4,
        kSawSine = 5,
        kSampleAndHold = 6
    };

    // Binds the settings, clears the run state (phase 0) and makes the output unipolar.
    void init (CQUOXSettings* settings) noexcept;

    // The effects' LFO set-up: rate, wave (clamped into the list), free rate in Hz, running.
    void setUp (int sampleRate, int wave, float rateHz) noexcept;

    // The LFO's rate field, as a ramp step writes it.
    void setRate (float rateHz) noexcept;

    void resetPhase() noexcept;

    // One unipolar value 0..1; advances the phase.
    float getLFOValue() noexcept;

    float getRate() const noexcept { return core.frequency[0]; }
    int getWave() const noexcept { return core.wave; }
    float getPhase() const noexcept { return core.phase[0]; }
    void seedRandom (uint32_t seed) noexcept { randomState = seed != 0 ? seed : 0x2545f491u; }

    // Re-times the LFO-rate ramp of a flanger or phaser. Free: the target becomes the free rate.
    // Synced: with no tempo (0 bpm) nothing changes; otherwise the period is the beat division of
    // timeBeats (0 outside 0..18) at 60000 / bpm ms per beat (500 below 3 bpm), limited to
    // 0.1..100000 ms, and the ramp glides from 1 Hz to 1 / period.
    static void retimeRateRamp (Ramp& rateRamp, bool synced, float freeRateHz, int timeBeats, double bpm) noexcept;

    // The beat division of a time-beats index (1/256 .. 64 beats), 0 outside 0..18.
    static double beatFraction (int timeBeats) noexcept;

private:
    float nextRandomBipolar() noexcept;

    CModDelayLFO core;
    uint32_t randomState = 0x2545f491u;
    float sampleHoldValue = 0.0f;
    float sampleHoldCounter = -1.0f;
};
