#pragma once

#include "engine/dsp/QUOXLinearRamp.h"

// A ramp's steps through a run that gives it a new target at every sample: QUOXLinearRamp's own
// skip, setTarget and next, on a copy held in registers, with r left as they would leave it.
// Each step waits on the one before (the difference to the new target, its share of the ramp's
// length, the sum), so the run's time is that chain's latency. The share is the division's
// float, however it is worked out: by the inverse where the length is a power of two, by a fused
// multiply-add on the inverse split in two floats where the processor has one (see
// fusedQuotientRuns), by the division itself otherwise.
// Audio thread only; no allocation.
namespace QUOXLinearRampSteps
{
// For u in [0, n): r.setTarget (targets[u] x scale), then r.next() is values[u] (a scale of 1
// takes the targets as they are).
void nextOfTargets (QUOXLinearRamp& r, const float* targets, float scale, int n, float* values) noexcept;

// For u in [0, n): r.skip (1), r.setTarget (targets[u] x scale), then r.current is values[u].
void currentAfterStepOfTargets (QUOXLinearRamp& r, const float* targets, float scale, int n, float* values) noexcept;

// The longest ramp whose steps take the fused form; longer ones divide.
constexpr int kLongestFusedLength = 65536;

// Whether the steps of a ramp of any other length than a power of two, up to
// kLongestFusedLength, take the fused form: where AVX2 runs and the processor has FMA (so
// QUOX_SSE_ONLY says no). Either form gives the same floats.
bool fusedQuotientRuns() noexcept;

// The quotient d / length of the fused form, for tests that hold it against the division:
// d x high + d x low rounded once, with high + low the inverse of length to about 48 bits.
// Where the fused form does not run, the division itself.
float fusedQuotient (float d, int length) noexcept;
} // namespace QUOXLinearRampSteps
