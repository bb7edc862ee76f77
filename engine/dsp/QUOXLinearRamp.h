#pragma once

// A linear ramp towards a target over a fixed number of steps: the smoothing of every modulated
// voice value, the master gain and the custom modulators. Plain fields, no allocation.
struct QUOXLinearRamp
{
    float current = 0.0f;
    float target = 0.0f;
    int stepsLeft = 0;
    float step = 0.0f;
    int length = 0;

    // A changed target starts a ramp of `length` steps; a length of 0 or less jumps.
    void setTarget (float v) noexcept
    {
        if (v == target)
            return;
        if (length <= 0)
        {
            jump (v);
            return;
        }
        target = v;
        stepsLeft = length;
        step = (v - current) / (float) length;
    }

    void jump (float v) noexcept
    {
        current = target = v;
        stepsLeft = 0;
    }

    // Stops where it is.
    void stop() noexcept
    {
        target = current;
        stepsLeft = 0;
    }

    float next() noexcept
    {
        if (stepsLeft <= 0)
            return target;
        if (--stepsLeft == 0)
            current = target;
        else
            current += step;
        return current;
    }

    void skip (int k) noexcept
    {
        if (k <= 0)
            return;
        if (stepsLeft > k)
        {
            current += step * (float) k;
            stepsLeft -= k;
        }
        else
        {
            current = target;
            stepsLeft = 0;
        }
    }

    // Start and end gains of a block of n samples: the ramp advances by n steps.
    void blockRamp (int n, float& start, float& end) noexcept
    {
        start = next();
        skip (n - 2);
        end = n > 1 ? next() : start;
    }
};
