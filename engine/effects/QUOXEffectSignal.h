#pragma once

#include "engine/dsp/CQUOXBiQuad.h"
#include "engine/dsp/QUOXSimd.h"
#include "engine/effects/FXModulatedValue.h"
#include "engine/effects/FXSlot.h"
#include "engine/effects/QUOXEffectParameters.h"
#include "engine/modulation/CQUOXSettings.h"
#include "engine/modulation/ModMatrixPosition.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>

// What the signal paths of the bus effects share: how a parameter change reaches the audio
// thread, where a modulated value is asked for, the smoother type, and the output guard.

using QUOXLinearSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

// The listener callback of an effect, on whichever thread changed the value. The on/off switch acts
// at once (it only sets flags); every other parameter is only marked, and the audio thread takes the
// marks at the start of its next block and recomputes what depends on them. Ids are recognised by
// their bus-1 form, so the "_bus2"/"_bus3" ids of the other buses take the same rows.
template <class Effect, std::size_t N>
void routeEffectParameterChange (Effect& effect, const std::array<QUOXEffectParameterRow<Effect>, N>& rows,
                                 const juce::String& parameterID, float newValue)
{
    for (const auto& row : rows)
    {
        if (! matchesBaseID (parameterID, row.id))
            continue;
        if ((row.flags & kOnOffSwitch) != 0)
            applyOnOffValue (effect, newValue);
        else
            effect.markParameterChanged (row.localIndex);
        return;
    }
}

inline bool isParameterMarked (uint64_t marks, int localIndex) noexcept
{
    return (marks & (uint64_t { 1 } << localIndex)) != 0;
}

// The start of every effect's block: false when the effect is fully off, and the bus buffer then
// passes untouched. An effect that starts a fade-in from nothing (switched on again after its
// fade-out ended) first runs forget: clear its filter histories, lines and frames, so that nothing
// it heard before it went silent sounds again. The wet part weighs 0 at that point, so the clear
// itself is inaudible.
template <class Forget>
bool beginEffectBlock (CQUOXEffect& effect, Forget&& forget)
{
    const bool isOff = effect.m_bIsOff.load();
    if (isOff && effect.m_bShallBeOff.load())
        return false;
    if (isOff && effect.m_iSoftFadeCounter == 0)
        forget();
    return true;
}

// The matrix is asked at the voice the running bus published for the block (the oldest sounding
// voice) and at the sample of the base rate: an oversampled effect runs four samples per base sample.
inline ModMatrixPosition effectModPosition (const CQUOXEffect& effect, int sample) noexcept
{
    return fxModulationPosition (effect, sample);
}

// The parameter's value moved by the modulation matrix; the plain value when the effect has no
// settings (an effect that was never initialised by a bus).
inline float modulatedValue (CQUOXSettings* settings, std::atomic<float>* parameter, int destination,
                             const ModMatrixPosition& position) noexcept
{
    if (parameter == nullptr)
        return 0.0f;
    // An unmodulated destination (the usual case) gives the raw value, as the matrix itself would,
    // without the call.
    if (settings == nullptr || destination < 0 || destination >= CQUOXSettings::kNumDestinations
        || ! settings->m_bDestinationModulated[(size_t) destination].load (std::memory_order_relaxed))
        return parameter->load (std::memory_order_relaxed);
    return settings->getParameterValueWithMatrixModulation (parameter, destination, &position, nullptr);
}

inline float rawValue (std::atomic<float>* parameter) noexcept
{
    return parameter != nullptr ? parameter->load (std::memory_order_relaxed) : 0.0f;
}

// A choice or switch read as a whole number, toward zero; NaN counts as 0.
inline int rawIndex (std::atomic<float>* parameter) noexcept
{
    const float value = rawValue (parameter);
    if (! (value > -1.0e6f && value < 1.0e6f))
        return 0;
    return (int) value;
}

// A block is processed unless the effect is fully off (then the buffer passes untouched) or the
// buffer lacks the two channels every effect works on.
inline bool shouldProcessEffect (const CQUOXEffect& effect, const juce::AudioSampleBuffer& buffer) noexcept
{
    if (effect.m_bIsOff.load() && effect.m_bShallBeOff.load())
        return false;
    return buffer.getNumChannels() >= 2;
}

// The smoother's next value with the given target.
inline float followTarget (QUOXLinearSmoother& smoother, float target) noexcept
{
    smoother.setTargetValue (target);
    return smoother.getNextValue();
}

