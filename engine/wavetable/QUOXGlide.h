#pragma once

// The portamento glide of an oscillator's frequency: a linear ramp over a set number of samples,
// with the same calls as the framework's linear smoother (reset with the step count, current and
// target values) but with its state in the open, because a running glide is re-targeted from where
// it stands and the voice engine reads its countdown.
struct QUOXGlide
{
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int countdown = 0;
    int stepsToTarget = 0;

    // The glide time in samples; stops a running glide at its target.
    void reset (int numSteps) noexcept
    {
        stepsToTarget = numSteps;
        setCurrentAndTargetValue (target);
    }

    void setCurrentAndTargetValue (float value) noexcept
    {
        current = target = value;
        step = 0.0f;
        countdown = 0;
    }

    // A new target: a ramp from the current value when a glide time is set, else a jump.
    void setTargetValue (float value) noexcept
    {
        if (stepsToTarget <= 0)
        {
            setCurrentAndTargetValue (value);
            return;
        }
        target = value;
        countdown = stepsToTarget;
        step = (target - current) / (float) stepsToTarget;
    }

    // One sample of the ramp; the last step lands on the target exactly.
    float getNextValue() noexcept
    {
        if (countdown <= 0)
            return target;
        --countdown;
        if (countdown == 0)
            current = target;
        else
            current += step;
        return current;
    }

    // Advances the ramp by numSamples at once (the voice does this once per sub-block).
    void skip (int numSamples) noexcept
    {
        if (numSamples <= 0 || countdown <= 0)
            return;
        if (numSamples >= countdown)
        {
            countdown = 0;
            current = target;
            return;
        }
        countdown -= numSamples;
        current += step * (float) numSamples;
    }

    bool isSmoothing() const noexcept { return countdown > 0; }
    float getCurrentValue() const noexcept { return current; }
    float getTargetValue() const noexcept { return target; }
};
