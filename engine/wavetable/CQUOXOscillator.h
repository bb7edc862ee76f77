#pragma once

#include "engine/dsp/CQUOXBiQuad.h"
#include "engine/wavetable/CopyableAtomic.h"
#include "engine/wavetable/HeldPhaseRun.h"
#include "engine/wavetable/QUOXPitchIncrementKernels.h"
#include "engine/wavetable/QUOXGlide.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <limits>

class CQUOXSettings;
class CQUOXOscillatorBank;
class CQUOXParamState;

// The one pitch-and-phase engine of the synthesiser. The same object is
// - a voice's wavetable oscillator of one bank (wave 7): phases and increments of up to 24 unison
//   slots, pitch from note, tuning, octave, cents, bends, frequency modulation, glide and drift; the
//   voice advances the phases and fills the per-slot buffers that CQUOXWaveTable::renderForVoice reads;
// - the voice's noise source (wave 4: filtered white, pink or brown noise);
// - every LFO (waves 0 to 6), one sample per getLFOValue call;
// - the plain phase counter of the Sample&Hold wave.
//
// Owners write the public fields listed below directly (the voice writes frequencyModulation,
// pitchBend, globalPitchBend, frequencyOffsetHz, unisonDetune and the phases; the synthesiser writes
// retriggerCountdown). Audio thread only; the set-up calls coming from parameter listeners write
// plain fields without a lock, as the engine expects of them.
//
// Nothing here allocates after construction except prepareSlotBuffers, which belongs to prepare.
// Per sample there is no exp2, pow or division on the wavetable path: pitch factors come from the
// settings' power-of-two tables and increments are multiplied by the stored reciprocal rate.
class CQUOXOscillator
{
public:
    static constexpr int kNumSlots = 24;
    static constexpr int kInitialSlotBufferSize = 16;
    static constexpr int kDefaultSampleRate = 44100;
    static constexpr int kWaveSine = 0;
    static constexpr int kWaveSaw = 1;
    static constexpr int kWaveTriangle = 2;
    static constexpr int kWavePulse = 3;
    static constexpr int kWaveNoise = 4;
    static constexpr int kWaveSawSine = 5;
    static constexpr int kWaveSampleAndHold = 6;
    static constexpr int kWaveWavetable = 7;
    static constexpr int kWaveNotSet = 999;
    static constexpr int kRetriggerFadeLength = 30;

    CQUOXOscillator();
    ~CQUOXOscillator();

    CQUOXOscillator (const CQUOXOscillator&) = delete;
    CQUOXOscillator& operator= (const CQUOXOscillator&) = delete;

