#include "engine/voice/QUOXMovingRampSteps.h"

#include "engine/dsp/QUOXFloatBits.h"
#include "engine/dsp/QUOXLinearRampSteps.h"
#include "engine/dsp/QUOXSimd.h"

#include <algorithm>

#if defined(__GNUC__) && defined(__x86_64__)
 #include "engine/dsp/QUOXCpuFeatures.h"
 #include <immintrin.h>
 #define QUOX_MOVING_RAMP_FMA 1
 #define QUOX_MOVING_RAMP_FMA_TARGET __attribute__ ((target ("avx2,fma")))
 // The checks and scalings eight at a time, compiled for AVX2 alone (no fused multiply-add): each
 // lane the four-lane pass's own products, quotients and sums.
 #define QUOX_MOVING_RAMP_AVX2 1
 #define QUOX_MOVING_RAMP_AVX2_TARGET __attribute__ ((target ("avx2")))
#endif

namespace
{
// A stretch of fewer moving targets than this (a few samples, or a modulation that stands every
// few samples) takes the general steps: the guesses' set-up would cost more than they save.
constexpr int kShortestStretch = 16;
// The guesses are checked this many at a time: a miss costs the guesses after it up to the end
// of their window, worked out again.
constexpr int kWindow = 64;
// Targets that jump far at every sample make the guesses miss often: after this many misses in
// one run the general steps take the rest, so that a run costs at most about twice its steps.
constexpr int kMostMisses = 8;
// The longest run: the voices' shared runs (SharedRampRun::kMaxRun). Longer ones take the
// general steps.
constexpr int kLongestRun = 512;

enum class Guess
{
    // A power of two: c (1 - 1 / length) + v / length in one rounding, the step itself wherever
    // v - c is exact (v and c within a factor of two of each other, or zero).
    fusedSum,
    // Any other length: c + (v - c) x (1 / length), the product rounded and then the sum. It misses
    // where the inverse's product and the quotient round apart and the sum sits on the rounding
    // edge between them: rarely. (In one rounding, c + (v - c) x (1 / length) would miss each
    // step whose sum sits exactly halfway, which a target moving at a steady speed meets often.)
    plainShare
};

// The step of a moving target as the general steps take it (QUOXLinearRampSteps' own forms: the
// inverse's product for a power of two, the division otherwise, which its fused quotient equals),
// from the value before: c + (v - c) / length. Compiled without the fused multiply-add, and the
// share kept apart from the sum besides, so that no compiler fuses the two.
template <bool PowerOfTwo>
float stepOf (float c, float v, float inverse, float length) noexcept
{
    float q = PowerOfTwo ? (v - c) * inverse : (v - c) / length;
    asm ("" : "+x"(q));
    return q;
}

template <bool PowerOfTwo>
QUOXSimd stepsOf (QUOXSimd c, QUOXSimd v, QUOXSimd inverse, QUOXSimd length) noexcept
{
    __m128 q = (PowerOfTwo ? (v - c) * inverse : (v - c) / length).raw();
    asm ("" : "+x"(q));
    return QUOXSimd (q);
}

#if QUOX_MOVING_RAMP_AVX2
// firstMiss's four-lane check eight at a time from u: the first miss below `to`, or -1 with u left
// at the first sample the eight lanes did not reach.
template <bool PowerOfTwo>
QUOX_MOVING_RAMP_AVX2_TARGET int firstMissEight (const float* vs, const float* values, int& u, int to, float inverse, float length) noexcept
{
    const __m256 inverses = _mm256_set1_ps (inverse), lengths = _mm256_set1_ps (length);
    for (; u + 8 <= to; u += 8)
    {
        const __m256 before = _mm256_loadu_ps (values + u - 1);
        const __m256 difference = _mm256_sub_ps (_mm256_loadu_ps (vs + u), before);
        __m256 q = PowerOfTwo ? _mm256_mul_ps (difference, inverses) : _mm256_div_ps (difference, lengths);
        asm ("" : "+x"(q));
        const __m256 e = _mm256_add_ps (before, q);
        const int same = _mm256_movemask_epi8 (
            _mm256_cmpeq_epi32 (_mm256_castps_si256 (e), _mm256_castps_si256 (_mm256_loadu_ps (values + u))));
        if (same != -1)
            return u + __builtin_ctz ((unsigned) ~same) / 4;
    }
    return -1;
}

// x[u] = y[u] x k over [0, n), eight at a time; returns how many it did.
QUOX_MOVING_RAMP_AVX2_TARGET int scaledEight (const float* y, float k, int n, float* x) noexcept
{
    const __m256 kv = _mm256_set1_ps (k);
    int u = 0;
    for (; u + 8 <= n; u += 8)
        _mm256_storeu_ps (x + u, _mm256_mul_ps (_mm256_loadu_ps (y + u), kv));
    return u;
}

// stretchEnd's four-lane test eight at a time from u: the first target that is the one before, or
// -1 with u left at the first sample the eight lanes did not reach.
QUOX_MOVING_RAMP_AVX2_TARGET int stretchEndEight (const float* vs, int& u, int n) noexcept
{
    for (; u + 8 <= n; u += 8)
    {
        const int moving = _mm256_movemask_ps (_mm256_cmp_ps (_mm256_loadu_ps (vs + u), _mm256_loadu_ps (vs + u - 1), _CMP_NEQ_UQ));
        if (moving != 0xFF)
            return u + __builtin_ctz ((unsigned) ~moving & 0xFFu);
    }
    return -1;
}
#endif

// x[u] = y[u] x k over [0, n).
void scaled (const float* y, float k, int n, float* x) noexcept
{
    int u = 0;
#if QUOX_MOVING_RAMP_AVX2
    if (quoxcpu::runsAvx2())
        u = scaledEight (y, k, n, x);
#endif
    for (; u + QUOXSimd::kLanes <= n; u += QUOXSimd::kLanes)
        (QUOXSimd::loadUnaligned (y + u) * QUOXSimd (k)).storeUnaligned (x + u);
    for (; u < n; ++u)
        x[u] = y[u] * k;
}

// The first sample of [from, to) whose guess is not its step's float from the value before (c
// before from, values[u - 1] after), or to. The steps are independent of each other here: eight
// or four at a time, their bits compared.
template <bool PowerOfTwo>
int firstMiss (float c, const float* vs, const float* values, int from, int to, float inverse, float length) noexcept
{
    if (from >= to)
        return to;
    if (quoxBitsOf (c + stepOf<PowerOfTwo> (c, vs[from], inverse, length)) != quoxBitsOf (values[from]))
        return from;
    const QUOXSimd inverses (inverse), lengths (length);
    int u = from + 1;
#if QUOX_MOVING_RAMP_AVX2
    if (quoxcpu::runsAvx2())
    {
        const int missed = firstMissEight<PowerOfTwo> (vs, values, u, to, inverse, length);
        if (missed >= 0)
            return missed;
    }
#endif
    for (; u + QUOXSimd::kLanes <= to; u += QUOXSimd::kLanes)
    {
        const QUOXSimd before = QUOXSimd::loadUnaligned (values + u - 1);
        const QUOXSimd e = before + stepsOf<PowerOfTwo> (before, QUOXSimd::loadUnaligned (vs + u), inverses, lengths);
        const int same = _mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_castps_si128 (e.raw()),
                                                             _mm_castps_si128 (QUOXSimd::loadUnaligned (values + u).raw())));
        if (same != 0xFFFF)
            return u + __builtin_ctz ((unsigned) ~same) / 4;
    }
    for (; u < to; ++u)
        if (quoxBitsOf (values[u - 1] + stepOf<PowerOfTwo> (values[u - 1], vs[u], inverse, length)) != quoxBitsOf (values[u]))
            return u;
    return to;
}

