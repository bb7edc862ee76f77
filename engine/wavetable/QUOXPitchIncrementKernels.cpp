/*
 * Turns a run of pitch updates into phase increments, and a run of cents values into tuning
 * ratios, over plain arrays. Both passes work in groups of eight where AVX2 is present, then in
 * fours, then one sample at a time, each stage resuming at the index where the previous one
 * stopped. The increment pass switches on the run's base and modulation once and lands in a
 * template made for that pair, so its sample loops carry no such branch. The arithmetic is written
 * out once per width, and a change to one width must be made in the others, or a sample's bits
 * would depend on its place in the run.
 */
#include "engine/wavetable/QUOXPitchIncrementKernels.h"

#include "engine/dsp/QUOXCpuFeatures.h"
#include "engine/dsp/QUOXSimd.h"
#include "engine/wavetable/QUOXWavetableKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__GNUC__) && defined(__x86_64__)
 #include <immintrin.h>
 // Left undefined on other compilers and processors, where the #if tests below read it as 0 and
 // the four-lane form is the widest.
 #define QUOX_PITCH_AVX2 1
#endif

namespace
{
using Base = QUOXPitchIncrementKernels::Base;
using Modulation = QUOXPitchIncrementKernels::Modulation;
using Run = QUOXPitchIncrementKernels::Run;

template <Modulation M>
inline float modulationOne (const Run& r, int u) noexcept
{
    if constexpr (M == Modulation::none)
        return 0.0f;
    else if constexpr (M == Modulation::values)
        return r.modulationValues[u];
    else
        return r.modulationValues[u] * 0.01f;
}

template <Base B>
inline float baseOne (const Run& r, int u) noexcept
{
    if constexpr (B == Base::held)
        return r.held;
    else if constexpr (B == Base::heldTimesRatios)
        return r.held * r.ratios[u];
    else if constexpr (B == Base::values)
        return r.bases[u];
    else if constexpr (B == Base::valuesTimesRatio)
        return r.bases[u] * r.ratio;
    else
        return r.bases[u] * r.ratios[u];
}

// The one-sample update: the drift's 0 is added as the update adds it (it turns a -0 into +0).
template <Base B, Modulation M>
inline float frequencyOne (const Run& r, int u) noexcept
{
    // With hundredths, a modulation value of 50 gives m = 1.5; a held base of 440 and an offset of
    // 2 then give 440 * 1.5 + 0 + 2 = 662.
    const float m = 1.0f + modulationOne<M> (r, u);
    // A held base has detune, bend and globalBend multiplied in already, so applying them here
    // would count them twice.
    if constexpr (B == Base::held)
        return r.held * m + 0.0f + r.offset;
    else
        return baseOne<B> (r, u) * r.detune * r.bend * r.globalBend * m + 0.0f + r.offset;
}

// Loads the values of updates u to u + 3, so the caller must have four updates left. The loads are
// unaligned because neither the array nor u is held to a multiple of four.
template <Modulation M>
inline QUOXSimd modulationFour (const Run& r, int u) noexcept
{
    if constexpr (M == Modulation::none)
        return QUOXSimd (0.0f);
    else if constexpr (M == Modulation::values)
        return QUOXSimd::loadUnaligned (r.modulationValues + u);
    else
        return QUOXSimd::loadUnaligned (r.modulationValues + u) * QUOXSimd (0.01f);
}

template <Base B>
inline QUOXSimd baseFour (const Run& r, int u) noexcept
{
    if constexpr (B == Base::held)
        return QUOXSimd (r.held);
    else if constexpr (B == Base::heldTimesRatios)
        return QUOXSimd (r.held) * QUOXSimd::loadUnaligned (r.ratios + u);
    else if constexpr (B == Base::values)
        return QUOXSimd::loadUnaligned (r.bases + u);
    else if constexpr (B == Base::valuesTimesRatio)
        return QUOXSimd::loadUnaligned (r.bases + u) * QUOXSimd (r.ratio);
    else
        return QUOXSimd::loadUnaligned (r.bases + u) * QUOXSimd::loadUnaligned (r.ratios + u);
}

// Carries on at update from and returns the first update not done: with from = 8 and n = 15 it
// writes 8 to 11 and returns 12. Each group is loaded before it is stored, which lets out be
// r.bases itself; an out that starts a few samples later in the same array would overwrite bases
// not yet read.
template <Base B, Modulation M>
int incrementsFour (const Run r, int from, int n, float* out) noexcept
{
    const QUOXSimd one (1.0f), zero (0.0f), drift (0.0f), offset (r.offset), perSample (r.inverseRate), detune (r.detune),
        bend (r.bend), globalBend (r.globalBend);
    int u = from;
    for (; u + QUOXSimd::kLanes <= n; u += QUOXSimd::kLanes)
    {
        const QUOXSimd m = one + modulationFour<M> (r, u);
        QUOXSimd hz;
        if constexpr (B == Base::held)
            hz = baseFour<B> (r, u) * m + drift + offset;
        else
            hz = baseFour<B> (r, u) * detune * bend * globalBend * m + drift + offset;
        const QUOXSimd inc = hz * perSample;
        // inc - inc is 0 for a finite value and NaN for an infinity or a NaN. NaN equals nothing,
        // so exactly those lanes take the zero.
        QUOXSimd::select (QUOXSimd::equal (inc - inc, zero), inc, zero).storeUnaligned (out + u);
    }
    return u;
}

#if QUOX_PITCH_AVX2
 // Lets a single function use AVX2 instructions whatever the rest of the build targets. Such a
 // function may run only after quoxcpu::runsAvx2() has said yes, since the instructions fault on a
 // processor without them.
 #define QUOX_AVX2 __attribute__ ((target ("avx2")))

template <Modulation M>
QUOX_AVX2 inline __m256 modulationEight (const Run& r, int u) noexcept
{
    if constexpr (M == Modulation::none)
        return _mm256_setzero_ps();
    else if constexpr (M == Modulation::values)
        return _mm256_loadu_ps (r.modulationValues + u);
    else
        return _mm256_mul_ps (_mm256_loadu_ps (r.modulationValues + u), _mm256_set1_ps (0.01f));
}

template <Base B>
QUOX_AVX2 inline __m256 baseEight (const Run& r, int u) noexcept
{
    if constexpr (B == Base::held)
        return _mm256_set1_ps (r.held);
    else if constexpr (B == Base::heldTimesRatios)
        return _mm256_mul_ps (_mm256_set1_ps (r.held), _mm256_loadu_ps (r.ratios + u));
    else if constexpr (B == Base::values)
        return _mm256_loadu_ps (r.bases + u);
    else if constexpr (B == Base::valuesTimesRatio)
        return _mm256_mul_ps (_mm256_loadu_ps (r.bases + u), _mm256_set1_ps (r.ratio));
    else
        return _mm256_mul_ps (_mm256_loadu_ps (r.bases + u), _mm256_loadu_ps (r.ratios + u));
}

// incrementsFour eight samples at a time; returns how many it did. The run is a copy, so that the
// stores cannot be taken to change its fields.
template <Base B, Modulation M>
QUOX_AVX2 int incrementsEight (const Run r, int n, float* out) noexcept
{
    const __m256 one = _mm256_set1_ps (1.0f), zero = _mm256_setzero_ps(), offset = _mm256_set1_ps (r.offset),
                 perSample = _mm256_set1_ps (r.inverseRate), detune = _mm256_set1_ps (r.detune), bend = _mm256_set1_ps (r.bend),
                 globalBend = _mm256_set1_ps (r.globalBend);
    int u = 0;
    for (; u + 8 <= n; u += 8)
    {
        const __m256 m = _mm256_add_ps (one, modulationEight<M> (r, u));
        __m256 hz = baseEight<B> (r, u);
        if constexpr (B != Base::held)
            hz = _mm256_mul_ps (_mm256_mul_ps (_mm256_mul_ps (hz, detune), bend), globalBend);
        // Product and sums stay separate operations in the one-sample order: a fused multiply-add
        // would round once instead of twice and change the last bits.
        hz = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (hz, m), zero), offset);
        const __m256 inc = _mm256_mul_ps (hz, perSample);
        // The ordered comparison gives all ones for a finite lane and all zeros otherwise, so the
        // AND keeps the increment or leaves +0.
        _mm256_storeu_ps (out + u, _mm256_and_ps (_mm256_cmp_ps (_mm256_sub_ps (inc, inc), zero, _CMP_EQ_OQ), inc));
    }
    return u;
}

