#include "engine/dsp/QUOXSine.h"

#include "engine/dsp/QUOXCpuFeatures.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace
{
// The one-value forms, which also take every group of lanes that holds an argument beyond the
// reduced range (or a non-finite one): such a group gives the library's sinf where it must and
// the same bits as the lanes' path elsewhere.
template <bool Turns>
float sineOfOne (float v) noexcept
{
    return Turns ? QUOXSine::ofTurns (v) : QUOXSine::of (v);
}

// out[j] = the one-value form of in[j] for j = from .. to - 1; finite is cleared where one of them
// is not finite. Only these can give a value that is not: the lanes' path takes arguments within
// the reduced range alone, whose sines are finite.
template <bool Turns>
void oneByOne (const float* in, float* out, int from, int to, bool& finite) noexcept
{
    for (int j = from; j < to; ++j)
    {
        out[j] = sineOfOne<Turns> (in[j]);
        finite = finite && std::isfinite (out[j]);
    }
}

// The angle in double precision: the float itself, or the angle of a phase in turns rounded to a
// float first, as ofTurns rounds it.
template <bool Turns>
QUOXSimdPair angleOf (QUOXSimdPair v) noexcept
{
    if constexpr (Turns)
        return (v * QUOXSimdPair (QUOXSine::kTwoPi)).roundedToFloat();
    else
        return v;
}

// kVectors x 4 lanes at a time over the first n rounded down to a multiple of that; returns how
// many were done.
template <bool Turns, int kVectors>
int fourLaneGroups (const float* in, float* out, int n, bool& finite) noexcept
{
    constexpr int kPairs = 2 * kVectors, kWidth = QUOXSimd::kLanes * kVectors;
    constexpr auto kCount = (size_t) kPairs;
    const QUOXSimdPair bound (QUOXSine::kReducedBound), signBit (-0.0);
    int i = 0;
    for (; i + kWidth <= n; i += kWidth)
    {
        QUOXSimdPair x[kCount], magnitude[kCount], shifted[kCount], s[kCount];
        bool reducible = true;
        for (int q = 0; q < kVectors; ++q)
        {
            const QUOXSimd v = QUOXSimd::loadUnaligned (in + i + QUOXSimd::kLanes * q);
            x[2 * q] = angleOf<Turns> (QUOXSimdPair::fromLowLanes (v));
            x[2 * q + 1] = angleOf<Turns> (QUOXSimdPair::fromHighLanes (v));
        }
        for (int q = 0; q < kPairs; ++q)
        {
            magnitude[q] = QUOXSimdPair::abs (x[q]);
            reducible = reducible && QUOXSimdPair::lessOrEqual (magnitude[q], bound).allLanes();
        }
        if (! reducible)
        {
            oneByOne<Turns> (in, out, i, i + kWidth, finite);
            continue;
        }
        QUOXSine::sinesOfMagnitudes<QUOXSimdPair, kPairs> (magnitude, shifted, s);
        // The sign flipped where the half-turn count is odd and again where the angle is negative.
        for (int q = 0; q < kPairs; ++q)
            s[q] = s[q] ^ (shifted[q].lowBitAsSign() ^ (x[q] & signBit));
        for (int q = 0; q < kVectors; ++q)
            QUOXSimd::fromPairs (s[2 * q], s[2 * q + 1]).storeUnaligned (out + i + QUOXSimd::kLanes * q);
    }
    return i;
}

template <bool Turns>
bool fourLanes (const float* in, float* out, int n) noexcept
{
    // Groups of several vectors first, whose steps overlap, then single vectors, then one by one.
    bool finite = true;
    int i = fourLaneGroups<Turns, 4> (in, out, n, finite);
    i += fourLaneGroups<Turns, 1> (in + i, out + i, n - i, finite);
    oneByOne<Turns> (in, out, i, n, finite);
    return finite;
}

#if defined(__GNUC__) && defined(__x86_64__)
// The constants of the steps below, four lanes each, in memory: each step reads its constant as
// an operand instead of setting up a register for it within the loop.
struct alignas (32) SineSteps
{
    double inversePi[4], roundingShift[4], piHigh[4], piMid[4], piLow[4], c[QUOXSine::kNumCoefficients][4];
};

#define QUOX_FOUR(v) { v, v, v, v }
constexpr SineSteps kSineSteps = {
    QUOX_FOUR (QUOXSine::kInversePi), QUOX_FOUR (QUOXSine::kRoundingShift), QUOX_FOUR (QUOXSine::kPiHigh),
    QUOX_FOUR (QUOXSine::kPiMid),     QUOX_FOUR (QUOXSine::kPiLow),
    { QUOX_FOUR (QUOXSine::kSineCoefficients[0]), QUOX_FOUR (QUOXSine::kSineCoefficients[1]),
      QUOX_FOUR (QUOXSine::kSineCoefficients[2]), QUOX_FOUR (QUOXSine::kSineCoefficients[3]),
      QUOX_FOUR (QUOXSine::kSineCoefficients[4]), QUOX_FOUR (QUOXSine::kSineCoefficients[5]),
      QUOX_FOUR (QUOXSine::kSineCoefficients[6]) },
};
#undef QUOX_FOUR

// The constants' address, hidden from the compiler, which would otherwise set up each constant
// anew in a register at every turn of a loop that has too few registers to keep them.
inline const SineSteps& sineSteps() noexcept
{
    const SineSteps* steps = &kSineSteps;
    asm ("" : "+r"(steps));
    return *steps;
}

// The steps of QUOXSine::sinesOfMagnitudes and of the sign above, four doubles a vector, in the
// same order: the same bits in every lane. For angles known to be +0 or more (NonNegative) the
// magnitude is the angle itself and the angle's sign bit is 0, so taking the one and flipping by
// the other would change no bit: those steps are left out.
template <int kVectors, bool NonNegative>
__attribute__ ((target ("avx2"))) inline void sinesOfFours (const __m256d* x, __m256d* s) noexcept
{
    const SineSteps& steps = sineSteps();
    const __m256d signBit = _mm256_set1_pd (-0.0);
    constexpr auto kCount = (size_t) kVectors;
    __m256d shifted[kCount], r[kCount];
    // The reductions side by side.
    for (int q = 0; q < kVectors; ++q)
    {
        const __m256d m = NonNegative ? x[q] : _mm256_andnot_pd (signBit, x[q]);
        shifted[q] = _mm256_add_pd (_mm256_mul_pd (m, _mm256_load_pd (steps.inversePi)), _mm256_load_pd (steps.roundingShift));
        const __m256d k = _mm256_sub_pd (shifted[q], _mm256_load_pd (steps.roundingShift));
        r[q] = _mm256_sub_pd (m, _mm256_mul_pd (k, _mm256_load_pd (steps.piHigh)));
        r[q] = _mm256_sub_pd (r[q], _mm256_mul_pd (k, _mm256_load_pd (steps.piMid)));
        r[q] = _mm256_sub_pd (r[q], _mm256_mul_pd (k, _mm256_load_pd (steps.piLow)));
    }
    // Then each vector's polynomial and sign in turn: the reductions' chains overlap already, and
    // one vector's polynomial keeps its few values in registers.
    for (int q = 0; q < kVectors; ++q)
    {
        const __m256d z = _mm256_mul_pd (r[q], r[q]);
        const __m256d z2 = _mm256_mul_pd (z, z);
        const __m256d z4 = _mm256_mul_pd (z2, z2);
        const __m256d low = _mm256_add_pd (_mm256_add_pd (_mm256_load_pd (steps.c[0]), _mm256_mul_pd (_mm256_load_pd (steps.c[1]), z)),
                                           _mm256_mul_pd (_mm256_add_pd (_mm256_load_pd (steps.c[2]), _mm256_mul_pd (_mm256_load_pd (steps.c[3]), z)), z2));
        const __m256d high = _mm256_add_pd (_mm256_add_pd (_mm256_load_pd (steps.c[4]), _mm256_mul_pd (_mm256_load_pd (steps.c[5]), z)),
                                            _mm256_mul_pd (_mm256_load_pd (steps.c[6]), z2));
        const __m256d poly = _mm256_add_pd (low, _mm256_mul_pd (high, z4));
        const __m256d v = _mm256_add_pd (r[q], _mm256_mul_pd (_mm256_mul_pd (r[q], z), poly));
        const __m256d parity = _mm256_castsi256_pd (_mm256_slli_epi64 (_mm256_castpd_si256 (shifted[q]), 63));
        s[q] = NonNegative ? _mm256_xor_pd (v, parity) : _mm256_xor_pd (v, _mm256_xor_pd (parity, _mm256_and_pd (x[q], signBit)));
    }
}

// Four angles as floats: the floats themselves, or the angles of phases in turns rounded to
// floats, as ofTurns rounds them.
template <bool Turns>
__attribute__ ((target ("avx2"))) inline __m128 anglesOfFour (const float* in) noexcept
{
    if constexpr (Turns)
        return _mm256_cvtpd_ps (_mm256_mul_pd (_mm256_cvtps_pd (_mm_loadu_ps (in)), _mm256_set1_pd (QUOXSine::kTwoPi)));
    else
        return _mm_loadu_ps (in);
}

// A float from +0 to the bound has bits, read as a whole number without sign, up to the bound's
// own; a negative float (-0 too), a larger one, an infinity or NaN has more.
constexpr int kReducedBoundBits = 0x49800000;
static_assert (QUOXSine::kReducedBound == 0x1p20, "kReducedBoundBits are the bits of the float kReducedBound");

// kVectors x 4 lanes at a time, from the start, for as long as every angle of the group is from +0
// to the bound (as a run of LFO phases is); returns how many were done. Nothing here calls out,
// so the loop keeps its values in registers.
template <bool Turns, int kVectors>
__attribute__ ((target ("avx2"))) int nonNegativeGroups (const float* in, float* out, int n) noexcept
{
    constexpr int kWidth = 4 * kVectors;
    constexpr auto kCount = (size_t) kVectors;
    const __m128i boundBits = _mm_set1_epi32 (kReducedBoundBits);
    int i = 0;
    for (; i + kWidth <= n; i += kWidth)
    {
        __m256d x[kCount], s[kCount];
        __m128i highest = _mm_setzero_si128();
        for (int q = 0; q < kVectors; ++q)
        {
            const __m128 a = anglesOfFour<Turns> (in + i + 4 * q);
            highest = _mm_max_epu32 (highest, _mm_castps_si128 (a));
            x[q] = _mm256_cvtps_pd (a);
        }
        if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_max_epu32 (highest, boundBits), boundBits)) != 0xFFFF)
            break;
        sinesOfFours<kVectors, true> (x, s);
        for (int q = 0; q < kVectors; ++q)
            _mm_storeu_ps (out + i + 4 * q, _mm256_cvtpd_ps (s[q]));
    }
    return i;
}