// The guesses over [from, to) from c: each from the guess before.
template <Guess G>
[[gnu::always_inline]] inline void guessChain (float c, const float* vs, const float* ws, int from, int to, float* values, float inverse,
                                              float keep) noexcept
{
    // Unrolled: the chain's latency sets its pace, and a loop's count and branch at every step
    // cost as many instructions as the step.
#pragma GCC unroll 4
    for (int u = from; u < to; ++u)
    {
        if constexpr (G == Guess::fusedSum)
            c = __builtin_fmaf (c, keep, ws[u]);
        else
        {
            float share = (vs[u] - c) * inverse;
            asm ("" : "+x"(share));
            c = c + share;
        }
        values[u] = c;
    }
}

// Compiled without pairing neighbouring floats, as the general steps are: the pairing packed the
// chain's value with the next into one register and took them apart at every step.
[[gnu::noinline]] QUOX_RAMP_STEPS_UNPAIRED void plainChain (float c, const float* vs, int from, int to, float* values, float inverse) noexcept
{
    guessChain<Guess::plainShare> (c, vs, nullptr, from, to, values, inverse, 0.0f);
}

#if QUOX_MOVING_RAMP_FMA
[[gnu::noinline]] QUOX_MOVING_RAMP_FMA_TARGET QUOX_RAMP_STEPS_UNPAIRED void fusedChain (float c, const float* ws, int from, int to,
                                                                                       float* values, float keep) noexcept
{
    guessChain<Guess::fusedSum> (c, nullptr, ws, from, to, values, 0.0f, keep);
}
#endif

