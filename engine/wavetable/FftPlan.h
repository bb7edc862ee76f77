#pragma once

#include <complex>
#include <cstdint>

struct FftPlan;

// One butterfly pass of a plan: reads one buffer and writes the other, in natural order.
struct FftStep
{
    using Kernel = void (*) (const FftPlan& plan, const FftStep& step,
                             const std::complex<float>* in, std::complex<float>* out);

    Kernel kernel = nullptr;
    std::uint32_t radix = 0;
    // Product of the radices of all earlier passes (1 for the first pass).
    std::uint32_t p = 0;
    // Start of the twiddle block whose span equals p.
    std::uint32_t twiddleOffset = 0;
    // The twiddles of a four-lane pass in the order it reads them (owned; null for one-lane passes).
    float* lanes = nullptr;
};

// A fixed 2048-point complex transform: mixed radix (8, 4, 2), out of place and self-sorting, so
// each pass ping-pongs between the caller's output and the plan's work buffer and no bit-reversal
// pass exists. Immutable after creation, but not reentrant: the work buffer is shared, so callers
// serialise every execution of one plan with a lock of their own.
struct alignas (64) FftPlan
{
    static constexpr std::uint32_t kSize = 2048;

    FftStep* steps = nullptr;
    std::uint32_t numSteps = 0;
    std::uint32_t size = 0;
    // 64-byte aligned, kSize entries each.
    std::complex<float>* work = nullptr;
    std::complex<float>* twiddles = nullptr;
};

// direction +1 or -1. Returns null when an allocation fails (nothing is leaked) or for any other
// direction. Passes of stride 4 and more, and a first pass of radix 4 or 8, run four butterflies
// at a time unless fourLanePasses is false; both forms do the same operations on every value and
// give the same bits.
FftPlan* createFftPlan (int direction, bool fourLanePasses = true);

// output[k] = sum over n of input[n] * e^(direction * 2 pi i k n / 2048), not scaled. Input and output
// are distinct caller buffers of 2048 values (no alignment needed); the input is left unchanged.
void executeFftPlan (const FftPlan* plan, std::complex<float>* output, const std::complex<float>* input);

// The same on a work buffer of the caller's (2048 values), for a caller that cannot wait for the
// plan's own: executions with distinct buffers may run at the same time.
void executeFftPlan (const FftPlan* plan, std::complex<float>* output, const std::complex<float>* input,
                     std::complex<float>* work);

// Releases everything the plan owns; a null plan is ignored.
void destroyFftPlan (FftPlan* plan);