// Ramp length of the effects' smoothers: floor (seconds x rate); 0 makes every new value jump.
inline int smootherRampSamples (int sampleRate, double seconds) noexcept
{
    const int samples = (int) std::floor (seconds * (double) sampleRate);
    return samples > 0 ? samples : 0;
}

// A smoother restarted for the rate with its value snapped to the parameter's current value, so a
// prepared effect starts at the set value instead of ramping up from the construction default.
inline void resetSmoother (QUOXLinearSmoother& smoother, int rampSamples, float value) noexcept
{
    smoother.reset (rampSamples);
    smoother.setCurrentAndTargetValue (std::isfinite (value) ? value : 0.0f);
}

// The blow-up test of the effects' outputs: a level at or beyond 10 in magnitude (20 dB over full
// scale) only comes from a runaway inside the effect, a NaN or infinity from anything at all.
inline bool quoxOutputRunaway (float value) noexcept
{
    return ! (value > -10.0f && value < 10.0f);
}

// What a tripping sample is written as: the unprocessed input when it is itself a sane value,
// otherwise silence. The runaway value never leaves the effect.
inline float quoxSafeFallback (float input) noexcept
{
    return quoxOutputRunaway (input) ? 0.0f : input;
}

// Beat value of a time-in-beats index ("1/256" .. "64"); 0 for an index outside the list.
inline double timeBeatsValue (float index) noexcept
{
    static constexpr double kValues[] = { 1.0 / 256, 1.0 / 128, 1.0 / 64, 1.0 / 32, 1.0 / 16, 1.0 / 9, 1.0 / 8,
                                          1.0 / 4,   1.0 / 3,   1.0 / 2,  1.0,      1.5,      2.0,      3.0,
                                          4.0,       8.0,       16.0,     32.0,     64.0 };
    constexpr int count = (int) (sizeof (kValues) / sizeof (kValues[0]));
    if (! (index >= 0.0f && index < (float) count))
        return 0.0;
    return kValues[(int) index];
}

// Rate of a tempo-synced effect LFO: one cycle per beat fraction, the period limited to
// 0.1 .. 100000 ms; below 3 beats per minute a beat lasts 500 ms.
inline float syncedRateHz (float beatsIndex, double bpm) noexcept
{
    const double msPerBeat = bpm < 3.0 ? 500.0 : 60000.0 / bpm;
    const double period = juce::jlimit (0.1, 100000.0, timeBeatsValue (beatsIndex) * msPerBeat);
    return (float) (1.0 / (0.001 * period));
}

// The re-timing of an effect LFO's rate smoother. Free running: the rate parameter becomes the
// target. Synced with a tempo: the rate restarts from 1 Hz and ramps to the synced rate. Synced
// without a tempo (0 beats per minute): the rate stays as it is.
inline void retimeEffectLFO (QUOXLinearSmoother& rate, CQUOXSettings* settings, std::atomic<float>* sync,
                             std::atomic<float>* freeRate, std::atomic<float>* beatsIndex) noexcept
{
    if (rawValue (sync) == 0.0f)
    {
        rate.setTargetValue (rawValue (freeRate));
        return;
    }
    const double bpm = settings != nullptr ? settings->m_dBpm.load (std::memory_order_relaxed) : 0.0;
    if (bpm == 0.0 || ! std::isfinite (bpm))
        return;
    rate.setCurrentAndTargetValue (1.0f);
    rate.setTargetValue (syncedRateHz (rawValue (beatsIndex), bpm));
}

// The smoother's target set from the parameter's modulated value, then its next value.
inline float nextModulatedValue (QUOXLinearSmoother& smoother, CQUOXSettings* settings, std::atomic<float>* parameter,
                                 int destination, const ModMatrixPosition& position) noexcept
{
    smoother.setTargetValue (modulatedValue (settings, parameter, destination, position));
    return smoother.getNextValue();
}

// The per-sample loop of an effect over channels 0 and 1 of the bus buffer (never more samples
// than it holds, nothing when it has fewer than two channels), from sample first on. For each
// sample it steps the soft fade and calls body (fadeCounter, position, left, right) with the matrix
// position of the sample and the two samples to change in place.
template <class Body>
void forEachStereoSample (CQUOXEffect& effect, juce::AudioSampleBuffer& buffer, int numSamples, Body&& body, int first = 0)
{
    if (buffer.getNumChannels() < 2 || numSamples <= 0)
        return;
    numSamples = juce::jmin (numSamples, buffer.getNumSamples());
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    for (int i = juce::jmax (first, 0); i < numSamples; ++i)
    {
        const int counter = effect.softFadeStep();
        body (counter, effectModPosition (effect, i), left[i], right[i]);
    }
}