// The fused guesses of a long stretch as four chains side by side: a chain's latency, not its
// instructions, sets the pace of the guesses, and four chains each about a quarter of the stretch
// long (with their warm-ups) take well under half the time of one. The chains after the first
// start a warm-up before their own part, from the target there (which the ramp trails closely): a
// ramp of `length` steps keeps 1 - 1 / length of its distance to the target from sample to
// sample, so the distance between two chains through the same targets shrinks as fast, and they
// meet, bit for bit, within a few times `length` samples; from there they give the same floats.
// Their warm-ups are not stored: the chain before has its own values there. Where two chains have
// not met by the end of the warm-up the guesses of the later one miss, as any guess may, and are
// worked out again from the step's own float.
constexpr int kSideBySide = 4;

int warmUpOf (int length) noexcept
{
    return 8 * length;
}

// Stretches shorter than this take one chain: the warm-ups would be too large a share.
int sideBySideFrom (int length) noexcept
{
    return 8 * warmUpOf (length);
}

[[gnu::noinline]] QUOX_MOVING_RAMP_FMA_TARGET QUOX_RAMP_STEPS_UNPAIRED void fusedChains (float c, const float* vs, const float* ws, int from,
                                                                                        int to, float* values, float keep,
                                                                                        int warmUp) noexcept
{
    static_assert (kSideBySide == 4);
    // Chain i runs `steps` samples from a_i = from + i (steps - warmUp): its own part after its
    // warm-up (the first chain has none) ends where the next chain's own part begins.
    const int steps = (to - from + (kSideBySide - 1) * warmUp) / kSideBySide;
    const int stride = steps - warmUp;
    const float* w0 = ws + from;
    const float* w1 = w0 + stride;
    const float* w2 = w1 + stride;
    const float* w3 = w2 + stride;
    float* d0 = values + from;
    float* d1 = d0 + stride;
    float* d2 = d1 + stride;
    float* d3 = d2 + stride;
    float c0 = c, c1 = vs[from + stride - 1], c2 = vs[from + 2 * stride - 1], c3 = vs[from + 3 * stride - 1];
    int t = 0;
    for (; t < warmUp; ++t)
    {
        c0 = __builtin_fmaf (c0, keep, w0[t]);
        d0[t] = c0;
        c1 = __builtin_fmaf (c1, keep, w1[t]);
        c2 = __builtin_fmaf (c2, keep, w2[t]);
        c3 = __builtin_fmaf (c3, keep, w3[t]);
    }
    for (; t < steps; ++t)
    {
        c0 = __builtin_fmaf (c0, keep, w0[t]);
        d0[t] = c0;
        c1 = __builtin_fmaf (c1, keep, w1[t]);
        d1[t] = c1;
        c2 = __builtin_fmaf (c2, keep, w2[t]);
        d2[t] = c2;
        c3 = __builtin_fmaf (c3, keep, w3[t]);
        d3[t] = c3;
    }
    // The samples the division left over, on the last chain.
    for (int u = from + 3 * stride + steps; u < to; ++u)
    {
        c3 = __builtin_fmaf (c3, keep, ws[u]);
        values[u] = c3;
    }
}

bool fused() noexcept
{
#if QUOX_MOVING_RAMP_FMA
    return QUOXLinearRampSteps::fusedQuotientRuns();
#else
    return false;
#endif
}

bool isPowerOfTwo (int length) noexcept
{
    return length > 0 && (length & (length - 1)) == 0;
}

// The end of the stretch of moving targets from `from`: the first u whose target is the one
// before (previous before from), or n. A NaN differs from everything, itself too.
int stretchEnd (const float* vs, int from, int n, float previous) noexcept
{
    if (from >= n || ! (vs[from] != previous))
        return from;
    int u = from + 1;
#if QUOX_MOVING_RAMP_AVX2
    if (quoxcpu::runsAvx2())
    {
        const int end = stretchEndEight (vs, u, n);
        if (end >= 0)
            return end;
    }
#endif
    for (; u + QUOXSimd::kLanes <= n; u += QUOXSimd::kLanes)
    {
        const int moving = _mm_movemask_ps (
            QUOXSimd::notEqual (QUOXSimd::loadUnaligned (vs + u), QUOXSimd::loadUnaligned (vs + u - 1)).raw());
        if (moving != 0xF)
            return u + __builtin_ctz ((unsigned) ~moving & 0xFu);
    }
    for (; u < n; ++u)
        if (! (vs[u] != vs[u - 1]))
            return u;
    return n;
}
} // namespace

