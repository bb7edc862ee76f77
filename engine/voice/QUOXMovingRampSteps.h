#pragma once

#include "engine/dsp/QUOXLinearRamp.h"

// The steps of a ramp that takes a new target at every sample, as the voices' shared runs give
// their phase offset and voice gain while a modulation moves them. Each step is c + (v - c) /
// length from the value before: the difference, its share and the sum wait on each other, and a
// run of them takes that chain's latency at every sample. Here the steps of a stretch of moving
// targets are first guessed by a shorter chain: for a length that is a power of two, where the
// processor has the fused multiply-add, c (1 - 1 / length) + v / length in one rounding (the
// step's own float wherever v - c is exact); for any other length c + (v - c) x (1 / length),
// a product in place of the division. Then each step is worked out from the value before it, all
// of them side by side (they no longer wait on each other), and held against its guess bit for
// bit: at the first miss the step's own float is taken and the guesses begin again from it. So
// every value is the step's own float whatever the guesses give; they only decide how soon it is
// known. Audio thread only; no allocation.
class QUOXMovingRampSteps
{
public:
    // What QUOXLinearRampSteps::nextOfTargets (r, targets, scale, n, values) gives, with r left as
    // it leaves it: for u in [0, n), r.setTarget (targets[u] x scale) (a scale of 1 takes the
    // targets as they are), then r.next() is values[u].
    static void nextOfTargets (QUOXLinearRamp& r, const float* targets, float scale, int n, float* values) noexcept;

    // Whether the guessed steps run at all here (a processor with the fused multiply-add, or a
    // length that is no power of two); tests that hold them against the plain steps ask.
    static bool guesses (int length) noexcept;
};