// ---------------------------------------------------------------------------------------------
// Blocks in which nothing moves
//
// Most blocks run with every value at rest: no matrix slot aims at the effect, no smoother is
// ramping, the effect is fully on. Such a block is run by a loop that reads the values once, which
// gives the same samples as asking for them on every sample.

// True when the effect is fully on and not switching: the soft fade then stands at its full length
// on every sample until something in the block restarts it. The counter is set as the fade's own
// step sets it.
inline bool beginSteadyBlock (CQUOXEffect& effect) noexcept
{
    if (effect.m_bShallBeOff.load (std::memory_order_relaxed) || effect.m_bIsOff.load (std::memory_order_relaxed))
        return false;
    effect.m_iSoftFadeCounter = CQUOXEffect::kSoftFadeLength;
    return true;
}

// Marks the one-sample body of an effect (a lambda, after its noexcept; a function, before it) as
// always inlined: it is called from the steady loop and from the sample-by-sample path, and a call
// per sample would keep its filter histories in memory instead of registers.
#if defined(__GNUC__) || defined(__clang__)
 #define QUOX_EFFECT_STEP __attribute__ ((always_inline))
#else
 #define QUOX_EFFECT_STEP
#endif

// The loop of a steady block: step (i) for i = 0, 1, .. n - 1 until one reports that the guard
// tripped. Returns the index after the last sample run; tripped tells whether the guard tripped.
template <class Step>
int runUntilTripped (int n, bool& tripped, Step&& step)
{
    int i = 0;
    tripped = false;
    while (i < n && ! tripped)
        tripped = step (i++);
    return i;
}

// True when no matrix slot aims at the destination (or there is no matrix): value is then the
// parameter's raw value for every sample of the block.
inline bool unmodulatedForBlock (const CQUOXSettings* settings, std::atomic<float>* parameter, int destination,
                                 float& value) noexcept
{
    value = rawValue (parameter);
    if (parameter == nullptr || settings == nullptr)
        return true;
    return destination < 0 || destination >= CQUOXSettings::kNumDestinations
           || ! settings->m_bDestinationModulated[(size_t) destination].load (std::memory_order_relaxed);
}

// The same for a smoothed parameter: true when it is unmodulated and its smoother, given the raw
// value as its target, is not ramping; value is then what the smoother gives on every sample.
inline bool settledForBlock (QUOXLinearSmoother& smoother, const CQUOXSettings* settings, std::atomic<float>* parameter,
                             int destination, float& value) noexcept
{
    float raw = 0.0f;
    if (! unmodulatedForBlock (settings, parameter, destination, raw))
        return false;
    smoother.setTargetValue (raw);
    if (smoother.isSmoothing())
        return false;
    value = smoother.getTargetValue();
    return true;
}

// The same for a value already read for the block (see FXModulatedValue::beginBlock): the answer
// above without reading the parameter and the matrix flag a second time.
inline bool settledForBlock (QUOXLinearSmoother& smoother, const FXModulatedValue& read, float& value) noexcept
{
    if (read.modulated)
        return false;
    smoother.setTargetValue (read.raw);
    if (smoother.isSmoothing())
        return false;
    value = smoother.getTargetValue();
    return true;
}

// One step of a second-order section with the rules of CQUOXBiQuad::processSample (tiny outputs
// to 0, output limited to -2..2, a non-finite step clears the history and gives 0), inlined into
// the effects' sample loops where the call itself is most of the cost.
inline double runBiQuad (CQUOXBiQuad& s, double x) noexcept
{
    double y = s.m_f_a0 * x + s.m_f_a1 * s.m_f_Xz_1 + s.m_f_a2 * s.m_f_Xz_2 - s.m_f_b1 * s.m_f_Yz_1 - s.m_f_b2 * s.m_f_Yz_2;
    if (! std::isfinite (y) || ! std::isfinite (x)) [[unlikely]]
    {
        s.flushHistory();
        return 0.0;
    }
    y = (y > -1.0e-8 && y < 1.0e-8) ? 0.0 : y;
    y = y < -2.0 ? -2.0 : (y > 2.0 ? 2.0 : y);
    s.m_f_Xz_2 = s.m_f_Xz_1;
    s.m_f_Xz_1 = x;
    s.m_f_Yz_2 = s.m_f_Yz_1;
    s.m_f_Yz_1 = y;
    return y;
}