// The table entries of eight tunings at a time, as the four-lane form finds them; stops before
// the first eight that hold a tuning of 2^23 octaves or more (or one not finite), which the
// four-lane form takes with the library's floor. Returns how many it did.
QUOX_AVX2 int tuningRatiosEight (const float* cents, int n, float centsToOctaves, float octave, const float* ints,
                                 const float* fracs, float* ratios) noexcept
{
    const __m256 toOctaves = _mm256_set1_ps (centsToOctaves), octaves = _mm256_set1_ps (octave), limit = _mm256_set1_ps (8388608.0f),
                 one = _mm256_set1_ps (1.0f), lowest = _mm256_set1_ps (-11.0f), highest = _mm256_set1_ps (10.0f),
                 steps = _mm256_set1_ps (1000.0f), zero = _mm256_setzero_ps(), lastStep = _mm256_set1_ps (999.0f),
                 signBit = _mm256_set1_ps (-0.0f);
    const __m256i intsOffset = _mm256_set1_epi32 (11);
    int u = 0;
    for (; u + 8 <= n; u += 8)
    {
        const __m256 x = _mm256_add_ps (_mm256_mul_ps (_mm256_loadu_ps (cents + u), toOctaves), octaves);
        // Clearing the sign bit gives the absolute value, and an ordered comparison with NaN is
        // false. A single lane out of range ends the pass before its group is written.
        if (_mm256_movemask_ps (_mm256_cmp_ps (_mm256_andnot_ps (signBit, x), limit, _CMP_LT_OS)) != 0xFF)
            break;
        const __m256 towardZero = _mm256_cvtepi32_ps (_mm256_cvttps_epi32 (x));
        // Truncation rounds negative values up, so one is taken off where it did: x = -1.25
        // truncates to -1, becomes -2, and leaves a fraction of 0.75, which reads ints[9] and
        // fracs[750].
        const __m256 i = _mm256_blendv_ps (towardZero, _mm256_sub_ps (towardZero, one), _mm256_cmp_ps (towardZero, x, _CMP_GT_OS));
        const __m256i whole = _mm256_cvttps_epi32 (_mm256_min_ps (_mm256_max_ps (i, lowest), highest));
        // Measured from the unclamped octave, so x = 12.5 keeps its fraction and reads ints[21] *
        // fracs[500].
        const __m256 steppedFraction = _mm256_cvtepi32_ps (_mm256_cvttps_epi32 (_mm256_mul_ps (_mm256_sub_ps (x, i), steps)));
        // The upper bound matters just below a whole octave: for a tiny negative x, x + 1 rounds
        // to 1.0 and the step would be 1000, one past the last entry.
        const __m256i fraction = _mm256_cvttps_epi32 (_mm256_min_ps (_mm256_max_ps (steppedFraction, zero), lastStep));
        // A run mostly stays in one octave: its entry is then read once instead of gathered.
        const int first = _mm_cvtsi128_si32 (_mm256_castsi256_si128 (whole));
        const bool oneOctave = _mm256_movemask_ps (_mm256_castsi256_ps (_mm256_cmpeq_epi32 (whole, _mm256_set1_epi32 (first)))) == 0xFF;
        const __m256 octaveRatio = oneOctave ? _mm256_set1_ps (ints[first + 11]) : _mm256_i32gather_ps (ints, _mm256_add_epi32 (whole, intsOffset), 4);
        const __m256 r = _mm256_mul_ps (octaveRatio, _mm256_i32gather_ps (fracs, fraction, 4));
        _mm256_storeu_ps (ratios + u, r);
    }
    return u;
}
#endif

