#pragma once

#include "engine/voice/QUOXLinearRamp.h"

#include <cstdint>

// STAND-IN SEAM: the least oscillator a voice needs to sound until the oscillator core and the
// wavetable renderer of the oscillator banks are merged. It keeps the pitch rules of the real
// oscillator (note frequency, octave, cents, detune per unison slot, pitch modulation, bends, glide)
// and renders each unison slot as a band-limited sawtooth (two-sample polynomial step correction),
// slots spread across the stereo field. The voice calls it only through updateParameters,
// setMIDINote, resetPhaseForNote, updatePhaseIncrement and render, the same seam the bank
// oscillator will fill. Plain data: copying one copies its whole playing state.
class StandInBankOscillator
{
public:
    static constexpr int kMaxSlots = 24;

    void init (int sampleRateToUse);
    // Stores the values and recomputes the note frequency and every slot when something changed.
    void updateParameters (int sampleRateToUse, int unison, int octaveToUse, float baseFrequencyToUse, float centsToUse);
    void setMIDINote (int note);
    // A random phase (from the voice's generator) or the start phase 0.
    void resetPhaseForNote (int slot, bool randomPhase, uint32_t& randomState);
    void updatePhaseIncrement (int slot);
    void updateAllIncrements();
    float commonIncrement() const;
    void setGlideLength (int samples);

    // Adds n samples of all unison slots into left/right and advances the phases.
    void render (float* left, float* right, int n);

    int sampleRate = 44100;
    int unisonCount = 1;
    int octave = 0;
    float baseFrequency = 440.0f;
    float cents = 0.0f;
    int midiNote = 60;
    float noteFrequency = 261.6256f;
    QUOXLinearRamp glide;
    bool noteReceived = false;
    float centsOffset = 0.0f;
    float pitchModulation = 0.0f;
    float globalBendFactor = 1.0f;
    float bendFactor = 1.0f;
    alignas (16) float slotPhase[kMaxSlots] {};
    alignas (16) float slotIncrement[kMaxSlots] {};
    alignas (16) float slotDetune[kMaxSlots] {};
};
