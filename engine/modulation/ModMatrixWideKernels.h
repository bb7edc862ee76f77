#pragma once

struct ModMatrixSlotShape;
struct ModMatrixPlacement;

// The matrix's run kernels eight lanes at a time, on processors with AVX2. The build targets SSE2,
// so these are compiled for AVX2 on their own and used only where the processor has it; each lane
// gives bit for bit what the four-lane forms of ModMatrixSlotShape and ModMatrixPlacement give (the
// same operations in the same order, no fused multiply-add), so a routing sounds the same on every
// processor. Each works through the first n rounded down to a multiple of eight and returns how
// many it did (0 without AVX2, QUOX_SSE_ONLY in the environment, or for a shape that pins every
// value to one); the caller finishes the rest four lanes at a time.
namespace ModMatrixWideKernels
{
bool available() noexcept;

// w[i] = shape (h[i]); w may be h itself.
int shapeEight (const ModMatrixSlotShape& shape, const float* h, float* w, int n) noexcept;

// out[i] = place (c[i]); out may be c itself.
int placeEight (const ModMatrixPlacement& place, const float* c, float* out, int n) noexcept;

} // namespace ModMatrixWideKernels
