#pragma once

#include "engine/dsp/BlockView.h"
#include "engine/dsp/CDecimator.h"

class CQUOXSettings;

// Brings oversampled stereo back to the base rate through the 512-tap linear-phase low-pass
// (QUOXDecimatorTaps) and keeps every factor-th output. The filter runs once per output, at the
// first input sample of each group, over the 512 most recent inputs. Used at factor 4 by the
// effect bus (after its oversampled effects) and by the per-voice comb path.
//
// Between calls the inputs live in the decimator's doubled histories at firWriteIndex. A call
// lays them out in a straight line ahead of its own input (on the stack), together with a reversed
// copy, and at factor 4 computes four outputs of a channel in step: four independent sums, each
// folding the symmetric taps (one multiply per pair of inputs), sharing every tap load and reusing
// inputs from step to step, so the dot products are bound by the adders' throughput instead of
// their latency. The filter relies on its taps being symmetric, as the table's are. On processors
// with AVX the sums run eight outputs at a time (two per register, each half with the lanes and the
// order of additions of the four-lane sums), so either path gives the same samples bit for bit.
class DecimatorUnit
{
public:
    static constexpr int kNumTaps = CDecimator::kNumFirTaps;

    // Fills the template from the shared table, so a unit is usable even if its owner never
    // loads one.
    DecimatorUnit();

    // Stores the settings, sets factor 1, loads the template into the filter and clears its state.
    void init (CQUOXSettings* newSettings) noexcept;

    // Writes sourceSamples / factor samples to channels 0 and 1 of the destination (a mono source
    // feeds both); the destination may be the source itself. Lengths are limited to what the views
    // hold. Silence still runs through the filter, so a sound ending at a block boundary keeps its
    // tail and the history empties; only once the last 512 inputs were all zero does an all-zero
    // source write zeros without filtering. A NaN or infinite result clears that channel's history
    // and is written as 0. Factor 1 copies.
    void process (const BlockView& source, int sourceSamples, const BlockView& destination) noexcept;

    int numTaps = kNumTaps;
    float firTemplate[kNumTaps];
    CDecimator decimator;
    CQUOXSettings* settings = nullptr;
    int factor = 1;
    // True when this unit sums with the eight-lane kernel (the processor has AVX); clearing it keeps
    // the four-lane one. Setting it on a processor without AVX is harmless: the kernel is only
    // called where the processor has it.
    bool eightLanes = hasEightLaneKernel();

    // Whether the processor runs the eight-lane kernel (asked once, see quoxcpu::runsAvx;
    // QUOX_SSE_ONLY in the environment says no, to compare the two).
    static bool hasEightLaneKernel() noexcept;

private:
    // Inputs staged per pass: 128 outputs at factor 4.
    static constexpr int kChunkInputs = 512;
    static constexpr int kHalfTaps = kNumTaps / 2;

    struct Staging;

    float filterOne (const float* window) const noexcept;
    template <int count>
    void filterGroup (const Staging& staging, int numInputs, int m, QUOXSimd* results) const noexcept;
    template <int count>
    void filterGroupBlockReversed (const Staging& staging, int m, QUOXSimd* results) const noexcept;
    void buildBlockReversedLine (Staging& staging, int channel, int lineLength) const noexcept;
    // Returns true when a non-finite result cleared part of the staged history.
    bool filterChunk (Staging& staging, int numInputs, int step, float* outL, float* outR) const noexcept;

    // How many of the most recent inputs were zero on both channels (counting stops at kNumTaps:
    // from there on the history is silent).
    int quietInputs = kNumTaps;

    // The filter's taps as init loaded them, aligned for vector loads.
    alignas (16) float taps[kNumTaps] {};
};
