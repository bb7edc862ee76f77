#include "engine/dsp/QUOXLinearRampSteps.h"

#include "engine/dsp/QUOXCpuFeatures.h"
#include "engine/dsp/QUOXSimd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__GNUC__) && defined(__x86_64__)
 #define QUOX_LINEAR_RAMP_FMA 1
 // This file is compiled with -ffp-contract=off: no product and sum are fused but the one asked for.
 #define QUOX_FMA __attribute__ ((target ("avx2,fma")))
#endif

namespace
{
// Why the fused quotient is the division's float. Let length = 2^a m with m odd, m < 2^16. x / m
// is never a midpoint between two floats (m x an odd 25-bit mantissa has more than 24 bits), and
// it lies at least |x / m| / (m 2^25) >= |x / m| 2^-41 from every midpoint: x - m x midpoint is a
// whole multiple of the midpoint's half spacing. d x (high + low) is within about 2^-47 of d /
// length relative (high + low misses the inverse by 2^-48, the product d x low rounds within
// 2^-48 of the quotient), so its one rounding lands on the float the division rounds to. The
// scaling by 2^-a is exact away from the subnormals, which the smallest |d| below keeps clear of
// (the quotient stays above 2^-97, d x low may round to a subnormal: an error of 2^-150 at most).
// An infinite d would meet an infinity of the other sign in d x low (low may be negative): the
// largest |d| keeps to finite sums, far above any difference of a ramp's values.
constexpr float kSmallestFusedDifference = 0x1p-80f, kLargestFusedDifference = 0x1p100f;

struct Divided
{
    float length;
    float operator() (float d) const noexcept { return d / length; }
};

#if QUOX_LINEAR_RAMP_FMA
struct FusedInverse
{
    float high, low, length;

    explicit FusedInverse (int l) noexcept
    {
        const double inverse = 1.0 / (double) l;
        high = (float) inverse;
        low = (float) (inverse - (double) high);
        length = (float) l;
    }