    // Binds the settings and clears the run state (see the .cpp for the full list).
    void init (CQUOXSettings* settings);
    // Stores the sample rate always; the rest only when wave, tuning, unison count, portamento or
    // poly mode changed, then recomputes the note frequency and every slot's increment.
    void updateParameters (int sampleRate, int wave, int numOscillators, float baseFrequency, int octave, float cents);
    // A glide from the sounding pitch: the voice sets the time with glide.reset (steps) and the old
    // note's frequency as current value, then glide.setTargetValue (new frequency) before this call;
    // with no glide running the note jumps.
    void setMIDINote (int note);
    // Recomputes frequency[slot] and phaseIncrement[slot], one drift step included. While
    // m_fPortamento is above 0 the call for slot 0 also advances the glide by one sample (the other
    // slots read the same glide value), so a voice calling it per sample needs no glide.skip; one
    // that calls it once per sub-block adds glide.skip (numSamples - 1).
    void updatePhaseIncrement (int slot);
    // The same for slots 0 to numSlots - 1 in order (what calling it per slot does), the tuning
    // and the switches read once. A caller whose pitch inputs move at every call (a modulated
    // detune or pitch) passes inputsMove: the check for unchanged inputs would only cost there.
    void updatePhaseIncrements (int numSlots, bool inputsMove = false);
    // True when updatePhaseIncrements (numSlots) would return with nothing changed: no drift, no
    // glide, and the inputs of its last held update, bit for bit. Reads the switches as they are.
    bool holdsIncrements (int numSlots) const noexcept;
    // holdsIncrements with its held record and inputs known to stand as they stood when it last
    // said yes (nothing but a render that left them as they were ran since): the switches alone.
    bool switchesStand() const noexcept;
    // Slot 0's increments for a pitch that moves at every sample with one unison slot: update u
    // (0 <= u < count) is what updatePhaseIncrements (1) gives after cents = centsRun[u] (the held
    // cents when centsRun is null) and frequencyModulation = modulationRun[u]; increments[u] takes
    // its increment, and the oscillator is left as after the last of the calls. False, with nothing
    // changed, while the bank's drift is on: its random walk steps at every call.
    // ratioRun, where given, holds what tuningRatios gives for centsRun, worked out already.
    // modulationForm says how modulationRun gives frequencyModulation: as it stands, as the matrix's
    // percent (scaled by 0.01f as the voice scales it), or not at all (0, modulationRun unread).
    bool followPitchRun (const float* centsRun, const float* modulationRun, int count, float* increments,
                         const float* ratioRun = nullptr,
                         QUOXPitchIncrementKernels::Modulation modulationForm = QUOXPitchIncrementKernels::Modulation::values) noexcept;
    // The tuning ratio of the wavetable path (octave and the given cents) for each of count cents
    // values, as an update with those cents multiplies the frequency by it.
    void tuningRatios (const float* centsRun, int count, float* ratios) const noexcept;
    bool canFollowPitchRun() noexcept;
    // The run that gives the increments updatePhaseIncrements (numSlots, true) would set if the
    // slots' detune factors were run.bases[0 .. numSlots) and the rest of the pitch stayed as it
    // stands: QUOXPitchIncrementKernels::increments (run, numSlots, ...) works them out, one slot
    // per update. False while that call would change more than the increments: a drift steps, a
    // glide moves, or a frequency modulation stands (which the run's slots do not carry).
    bool slotDetuneRun (QUOXPitchIncrementKernels::Run& run) noexcept;
    void resetPhase (int slot);
    void resetPhaseForNote (int slot, bool isLFO);
    // One LFO (or noise) sample; advances phase[0].
    float getLFOValue (float* out);
    // n samples into out, as n calls of getLFOValue give them, bit for bit; the owner keeps the
    // increment as it is meanwhile. The shaped waves run in one loop with the set-up read once;
    // the ramp parameter is read once per run.
    void getLFOValues (float* out, int n);
    // getLFOValues (outs[k], n) for each of count LFOs (different objects), with the same samples.
    static void getLFOValuesOfMany (CQUOXOscillator* const* lfos, float* const* outs, int count, int n);

    // Sizes the 48 per-slot buffers for sub-blocks of up to maxSamples (message thread, prepare).
    void prepareSlotBuffers (int maxSamples);
    int getSlotBufferSize() const noexcept { return m_slotBufferSize; }
    // Voice helper for a sub-block whose slot increments stay as they are: for slots 0 to
    // numSlots - 1 writes numSamples phases (each the phase before its step) and increments into the
    // slot buffers from index startSample and leaves phase[] advanced and wrapped into [0, 1). Four
    // samples per vector; non-finite phases restart at 0. A range past the buffer size is cut to it.
    // The renderer reads only slot 0's increments (the copy it plays and the cycle length):
    // incrementsOfEverySlot false leaves the other slots' increment buffers as they are.
    void fillPhaseBuffers (int numSlots, int startSample, int numSamples, bool incrementsOfEverySlot = true);
    // The same for a voice whose pitch moves per sample: it has written the per-sample increments of
    // slots 0 to numSlots - 1 into the increment buffers (from startSample); this writes the phases
    // (each the phase before its step) and leaves phase[] advanced. Increments up to a few cycles
    // per sample wrap correctly; non-finite ones restart the slot at 0. With wraps given, also writes
    // there slot 0's cycle ends as QUOXWavetableKernels::findPhaseWraps finds them and returns their
    // count; -1 when it did not (no wraps asked for, or a range cut to the buffer).
    int integratePhaseBuffers (int numSlots, int startSample, int numSamples, int* wraps = nullptr);
    // The same phases, wraps and result with the slots summed two at a time, whose independent
    // carry chains then overlap (OscillatorSlotIntegration.cpp).
    int integrateSlotPhaseBuffers (int numSlots, int startSample, int numSamples, int* wraps = nullptr);
    // fillPhaseBuffers with the phases left unwritten until a render needs them: leaves phase[] and
    // slot 0's increments as that call does and describes the sub-block's phases in heldPhases
    // until the next fill; writeHeldPhases then writes what fillPhaseBuffers would have written.
    void holdPhases (int numSlots, int startSample, int numSamples);
    void writeHeldPhases() noexcept;