// One group of kVectors x 4 lanes, whatever its angles: the reduced range's steps with the signs,
// or one by one where an angle is beyond the range or not finite.
template <bool Turns, int kVectors>
__attribute__ ((target ("avx2"))) void anyGroup (const float* in, float* out, bool& finite) noexcept
{
    constexpr auto kCount = (size_t) kVectors;
    const __m256d signBit = _mm256_set1_pd (-0.0), bound = _mm256_set1_pd (QUOXSine::kReducedBound);
    __m256d x[kCount], s[kCount];
    __m256d reducible = _mm256_castsi256_pd (_mm256_set1_epi64x (-1));
    for (int q = 0; q < kVectors; ++q)
    {
        x[q] = _mm256_cvtps_pd (anglesOfFour<Turns> (in + 4 * q));
        reducible = _mm256_and_pd (reducible, _mm256_cmp_pd (_mm256_andnot_pd (signBit, x[q]), bound, _CMP_LE_OQ));
    }
    if (_mm256_movemask_pd (reducible) != 0xF)
    {
        oneByOne<Turns> (in, out, 0, 4 * kVectors, finite);
        return;
    }
    sinesOfFours<kVectors, false> (x, s);
    for (int q = 0; q < kVectors; ++q)
        _mm_storeu_ps (out + 4 * q, _mm256_cvtpd_ps (s[q]));
}