    // A difference too small for the bound above (or too large, or not finite) divides; in a
    // ramp's run that is the rare turn where the ramp meets its target, and the branch is foreseen.
    // Inlined into fusedSteps, whose target makes the builtin one instruction.
    [[gnu::always_inline]] float operator() (float d) const noexcept
    {
        const float size = std::fabs (d);
        return size >= kSmallestFusedDifference && size <= kLargestFusedDifference ? __builtin_fmaf (d, high, d * low) : d / length;
    }
};

// The first sample from u on whose scaled target is the one before it (before, for u itself):
// where a stretch of moving targets ends; n where none does. Eight comparisons at a time, each the
// stretch's own (the same products), so the stretch's steps need not ask.
QUOX_FMA inline int firstStandingTarget (const float* targets, float scale, float before, int u, int n) noexcept
{
    if (u >= n || targets[u] * scale == before)
        return u;
    const QUOXSimd s (scale);
    int k = u + 1;
    for (; k + 8 <= n; k += 8)
    {
        const QUOXSimd low = QUOXSimd::equal (QUOXSimd::loadUnaligned (targets + k) * s, QUOXSimd::loadUnaligned (targets + k - 1) * s);
        const QUOXSimd high
            = QUOXSimd::equal (QUOXSimd::loadUnaligned (targets + k + 4) * s, QUOXSimd::loadUnaligned (targets + k + 3) * s);
        if ((low | high).anyLane())
            break;
    }
    for (; k < n; ++k)
        if (targets[k] * scale == targets[k - 1] * scale)
            return k;
    return n;
}

// The first sample of [k, end) whose value is not its step from the value before: values[j - 1]
// plus the division of the sample before's scaled target less that value by the length, bit for
// bit; end where every one is. The division is the steps' own quotient (the fused one is its float),
// and the loop runs eight samples at a time; only a stretch that has a wrong value is searched.
QUOX_FMA inline int firstOffStep (const float* targets, float scale, const float* values, float length, int k, int end) noexcept
{
    uint32_t off = 0;
    for (int j = k; j < end; ++j)
    {
        const float expected = values[j - 1] + (targets[j - 1] * scale - values[j - 1]) / length;
        uint32_t a, b;
        std::memcpy (&a, &expected, sizeof (a));
        std::memcpy (&b, values + j, sizeof (b));
        off |= a ^ b;
    }
    if (off == 0)
        return end;
    for (int j = k; j < end; ++j)
    {
        const float expected = values[j - 1] + (targets[j - 1] * scale - values[j - 1]) / length;
        if (std::memcmp (&expected, values + j, sizeof (expected)) != 0)
            return j;
    }
    return end;
}

// A stretch of moving targets [from, stop): at each sample the ramp steps on and takes the new
// target, the step the target less the value over the length. That chain of a subtraction, a
// quotient and a sum is the stretch's time; it runs instead on a guess of the step, the target's
// and the value's shares worked out apart (t x 1/L - value x 1/L, one fused multiply-add on the
// chain), which misses the quotient by a few of its last digits and so almost always leaves the
// same sum: the value rounds to the same float unless the sum lies within a small fraction of a
// unit of a rounding midpoint. Every value is then checked, eight at a time off the chain,
// against the step the ramp itself takes from the value before (the division); the first that
// differs is stepped again from the value before it with the true step, and the stretch goes on
// from there. The values written are the ramp's own, whatever the guesses were; a stretch whose
// guesses keep missing (non-finite targets) finishes with the true steps.
QUOX_FMA QUOX_RAMP_STEPS_UNPAIRED void guessedStretch (const float* targets, float scale, float* values, int from, int stop,
                                                       float& current, float& step, const FusedInverse& quotient) noexcept
{
    // A chunk is the stretch's check and its most work lost to a miss. A stretch of a few samples
    // takes the true steps: its check would cost more than the guesses save.
    constexpr int kChunk = 32, kMostMisses = 8, kShortestGuessed = 8;
    const float high = quotient.high;
    float c = current, s = step;
    int next = from, misses = 0;
    auto trueSteps = [&] () __attribute__ ((always_inline)) {
        for (; next < stop; ++next)
        {
            c += s;
            values[next] = c;
            s = quotient (targets[next] * scale - c);
        }
    };
    if (stop - from < kShortestGuessed)
        trueSteps();
    while (next < stop)
    {
        const int end = std::min (next + kChunk, stop);
#pragma GCC unroll 4
        for (int k = next; k < end; ++k)
        {
            c += s;
            values[k] = c;
            const float target = targets[k] * scale;
            s = __builtin_fmaf (-c, high, target * high);
        }
        // values[from] is the step from the stretch's own value and step, both right.
        const int wrong = firstOffStep (targets, scale, values, quotient.length, std::max (next, from + 1), end);
        if (wrong == end)
        {
            next = end;
            continue;
        }
        c = values[wrong - 1];
        s = quotient (targets[wrong - 1] * scale - c);
        next = wrong;
        if (++misses == kMostMisses)
            trueSteps();
    }
    if (stop > from)
    {
        current = values[stop - 1];
        step = quotient (targets[stop - 1] * scale - current);
    }
}

// The form currentAfterStepOfTargets takes: the general steps of QUOXLinearRampSteps::detail::
// steps, whose stretches of moving targets run without a look at the target at each step. Where
// a stretch stops is found ahead, and the stretch runs on guessed steps, checked (guessedStretch).
QUOX_FMA QUOX_RAMP_STEPS_UNPAIRED void fusedStepsAfterStep (QUOXLinearRamp& r, const float* targets, float scale, int n,
                                                            float* values) noexcept
{
    const FusedInverse quotient (r.length);
    float current = r.current, target = r.target, step = r.step;
    int stepsLeft = r.stepsLeft;
    const int length = r.length;
    for (int u = 0; u < n; ++u)
    {
        if (length > 1 && stepsLeft == length)
        {
            const int from = u;
            const int stop = firstStandingTarget (targets, scale, target, u, n);
            guessedStretch (targets, scale, values, from, stop, current, step, quotient);
            u = stop;
            const float previous = stop > from ? targets[stop - 1] * scale : target;
            if (stop < n)
            {
                current += step;
                values[u] = current;
                stepsLeft = length - 1;
            }
            target = previous;
            continue;
        }
        QUOXLinearRampSteps::detail::stepAlong (current, target, step, stepsLeft);
        QUOXLinearRampSteps::detail::retarget (targets[u] * scale, current, target, step, stepsLeft, length, quotient);
        values[u] = current;
    }
    r.current = current;
    r.target = target;
    r.step = step;
    r.stepsLeft = stepsLeft;
}

QUOX_FMA QUOX_RAMP_STEPS_UNPAIRED void fusedSteps (bool nextForm, QUOXLinearRamp& r, const float* targets, float scale, int n,
                                                   float* values) noexcept
{
    if (! nextForm)
    {
        fusedStepsAfterStep (r, targets, scale, n, values);
        return;
    }
    QUOXLinearRampSteps::detail::steps (nextForm, r, targets, scale, n, values, FusedInverse (r.length));
}

bool detectFused() noexcept
{
    __builtin_cpu_init();
    return quoxcpu::runsAvx2() && __builtin_cpu_supports ("fma");
}
#else
bool detectFused() noexcept
{
    return false;
}
#endif

// Asked at load time, so that no first question falls on the audio thread.
[[maybe_unused]] const bool askedAtLoad = QUOXLinearRampSteps::fusedQuotientRuns();
} // namespace

bool QUOXLinearRampSteps::fusedQuotientRuns() noexcept
{
    static const bool answer = detectFused();
    return answer;
}

float QUOXLinearRampSteps::fusedQuotient (float d, int length) noexcept
{
#if QUOX_LINEAR_RAMP_FMA
    if (fusedQuotientRuns() && length > 2 && length <= kLongestFusedLength)
        return FusedInverse (length) (d);
#endif
    return d / (float) length;
}

QUOX_RAMP_STEPS_UNPAIRED void QUOXLinearRampSteps::detail::dividedSteps (bool nextForm, QUOXLinearRamp& r, const float* targets,
                                                                         float scale, int n, float* values) noexcept
{
    // A run of a few samples (small host blocks, short sub-blocks) divides: the fused form's
    // set-up would cost more than its steps save.
#if QUOX_LINEAR_RAMP_FMA
    if (n >= kShortestFusedRun && r.length > 2 && r.length <= kLongestFusedLength && fusedQuotientRuns())
    {
        fusedSteps (nextForm, r, targets, scale, n, values);
        return;
    }
#endif
    steps (nextForm, r, targets, scale, n, values, Divided { (float) r.length });
}
