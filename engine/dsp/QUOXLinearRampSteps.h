#pragma once

#include "engine/dsp/QUOXLinearRamp.h"

#include <type_traits>

// A ramp's steps through a run that gives it a new target at every sample: QUOXLinearRamp's own
// skip, setTarget and next, on a copy held in registers, with r left as they would leave it.
// Each step waits on the one before (the difference to the new target, its share of the ramp's
// length, the sum), so the run's time is that chain's latency. The share is the division's
// float, however it is worked out: by the inverse where the length is a power of two, by a fused
// multiply-add on the inverse split in two floats where the processor has one (see
// fusedQuotientRuns), by the division itself otherwise.
// Audio thread only; no allocation.
// The chains are compiled without pairing neighbouring floats: that packed the ramp's value and
// target into one register and took them apart again at every step.
#if defined(__GNUC__) && ! defined(__clang__)
 #define QUOX_RAMP_STEPS_UNPAIRED __attribute__ ((optimize ("no-tree-slp-vectorize")))
#else
 #define QUOX_RAMP_STEPS_UNPAIRED
#endif

namespace QUOXLinearRampSteps
{
namespace detail
{
// A division by a power of two is the multiplication by its inverse, bit for bit.
struct Scaled
{
    float inverse;
    float operator() (float d) const noexcept { return d * inverse; }
};

// One step of the ramp's own next(): along the ramp while steps are left, onto the target at the
// last one.
[[gnu::always_inline]] inline void stepAlong (float& current, float target, float step, int& stepsLeft) noexcept
{
    if (stepsLeft > 1)
    {
        current += step;
        stepsLeft -= 1;
    }
    else
    {
        current = target;
        stepsLeft = 0;
    }
}

// The ramp's own setTarget (v): a new target starts a ramp of the whole length from where it is,
// the step taken from `quotient`; a ramp of no length jumps.
template <typename Quotient>
[[gnu::always_inline]] inline void retarget (float v, float& current, float& target, float& step, int& stepsLeft, int length,
                                             Quotient quotient) noexcept
{
    if (v == target)
        return;
    if (length <= 0)
    {
        current = target = v;
        stepsLeft = 0;
        return;
    }
    target = v;
    stepsLeft = length;
    step = quotient (v - current);
}

template <typename Quotient>
[[gnu::always_inline]] inline void steps (bool nextForm, QUOXLinearRamp& r, const float* targets, float scale, int n,
                                          float* values, Quotient quotient) noexcept
{
    float current = r.current, target = r.target, step = r.step;
    int stepsLeft = r.stepsLeft;
    const int length = r.length;
    auto setTarget = [&] (float v) __attribute__ ((always_inline)) { retarget (v, current, target, step, stepsLeft, length, quotient); };
    // A target that moves at every sample (a modulation that never stands still) makes each step
    // a new ramp of two or more steps with its first step taken at once: the count is the length
    // less one after it, whatever it was before. Such a stretch runs in its own loop, with no look
    // at the count and the scale asked once; a sample whose target stands (or a ramp of one step)
    // takes the general step and hands back to it.
    auto moving = [&] (int u, auto scaled) __attribute__ ((always_inline)) {
        // The target is the value before, kept apart from the ramp's own until the stretch ends.
        const int from = u;
        float previous = target;
#pragma GCC unroll 2
        for (; u < n; ++u)
        {
            const float v = scaled ? targets[u] * scale : targets[u];
            if (! (v != previous))
                break;
            step = quotient (v - current);
            current += step;
            values[u] = current;
            previous = v;
        }
        target = previous;
        if (u != from)
            stepsLeft = length - 1;
        return u;
    };
    if (nextForm)
        for (int u = 0; u < n; ++u)
        {
            if (length > 1)
            {
                u = scale != 1.0f ? moving (u, std::true_type {}) : moving (u, std::false_type {});
                if (u == n)
                    break;
            }
            setTarget (scale != 1.0f ? targets[u] * scale : targets[u]);
            if (stepsLeft > 0)
            {
                if (--stepsLeft == 0)
                    current = target;
                else
                    current += step;
                values[u] = current;
            }
            else
                values[u] = target;
        }
    else
        for (int u = 0; u < n; ++u)
        {
            if (length > 1 && stepsLeft == length)
            {
                // The same stretch in this form: the step before the target is always one along
                // the ramp (the count is the whole length, two or more), and a new target sets the
                // count back to it. The first sample whose target stands leaves the count one less.
                float previous = target;
#pragma GCC unroll 2
                for (; u < n; ++u)
                {
                    current += step;
                    const float v = targets[u] * scale;
                    values[u] = current;
                    if (! (v != previous))
                    {
                        stepsLeft = length - 1;
                        break;
                    }
                    previous = v;
                    step = quotient (v - current);
                }
                target = previous;
                continue;
            }
            stepAlong (current, target, step, stepsLeft);
            setTarget (targets[u] * scale);
            values[u] = current;
        }
    r.current = current;
    r.target = target;
    r.step = step;
    r.stepsLeft = stepsLeft;
}

// The steps of a length that is no power of two, out of line (fused or divided).
void dividedSteps (bool nextForm, QUOXLinearRamp& r, const float* targets, float scale, int n, float* values) noexcept;

// A power of two's steps stay inline: they are the short ramps' chains (the phase offset's).
QUOX_RAMP_STEPS_UNPAIRED inline void run (bool nextForm, QUOXLinearRamp& r, const float* targets, float scale, int n,
                                          float* values) noexcept
{
    const int length = r.length;
    if (length > 0 && (length & (length - 1)) == 0)
        steps (nextForm, r, targets, scale, n, values, Scaled { 1.0f / (float) length });
    else
        dividedSteps (nextForm, r, targets, scale, n, values);
}
} // namespace detail

// For u in [0, n): r.setTarget (targets[u] x scale), then r.next() is values[u] (a scale of 1
// takes the targets as they are).
inline void nextOfTargets (QUOXLinearRamp& r, const float* targets, float scale, int n, float* values) noexcept
{
    detail::run (true, r, targets, scale, n, values);
}

// For u in [0, n): r.skip (1), r.setTarget (targets[u] x scale), then r.current is values[u]
// (values not targets: the targets are read again after the values are written).
inline void currentAfterStepOfTargets (QUOXLinearRamp& r, const float* targets, float scale, int n, float* values) noexcept
{
    detail::run (false, r, targets, scale, n, values);
}

// The longest ramp whose steps take the fused form; longer ones divide.
constexpr int kLongestFusedLength = 65536;
// The shortest run whose steps take the fused form; shorter ones divide.
constexpr int kShortestFusedRun = 32;

// Whether the steps of a ramp of any other length than a power of two, up to
// kLongestFusedLength, take the fused form: where AVX2 runs and the processor has FMA (so
// QUOX_SSE_ONLY says no). Either form gives the same floats.
bool fusedQuotientRuns() noexcept;

// The quotient d / length of the fused form, for tests that hold it against the division:
// d x high + d x low rounded once, with high + low the inverse of length to about 48 bits.
// Where the fused form does not run, the division itself.
float fusedQuotient (float d, int length) noexcept;
} // namespace QUOXLinearRampSteps
