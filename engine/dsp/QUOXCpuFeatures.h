#pragma once

// Which of the wider instruction sets the processor runs. The build targets SSE2; the eight-lane
// kernels (compiled for AVX or AVX2 on their own, in the files that use them) run only where these
// say yes, and every one of them gives bit for bit what its four-lane path gives.
//
// Each answer is asked of the processor once and kept; the first questions are asked while the
// program loads, so the audio thread only ever reads the kept answer.
//
// QUOX_SSE_ONLY in the environment (any value) makes both say no, which keeps every four-lane
// path, to compare the two or to measure the four-lane path alone. Both say no as well where the
// build is not GCC or Clang for x86-64: the files that hold the eight-lane kernels compile them
// under that same condition, so a yes always has a kernel behind it.
namespace quoxcpu
{
// The questions themselves; ask them through runsAvx and runsAvx2, which keep the answers.
bool detectAvx() noexcept;
bool detectAvx2() noexcept;

// Inline, because the kernels ask at every call, many times per voice in a block of a few
// samples: a call out of line per question cost more than the question's kept answer.
// A function's own static, so that it is set before its first use whatever order the static
// initialisers of the files run in.
inline bool runsAvx() noexcept
{
    static const bool answer = detectAvx();
    return answer;
}

inline bool runsAvx2() noexcept
{
    static const bool answer = detectAvx2();
    return answer;
}

// The name of the widest kernel set these answers choose: "AVX2", "AVX" or "SSE2".
const char* kernelSetName (bool avx, bool avx2) noexcept;
// The kernel set chosen here, at start: what the instrument shows as its build's processor form.
const char* chosenKernelSetName() noexcept;
} // namespace quoxcpu