// kVectors x 4 lanes at a time over the first n rounded down to a multiple of that; returns how
// many were done.
template <bool Turns, int kVectors>
__attribute__ ((target ("avx2"))) int wideGroups (const float* in, float* out, int n, bool& finite) noexcept
{
    constexpr int kWidth = 4 * kVectors;
    int i = 0;
    for (;;)
    {
        i += nonNegativeGroups<Turns, kVectors> (in + i, out + i, n - i);
        if (i + kWidth > n)
            return i;
        anyGroup<Turns, kVectors> (in + i, out + i, finite);
        i += kWidth;
    }
}

// Groups of eight vectors (32 lanes), whose steps overlap, then single vectors of four; returns how
// many were done.
template <bool Turns>
__attribute__ ((target ("avx2"))) int wideLanes (const float* in, float* out, int n, bool& finite) noexcept
{
    const int done = wideGroups<Turns, 8> (in, out, n, finite);
    return done + wideGroups<Turns, 1> (in + done, out + done, n - done, finite);
}
#endif

template <bool Turns>
bool sinesOf (const float* in, float* out, int n) noexcept
{
    int done = 0;
    bool finite = true;
#if defined(__GNUC__) && defined(__x86_64__)
    if (quoxcpu::runsAvx2())
        done = wideLanes<Turns> (in, out, n, finite);
#endif
    return fourLanes<Turns> (in + done, out + done, n - done) && finite;
}
} // namespace

bool QUOXSine::ofMany (const float* x, float* out, int n) noexcept
{
    return sinesOf<false> (x, out, n);
}

bool QUOXSine::ofTurnsMany (const float* p, float* out, int n) noexcept
{
    return sinesOf<true> (p, out, n);
}

bool QUOXSine::ofManyFourLanes (const float* x, float* out, int n) noexcept
{
    return fourLanes<false> (x, out, n);
}

bool QUOXSine::ofTurnsManyFourLanes (const float* p, float* out, int n) noexcept
{
    return fourLanes<true> (p, out, n);
}