// Runs the widths in falling order over one index. With AVX2 and n = 15, the eight-lane pass does
// 0 to 7, the four-lane pass 8 to 11 and the loop 12 to 14.
template <Base B, Modulation M>
void incrementsOf (const Run& r, int n, float* out) noexcept
{
    int u = 0;
    // Fewer than a vector (the slots of a small unison, say): the passes' set-up would cost more
    // than the samples.
    if (n >= QUOXSimd::kLanes)
    {
#if QUOX_PITCH_AVX2
        if (quoxcpu::runsAvx2())
            u = incrementsEight<B, M> (r, n, out);
#endif
        u = incrementsFour<B, M> (r, u, n, out);
    }
    for (; u < n; ++u)
    {
        const float inc = frequencyOne<B, M> (r, u) * r.inverseRate;
        out[u] = QUOXWavetableKernels::isFinite (inc) ? inc : 0.0f;
    }
}

template <Base B>
void incrementsWithBase (const Run& r, int n, float* out) noexcept
{
    switch (r.modulation)
    {
        case Modulation::none: incrementsOf<B, Modulation::none> (r, n, out); break;
        case Modulation::values: incrementsOf<B, Modulation::values> (r, n, out); break;
        case Modulation::hundredths: incrementsOf<B, Modulation::hundredths> (r, n, out); break;
    }
}

template <Base B>
float frequencyWithBase (const Run& r, int u) noexcept
{
    switch (r.modulation)
    {
        case Modulation::none: return frequencyOne<B, Modulation::none> (r, u);
        case Modulation::values: return frequencyOne<B, Modulation::values> (r, u);
        case Modulation::hundredths: break;
    }
    // Hundredths leaves the switch and is answered here, so that every path returns a value.
    return frequencyOne<B, Modulation::hundredths> (r, u);
}
} // namespace