inline float runBiQuad (CQUOXBiQuad& s, float x) noexcept
{
    return (float) runBiQuad (s, (double) x);
}

// Writes gain x the mixed pair into the outputs, unless either side has run away: then the outputs
// get gain x the safe fallback of the inputs and true is returned, and the caller resets its state.
inline bool writeGuardedPair (float& left, float& right, float mixedL, float mixedR, float inL, float inR,
                              float gain) noexcept
{
    if (quoxOutputRunaway (mixedL) || quoxOutputRunaway (mixedR))
    {
        left = gain * quoxSafeFallback (inL);
        right = gain * quoxSafeFallback (inR);
        return true;
    }
    left = gain * mixedL;
    right = gain * mixedR;
    return false;
}

// The histories of a left and a right section as pairs (lane 0 left, lane 1 right), for the loops
// that run both sections side by side, and written back.
struct StereoBiQuadHistory
{
    StereoBiQuadHistory (const CQUOXBiQuad& l, const CQUOXBiQuad& r) noexcept
        : x1 (l.m_f_Xz_1, r.m_f_Xz_1), x2 (l.m_f_Xz_2, r.m_f_Xz_2), y1 (l.m_f_Yz_1, r.m_f_Yz_1), y2 (l.m_f_Yz_2, r.m_f_Yz_2)
    {
    }

    void store (CQUOXBiQuad& l, CQUOXBiQuad& r) const noexcept
    {
        l.m_f_Xz_1 = x1.lane0();
        r.m_f_Xz_1 = x1.lane1();
        l.m_f_Xz_2 = x2.lane0();
        r.m_f_Xz_2 = x2.lane1();
        l.m_f_Yz_1 = y1.lane0();
        r.m_f_Yz_1 = y1.lane1();
        l.m_f_Yz_2 = y2.lane0();
        r.m_f_Yz_2 = y2.lane1();
    }

    QUOXSimdPair x1, x2, y1, y2;
};

// The left and right section of one stereo filter (the same coefficients, two histories) run side
// by side, each lane with the rules of runBiQuad and bit for bit its result. The coefficients and
// the history are held in the object for a sample loop; store() writes the history back.
class StereoBiQuad : private StereoBiQuadHistory
{
public:
    StereoBiQuad (CQUOXBiQuad& l, CQUOXBiQuad& r) noexcept
        : StereoBiQuadHistory (l, r), left (l), right (r), a0 (l.m_f_a0), a1 (l.m_f_a1), a2 (l.m_f_a2), b1 (l.m_f_b1),
          b2 (l.m_f_b2)
    {
    }

    // True when the two sections share their coefficients, as the pair assumes.
    static bool canPair (const CQUOXBiQuad& l, const CQUOXBiQuad& r) noexcept
    {
        return l.m_f_a0 == r.m_f_a0 && l.m_f_a1 == r.m_f_a1 && l.m_f_a2 == r.m_f_a2 && l.m_f_b1 == r.m_f_b1
               && l.m_f_b2 == r.m_f_b2;
    }

    QUOXSimdPair run (QUOXSimdPair x) noexcept
    {
        QUOXSimdPair y = a0 * x + a1 * x1 + a2 * x2 - b1 * y1 - b2 * y2;
        if (! (y.allFinite() && x.allFinite())) [[unlikely]]
            return runApart (x);
        // The limit and the test for tiny values side by side (the limit leaves tiny values as
        // they are), which shortens the recursion from one sample to the next.
        const auto tiny = QUOXSimdPair::lessThan (QUOXSimdPair::abs (y), QUOXSimdPair (1.0e-8));
        y = QUOXSimdPair::select (tiny, QUOXSimdPair(), QUOXSimdPair::min (QUOXSimdPair::max (y, QUOXSimdPair (-2.0)), QUOXSimdPair (2.0)));
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    void store() noexcept { StereoBiQuadHistory::store (left, right); }

private:
    void load() noexcept { static_cast<StereoBiQuadHistory&> (*this) = StereoBiQuadHistory (left, right); }

    // A non-finite lane: each section takes its own step (one of them clears its history).
    QUOXSimdPair runApart (QUOXSimdPair x) noexcept
    {
        store();
        const double yl = runBiQuad (left, x.lane0());
        const double yr = runBiQuad (right, x.lane1());
        load();
        return QUOXSimdPair (yl, yr);
    }

    CQUOXBiQuad& left;
    CQUOXBiQuad& right;
    QUOXSimdPair a0, a1, a2, b1, b2;
};
