#pragma once

#include "engine/wavetable/QUOXPitchIncrementKernels.h"

// The increments a moving detune gives a bank's unison slots over a run of pitch updates: for the
// detune of each update the slots' spread factors (QUOXUnisonSpread::eachFactor) and each slot's
// increment from its factor (QUOXPitchIncrementKernels::incrementOfBase). The updates of a run are
// independent of each other, so several are worked out at once, one update a lane: four where the
// processor has AVX2, two elsewhere (QUOX_SSE_ONLY in the environment keeps those), one at a time
// for the rest and for any detune whose factor leaves the semitone table (negative, very large,
// not finite). Every form does the one-update operations in their order, sums included, with no
// fused multiply-add, so every form gives the bits of the one-update code.
class QUOXUnisonDetuneRuns
{
public:
    // increments[k * stride + u] = the increment of slot k (0 to n - 1, n from 2 to 24) at the
    // detune detunes[u], u from 0 to count - 1; stride is at least count. `table` holds the spread
    // table's n + 1 entries; the run is the one CQUOXOscillator::slotDetuneRun gives.
    static void increments (const float* table, int n, const float* detunes, int count, const QUOXPitchIncrementKernels::Run& run,
                            float* increments, int stride) noexcept;
};