    // A voice's phases with a moving phase offset ----------------------------------------------
    // fillPhaseBuffers (numSlots, startSample, numSamples, false) followed, slot by slot, by
    // QUOXWavetableKernels::addScaledAndWrap of offsets[0 .. numSamples - 1] x scale, in one pass
    // per slot; offsets is read from its index 0, for the range asked for (a range cut to the
    // buffer has the offsets of its first samples added).
    void fillPhaseBuffersAddingScaled (int numSlots, int startSample, int numSamples, const float* offsets, float scale);

    // Wraps a phase into [0, 1); anything not finite becomes 0.
    static float wrapPhase (float p) noexcept;
    static double wrapPhaseExact (double p) noexcept;
    // Repeatable random sources (drift, random start phase, noise, sample and hold).
    void seedRandom (uint32_t seed) noexcept;

    // Fields, in the order the engine knows them ------------------------------------------------
    bool invertOutput = false;
    int32_t retriggerCountdown = 0;
    // The LFO's latest output; the LFO wave display reads it on the message thread.
    CopyableAtomic<float> lastValue { 0.0f };
    int32_t bipolar = 1;
    CQUOXBiQuad lowCutFilter;
    CQUOXBiQuad highCutFilter;
    juce::OwnedArray<juce::AudioBuffer<float>> phaseBuffers;
    float* phaseBufferData[kNumSlots] {};
    juce::OwnedArray<juce::AudioBuffer<float>> incrementBuffers;
    float* incrementBufferData[kNumSlots] {};
    // Set by holdPhases, cleared by the fills.
    HeldPhaseRun heldPhases;
    int32_t numOscillators = -1;
    CQUOXSettings* settings = nullptr;
    // Kept in double between calls: where a host's block boundaries fall must not change the
    // rounding that accumulates over a long note, so every block size plays the same phases.
    double phase[kNumSlots] {};
    alignas (16) float phaseIncrement[kNumSlots] {};
    float unisonDetune[kNumSlots] {};
    float frequency[kNumSlots] {};
    float drift[kNumSlots] {};
    float driftState[kNumSlots] {};
    bool active = false;
    int32_t midiNote = 0;
    float noteFrequency = 0.0f;
    int32_t wave = kWaveNotSet;
    float baseFrequency = 0.0f;
    int32_t octave = 0;
    float cents = 0.0f;
    float pitchBend = 1.0f;
    float globalPitchBend = 1.0f;
    float frequencyModulation = 0.0f;
    float cachedPortamento = 0.0f;
    int32_t cachedPolyMode = 0;
    bool isLFO = false;
    int32_t lfoNumber = 0;
    float rampLevel = 1.0f;
    CQUOXOscillatorBank* bank = nullptr;
    int32_t randomSeedValue = 0;
    float sampleHoldValue = 0.0f;
    float sampleHoldCounter = -1.0f;
    int32_t sampleRate = kDefaultSampleRate;
    QUOXGlide glide;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> lowCutSmoother;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> highCutSmoother;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> resonanceSmoother;
    bool firstSample = true;
    float brownState = 0.0f;
    float brownRaw = 0.0f;
    float pinkState[7] {};
    float lastLowCut = 0.0f;
    float lastHighCut = 0.0f;
    float lastQ = 0.0f;
    float frequencyOffsetHz = 0.0f;
    // A voice's bank that renders a held state takes a short route through its render while
    // nothing that render reads moves. Tests turn the route off (for a bank that takes the full
    // render at every call) and count the routes taken.
    bool takesSteadyRoute = true;
    uint32_t steadyRoutesTaken = 0;

private:
    // What every slot's increment shares: the drift and glide switches and the tuning ratio.
    struct PitchTerms
    {
        bool drift = false, gliding = false, wavetable = false;
        float ratio = 1.0f;
    };
    PitchTerms pitchTerms() noexcept;
    // pitchTerms in two steps: the switches and the path, then the tuning ratio of the path.
    PitchTerms pitchSwitches() noexcept;
    // The switches read where pitchSwitches last found them.
    PitchTerms switchesAsTheyStand() const noexcept;
    float tuningRatio (bool wavetable) noexcept;
    // The held update's inputs (kHeldInputs values, as bits) and their compare with the held set:
    // every input at once, without a branch for each.
    void heldInputs (uint32_t* inputs) const noexcept;
    bool holdsIncrementsFor (int numSlots) const noexcept;
    bool switchesStandAsFound() const noexcept;
    void updateSlotIncrement (int slot, const PitchTerms& terms) noexcept;
    // 2^octaves from the settings' power tables, as the wavetable path tunes.
    float wavetableRatio (float octaves) const noexcept;
    float readParameter (std::atomic<float>* value, float fallback) const noexcept;
    // The LFO run in its steps: the samples that go one call at a time (returning where the shaped
    // run starts, n when nothing is left), the run's first phase (returning the phase after it),
    // and the shapes, levels and state from the phases in out[i..n) and the phase after them.
    int startLFORun (float* out, int n);
    bool stepsBelowACycle() const noexcept;
    float firstRunPhases (float* out, int i) const noexcept;
    void finishLFORun (float* out, int i, int n, float ph);
    // Shared LFO runs (getLFOValuesOfMany): whether other's run of the same length would give this
    // one's samples and leave its state, bit for bit (both shaped LFOs with no retrigger fade, and
    // every field the run reads alike); and taking over such a run's samples and the state it left.
    bool runsAlike (const CQUOXOscillator& other) const noexcept;
    void takeRunOf (const CQUOXOscillator& leader, const float* leaderOut, float* out, int n) noexcept;
    // The runs of count LFOs side by side, each its own (getLFOValuesOfMany without the sharing).
    static void computeLFOValuesOfMany (CQUOXOscillator* const* lfos, float* const* outs, int count, int n);
    // The ramp parameter of this LFO, null where there is none.
    std::atomic<float>* lfoRampParameter() const noexcept;
    // One step of the fade-in from level, for the ramp's value in beats: the level of this sample.
    float rampLevelAfter (float level, float ramp) const noexcept;
    int bankIndex() const noexcept;
    float nextNoiseSample();
    float nextRandomUnit() noexcept;        // uniform in [0, 1), 32-bit source
    uint32_t nextRandomBits() noexcept;
    uint32_t nextRand() noexcept;            // 0 .. 2^31 - 1, the range of the C library's rand()
    void refreshSlotPointers();
    // Cuts a slot-buffer range to the slots and samples that exist; false when nothing is left.
    bool clampSlotRange (int& numSlots, int& startSample, int& numSamples) const noexcept;
    // The common start of both phase integrations: ends the held phases and clamps the range
    // (false when nothing is left); wraps becomes null when the range was cut to the buffer.
    bool beginPhaseIntegration (int& numSlots, int& startSample, int& numSamples, int*& wraps);
    std::atomic<float>* bankSwitch (int which) const noexcept;