float QUOXPitchIncrementKernels::modulationAt (const Run& run, int u) noexcept
{
    switch (run.modulation)
    {
        case Modulation::none: return modulationOne<Modulation::none> (run, u);
        case Modulation::values: return modulationOne<Modulation::values> (run, u);
        case Modulation::hundredths: break;
    }
    return modulationOne<Modulation::hundredths> (run, u);
}

float QUOXPitchIncrementKernels::frequencyAt (const Run& run, int u) noexcept
{
    switch (run.base)
    {
        case Base::held: return frequencyWithBase<Base::held> (run, u);
        case Base::heldTimesRatios: return frequencyWithBase<Base::heldTimesRatios> (run, u);
        case Base::values: return frequencyWithBase<Base::values> (run, u);
        case Base::valuesTimesRatio: return frequencyWithBase<Base::valuesTimesRatio> (run, u);
        case Base::valuesTimesRatios: break;
    }
    return frequencyWithBase<Base::valuesTimesRatios> (run, u);
}

// Settles the base here and the modulation one level down, once per run. With n = 0 the first read
// would be at index -1.
float QUOXPitchIncrementKernels::increments (const Run& run, int n, float* increments) noexcept
{
    // Read first: the increments may overwrite the bases.
    const float last = frequencyAt (run, n - 1);
    switch (run.base)
    {
        case Base::held: incrementsWithBase<Base::held> (run, n, increments); break;
        case Base::heldTimesRatios: incrementsWithBase<Base::heldTimesRatios> (run, n, increments); break;
        case Base::values: incrementsWithBase<Base::values> (run, n, increments); break;
        case Base::valuesTimesRatio: incrementsWithBase<Base::valuesTimesRatio> (run, n, increments); break;
        case Base::valuesTimesRatios: incrementsWithBase<Base::valuesTimesRatios> (run, n, increments); break;
    }
    // A frequency, not yet multiplied by inverseRate, and passed on even when it is not finite,
    // although the last increment is then 0.
    return last;
}

// Writes nothing when n is 0. Otherwise ints must hold 22 entries, for octaves -11 to 10, and
// fracs 1000.
void QUOXPitchIncrementKernels::tuningRatios (const float* cents, int n, float centsToOctaves, float octave, const float* ints,
                                              const float* fracs, float* ratios) noexcept
{
    const QUOXSimd toOctaves (centsToOctaves), octaves (octave), limit (8388608.0f), one (1.0f), lowest (-11.0f), highest (10.0f),
        steps (1000.0f), zero (0.0f), lastStep (999.0f);
    alignas (16) int32_t whole[QUOXSimd::kLanes], fraction[QUOXSimd::kLanes];
    int u = 0;
    while (u < n)
    {
#if QUOX_PITCH_AVX2
        // Tried again on every turn, because the eight-lane pass stops at a group it cannot take.
        // With 20 tunings and a huge one at index 9, it does 0 to 7, the code below takes 8 to 11
        // singly, and the next turn does 12 to 19 in one group.
        if (quoxcpu::runsAvx2())
            u += tuningRatiosEight (cents + u, n - u, centsToOctaves, octave, ints, fracs, ratios + u);
#endif
        if (u + QUOXSimd::kLanes > n)
            break;
        // Four at a time, and where a tuning is out of the fast floor's reach, one at a time.
        const QUOXSimd x = QUOXSimd::loadUnaligned (cents + u) * toOctaves + octaves;
        // One lane out of range sends all four through tableRatio; the others still get the
        // entries the vector path would have read.
        if (QUOXSimd::lessThan (QUOXSimd::abs (x), limit).laneMask() != 0xF)
        {
            for (int k = u; k < u + QUOXSimd::kLanes; ++k)
                ratios[k] = tableRatio (cents[k] * centsToOctaves + octave, ints, fracs);
        }
        else
        {
            const QUOXSimd towardZero = x.truncated();
            const QUOXSimd i = QUOXSimd::select (QUOXSimd::greaterThan (towardZero, x), towardZero - one, towardZero);
            // Both are whole numbers inside the tables by now: the conversion to int is exact.
            QUOXSimd::min (QUOXSimd::max (i, lowest), highest).truncateToInts (whole);
            QUOXSimd::min (QUOXSimd::max (((x - i) * steps).truncated(), zero), lastStep).truncateToInts (fraction);
            for (int k = 0; k < QUOXSimd::kLanes; ++k)
                ratios[u + k] = ints[whole[k] + 11] * fracs[fraction[k]];
        }
        u += QUOXSimd::kLanes;
    }
    for (; u < n; ++u)
        ratios[u] = tableRatio (cents[u] * centsToOctaves + octave, ints, fracs);
}
