#pragma once

// The level detectors' ln x and e^x eight lanes at a time, on processors with AVX2. The build
// targets SSE2, so these are compiled for AVX2 on their own and used only where the processor has
// it; each lane gives bit for bit what QUOXSimd::log and QUOXSimd::exp give (the same operations in
// the same order, no fused multiply-add), so the effects sound the same on every processor and the
// caller finishes what is left over four lanes at a time.
namespace DetectorWideMath
{
// True when the eight-lane forms run here (see quoxcpu::runsAvx2: QUOX_SSE_ONLY in the environment
// keeps the four-lane path, to compare the two).
bool available() noexcept;

// x[i] = ln x[i] (positive finite x; other lanes give meaningless values, as in QUOXSimd::log) for
// the first n rounded down to a multiple of eight; returns how many were done (0 without AVX2).
int logInPlace (float* x, int n) noexcept;

// x[i] = e^x[i] the same way.
int expInPlace (float* x, int n) noexcept;
} // namespace DetectorWideMath
