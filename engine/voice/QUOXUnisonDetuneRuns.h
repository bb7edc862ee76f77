#pragma once

#include "engine/wavetable/QUOXPitchIncrementKernels.h"

// The increments a moving detune gives a bank's unison slots over a run of pitch updates: for the
// detune of each update the slots' spread factors (QUOXUnisonSpread::eachFactor) and each slot's
// increment from its factor (QUOXPitchIncrementKernels::incrementOfBase). The updates of a run are
// independent of each other, so four are worked out at once, one update a lane: in four double
// lanes where the processor has AVX2, in two pairs elsewhere (QUOX_SSE_ONLY in the environment
// keeps those), and one at a time for any four with a detune whose factor leaves the semitone
// table (negative, very large, not finite). Every form does the one-update operations in their
// order, sums included, with no fused multiply-add, so every form gives the one-update bits.
class QUOXUnisonDetuneRuns
{
public:
    // increments[k * stride + u] = the increment of slot k (0 to n - 1, n from 2 to 24) at the
    // detune detunes[u * detuneStride] (a matrix run read at every update), u from 0 to count - 1;
    // stride is at least count; lastFactors[k] = the factor of slot k at the last detune (what
    // QUOXUnisonSpread::factors gives), for the spread the run leaves. `table` holds the spread
    // table's n + 1 entries; the run is the one CQUOXOscillator::slotDetuneRun gives.
    static void increments (const float* table, int n, const float* detunes, int detuneStride, int count,
                            const QUOXPitchIncrementKernels::Run& run, float* increments, int stride, float* lastFactors) noexcept;

    // What increments gives, held in each slot's buffer in the same pass, for a run of updates the
    // voice holds K samples each: d[k][u * K + j] = the increment of slot k at update u for j from
    // 0 to K - 1 (K at least 8) and u from 0 to count - 2; last[k] = slot k's increment at the last
    // update (which holds past the run); lastFactors as increments gives them. Where the processor
    // has AVX2 no increment is stored and read again.
    static void holdIncrements (const float* table, int n, const float* detunes, int detuneStride, int count,
                                const QUOXPitchIncrementKernels::Run& run, float* const* d, int K, float* last,
                                float* lastFactors) noexcept;

    // d[u * K + j] = values[u] for j from 0 to K - 1 (K at least 4) and u from 0 to count - 1: a
    // slot's increments held from one update to the next, each for the K samples between them.
    // Eight at a time where the processor has AVX.
    static void holdEach (float* d, int K, const float* values, int count) noexcept;
};
