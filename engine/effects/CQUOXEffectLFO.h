#pragma once

#include "engine/dsp/CModDelayLFO.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

class CQUOXSettings;

// The sweep LFO of the flanger and the phaser: the LFO mode of the engine's oscillator core as an
// effect uses it (one slot, unipolar output 0..1, one sample per call), with all seven waves of
// the LFO wave list. The deterministic waves come from the modulated delay's LFO; the two random
// waves ("Noise", "Sample&Hold") are made here from a per-object generator that tests can seed.
//
// The oscillator core's "Noise" wave also runs the voice noise source's filters; an effect LFO
// here gives the plain white noise.
//
// It also carries what the flanger and the phaser share around their LFO: the four LFO parameters
// (wave, sync switch, beat division, free rate), the LFO-rate ramp with its tempo re-timing, and
// the reactions to their changes. The rate ramp and the LFO belong to the audio thread.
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
    float getLFOValue() noexcept
    {
        if (! drawsRandomValues())
            return core.getLFOValue (nullptr);
        return randomValue();
    }

    // One sample passes as in getLFOValue, without forming the value where the wave does not
    // need it: the random waves still draw theirs, so their sequence stays the same.
    void skip() noexcept
    {
        if (drawsRandomValues())
            randomValue();
        else
            core.advancePhase();
    }

    // n values into out, as n calls of getLFOValue give them; the rate must not change meanwhile.
    void fillValues (float* out, int n) noexcept
    {
        if (! drawsRandomValues())
        {
            core.fillValues (out, n);
            return;
        }
        for (int i = 0; i < n; ++i)
            out[i] = randomValue();
    }

    // The rate's part of a block in which nothing moves: true when the LFO keeps its rate for the
    // whole block (a free rate unmodulated at the matrix destination, no ramp running). A free
    // rate first becomes the ramp's target, as the block's first sample would make it.
    bool rateSettledForBlock (int destination) noexcept;

    float getRate() const noexcept { return core.frequency[0]; }
    int getWave() const noexcept { return core.wave; }
    float getPhase() const noexcept { return core.phase[0]; }
    void seedRandom (uint32_t seed) noexcept { randomState = seed != 0 ? seed : 0x2545f491u; }

    // Binds the owner's LFO parameters (raw values), once they are created.
    void bindParameters (std::atomic<float>* wave, std::atomic<float>* synch, std::atomic<float>* timeBeats,
                         std::atomic<float>* freeRate) noexcept;

    // The owner's prepare: phase 0, the rate ramp of rampLength at the free rate, re-timed, and the
    // LFO set up with the parameter's wave.
    void prepare (int sampleRate, int rampLength) noexcept;

    // The owner's updateTiming: re-times the rate ramp (see retimeRateRamp).
    void retime() noexcept;

    // The LFO set up with the parameter's wave. While synced the LFO keeps the rate the tempo gave
    // it (the ramp's present value): a wave change must not drop a synced sweep back to the free
    // rate until the next tempo change.
    void applyWave() noexcept;

    // The owner's parameter marks, taken at the start of a block: a new wave first, then the
    // timing, which may start a glide.
    void applyMarks (uint64_t marks, int waveIndex, int synchIndex, int timeBeatsIndex, int freeRateIndex) noexcept;

    bool isFree() const noexcept;

    // Per sample, free-running only: the modulated free rate becomes the ramp's target.
    void followFreeRate (float rateHz) noexcept;

    // Per sample: while the rate ramp moves, its next value becomes the LFO's rate.
    void stepRate() noexcept;

    // Re-times the LFO-rate ramp of a flanger or phaser. Free: the target becomes the free rate.
    // Synced: with no tempo (0 bpm) nothing changes; otherwise the period is the beat division of
    // timeBeats (0 outside 0..18) at 60000 / bpm ms per beat (500 below 3 bpm), limited to
    // 0.1..100000 ms, and the ramp glides from 1 Hz to 1 / period.
    static void retimeRateRamp (Ramp& rateRamp, bool synced, float freeRateHz, int timeBeats, double bpm) noexcept;

    // The beat division of a time-beats index (1/256 .. 64 beats), 0 outside 0..18.
    static double beatFraction (int timeBeats) noexcept;

private:
    bool drawsRandomValues() const noexcept { return core.active && (core.wave == kNoise || core.wave == kSampleAndHold); }
    // The value of a random wave; advances the phase like every other wave.
    float randomValue() noexcept;
    float nextRandomBipolar() noexcept;

    CModDelayLFO core;
    CQUOXSettings* settings = nullptr;
    Ramp rateRamp;
    int sampleRate = 44100;
    std::atomic<float>* waveParameter = nullptr;
    std::atomic<float>* synchParameter = nullptr;
    std::atomic<float>* timeBeatsParameter = nullptr;
    std::atomic<float>* freeRateParameter = nullptr;
    uint32_t randomState = 0x2545f491u;
    float sampleHoldValue = 0.0f;
    float sampleHoldCounter = -1.0f;
};
