#pragma once

#include "engine/dsp/QUOXLinearRamp.h"

// A ramp that takes a new target at every sample of a run, as a pitch that follows its modulation
// sample by sample drives it. A ramp of one step (what the smoothing of 20 us is at 88.2 and 96 kHz)
// only ever stands at the last target it took, so its values are the targets themselves: those runs
// are worked out without the calls, with the same values and the same ramp state after them. A
// target that compares equal to the one before is not taken (setTarget keeps the old one), which
// only shows when both are zeros of different signs: a run that holds a zero takes the calls.
namespace QUOXLinearRampRuns
{
namespace detail
{
// Whether any of v[0..n) times scale is a zero of either sign; a loop the compiler vectorises.
inline bool anyZero (const float* v, int n, float scale) noexcept
{
    int zeros = 0;
    for (int u = 0; u < n; ++u)
        zeros += v[u] * scale == 0.0f ? 1 : 0;
    return zeros != 0;
}
} // namespace detail

// For u in [0, n): r.setTarget (targets[u]), then r.next() is value u. Returns the values: targets
// itself where they are the same, otherwise `out` (n floats, may be targets).
inline const float* nextOfTargets (QUOXLinearRamp& r, const float* targets, int n, float* out) noexcept
{
    // At the first step the ramp may still be moving (current apart from target); from then on it
    // stands at its target after every step.
    if (n > 0 && r.length == 1 && (r.stepsLeft == 1 || (r.stepsLeft <= 0 && r.current == r.target))
        && ! detail::anyZero (targets, n, 1.0f))
    {
        // The step of the last target taken: the last that differs from the one before it.
        int k = n - 1;
        while (k >= 0 && targets[k] == (k > 0 ? targets[k - 1] : r.target))
            --k;
        if (k >= 0)
            r.step = (targets[k] - (k > 0 ? targets[k - 1] : r.current)) / (float) r.length;
        r.current = r.target = targets[n - 1];
        r.stepsLeft = 0;
        return targets;
    }
    for (int u = 0; u < n; ++u)
    {
        r.setTarget (targets[u]);
        out[u] = r.next();
    }
    return out;
}

// For u in [0, n): r.skip (1), r.setTarget (targets[u] * scale), then r.current is value u,
// written to out (n floats; not targets).
inline void currentAfterStepOfTargets (QUOXLinearRamp& r, const float* targets, float scale, int n, float* out) noexcept
{
    if (n > 0 && r.length == 1 && r.stepsLeft <= 1)
    {
        // The values are the targets one sample late, the first the ramp's own target.
        out[0] = r.target;
        for (int u = 1; u < n; ++u)
            out[u] = targets[u - 1] * scale;
        if (! detail::anyZero (targets, n, scale))
        {
            const float last = targets[n - 1] * scale;
            // The last target taken: one that differs from the value before it.
            int k = n - 1;
            for (; k >= 0; --k)
                if (! (targets[k] * scale == out[k]))
                    break;
            if (k >= 0)
                r.step = (targets[k] * scale - out[k]) / (float) r.length;
            r.current = out[n - 1];
            r.target = last;
            r.stepsLeft = last == out[n - 1] ? 0 : 1;
            return;
        }
    }
    for (int u = 0; u < n; ++u)
    {
        r.skip (1);
        r.setTarget (targets[u] * scale);
        out[u] = r.current;
    }
}
} // namespace QUOXLinearRampRuns