    // Tuning ratios worked out at a time on the stack by a run that was not given them.
    static constexpr int kRatioChunk = 64;
    // Samples between two re-bases of the phase fill's running sums.
    static constexpr int kPhaseSpan = 64;

    uint32_t m_randomState = 0x9e3779b9u;
    // pitchTerms' memory: where the switches live, and the last tuning with its ratio.
    const CQUOXParamState* m_switchesState = nullptr;
    const CQUOXOscillatorBank* m_switchesBank = nullptr;
    std::atomic<float>* m_driftSwitch = nullptr;
    std::atomic<float>* m_portamentoValue = nullptr;
    float m_ratioTuning = std::numeric_limits<float>::quiet_NaN();
    bool m_ratioWavetable = false;
    const CQUOXSettings* m_ratioSettings = nullptr;
    float m_ratio = 1.0f;
    int m_slotBufferSize = kInitialSlotBufferSize;
    float m_inverseSampleRate = 1.0f / (float) kDefaultSampleRate;
    // What the last updatePhaseIncrements worked from when neither drift nor a glide moved it: the
    // same inputs, bit for bit, give the same increments, so a held note's sub-blocks do not work
    // them out again. Whatever else writes an increment or a frequency drops it (a slot count of
    // -1).
    static constexpr int kHeldInputs = 9;
    struct HeldIncrements
    {
        int32_t numSlots = -1;
        const CQUOXSettings* settings = nullptr;
        uint32_t inputs[kHeldInputs] {};
        uint32_t detune[kNumSlots] {};
    };
    HeldIncrements m_held;

};