bool QUOXMovingRampSteps::guesses (int length) noexcept
{
    return length > 1 && (fused() || ! isPowerOfTwo (length));
}

void QUOXMovingRampSteps::nextOfTargets (QUOXLinearRamp& r, const float* targets, float scale, int n, float* values) noexcept
{
    const int length = r.length;
    if (n < kShortestStretch || n > kLongestRun || ! guesses (length))
    {
        QUOXLinearRampSteps::nextOfTargets (r, targets, scale, n, values);
        return;
    }
    // A power of two guesses here only where the processor has the fused multiply-add.
    const bool powerOfTwo = isPowerOfTwo (length);
    // The inverse of a power of two is exact: the general steps' own factor.
    const float inverse = 1.0f / (float) length, keep = 1.0f - inverse, lengthF = (float) length;
    // The targets as the steps take them, and (for the fused sum) their shares.
    alignas (16) float vs[kLongestRun], ws[kLongestRun];
    const float* v = targets;
    if (scale != 1.0f)
    {
        scaled (targets, scale, n, vs);
        v = vs;
    }
    if (powerOfTwo)
        scaled (v, inverse, n, ws);
    auto chain = [&] (float c, int from, int to) {
#if QUOX_MOVING_RAMP_FMA
        if (powerOfTwo)
        {
            fusedChain (c, ws, from, to, values, keep);
            return;
        }
#endif
        plainChain (c, v, from, to, values, inverse);
    };
    auto miss = [&] (float c, int from, int to) {
        return powerOfTwo ? firstMiss<true> (c, v, values, from, to, inverse, lengthF)
                          : firstMiss<false> (c, v, values, from, to, inverse, lengthF);
    };
    auto step = [&] (float c, float target) {
        return powerOfTwo ? stepOf<true> (c, target, inverse, lengthF) : stepOf<false> (c, target, inverse, lengthF);
    };

    int misses = 0;
    int u = 0;
    while (u < n)
    {
        const int end = stretchEnd (v, u, n, r.target);
        int from = u;
        float c = r.current;
        // A long stretch of fused guesses has them all from the chains side by side at once;
        // after a miss the window from the missed step is guessed again from its float.
        bool guessed = false;
#if QUOX_MOVING_RAMP_FMA
        if (powerOfTwo && end - u >= sideBySideFrom (length))
        {
            fusedChains (c, v, ws, u, end, values, keep, warmUpOf (length));
            guessed = true;
        }
#endif
        while (from < end)
        {
            const int to = std::min (end, from + kWindow);
            if (! guessed)
                chain (c, from, to);
            const int missed = miss (c, from, to);
            if (missed == to)
            {
                c = values[to - 1];
                from = to;
                continue;
            }
            // The missed step's own float, and the guesses again from there.
            const float before = missed == from ? c : values[missed - 1];
            c = values[missed] = before + step (before, v[missed]);
            from = missed + 1;
            if (++misses > kMostMisses)
                break;
            if (guessed)
                chain (c, from, std::min (end, from + kWindow));
        }
        // As the moving stretch leaves the ramp: at the last target taken, a new ramp's first
        // step taken.
        if (from > u)
        {
            const float before = from - 1 == u ? r.current : values[from - 2];
            r.step = step (before, v[from - 1]);
            r.current = values[from - 1];
            r.target = v[from - 1];
            r.stepsLeft = length - 1;
        }
        // A target that stands takes the general step; after too many misses or a short stretch
        // (targets that stand every few samples) the general steps take the rest, and go on as
        // they would have from the start. (A run often begins at a target that its sub-block's
        // first update set already.)
        const int taken = from - u;
        u = from;
        if (u >= n)
            return;
        if (misses > kMostMisses || (taken > 0 && taken < kShortestStretch) || n - u <= kShortestStretch)
        {
            QUOXLinearRampSteps::nextOfTargets (r, targets + u, scale, n - u, values + u);
            return;
        }
        QUOXLinearRampSteps::nextOfTargets (r, targets + u, scale, 1, values + u);
        ++u;
    }
}
