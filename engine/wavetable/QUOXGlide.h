#pragma once

#include "engine/dsp/QUOXLinearRamp.h"

// The portamento glide of an oscillator's frequency: the shared linear ramp, with the calls of the
// framework's linear smoother (reset with the step count, current and target values). Its state
// stays in the open because a running glide is re-targeted from where it stands and the voice
// engine reads its countdown. Unlike a plain ramp, a new target always restarts the glide time.
struct QUOXGlide : QUOXLinearRamp
{
    // The glide time in samples; stops a running glide at its target.
    void reset (int numSteps) noexcept
    {
        length = numSteps;
        jump (target);
    }

    void setCurrentAndTargetValue (float value) noexcept { jump (value); }

    // A new target: a ramp from the current value when a glide time is set, else a jump.
    void setTargetValue (float value) noexcept
    {
        if (length <= 0)
        {
            jump (value);
            return;
        }
        target = value;
        stepsLeft = length;
        step = (target - current) / (float) length;
    }

    // One sample of the ramp; the last step lands on the target exactly.
    float getNextValue() noexcept { return next(); }

    bool isSmoothing() const noexcept { return stepsLeft > 0; }
    float getCurrentValue() const noexcept { return current; }
    float getTargetValue() const noexcept { return target; }
};
