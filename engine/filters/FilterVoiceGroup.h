#pragma once

#include "engine/dsp/QUOXSimd.h"

#include <cstddef>
#include <cstdint>

// The state of one chained filter unit on one stereo channel, for the lanes of one group: the
// coefficients and their per-sample glide, the registers, and (for the comb kernel) each lane's
// delay line. V is the lane type: QUOXSimd for four voices at once, QUOXScalarLane for the
// one-voice reference.
template <typename V>
struct FilterUnitLaneStateT
{
    static constexpr std::size_t kLanes = (std::size_t) V::kLanes;

    V coef[8];
    V delta[8];
    V reg[5];
    float* combLine[kLanes] {};
    alignas (16) int32_t laneActive[kLanes] {};
    // The comb line's write position; for the saturating ladder the first entry is the output tap.
    alignas (16) int32_t combWriteIndex[kLanes] {};
};

// Four voices of one filter slot while a sub-block renders (one voice per lane). The groups hold
// no voice between sub-blocks: each voice is loaded in from its CQUOXVcf and saved back.
template <typename V>
struct FilterVoiceGroupT
{
    static constexpr int kLanes = V::kLanes;
    static constexpr int kMaxSamples = 128;
    static constexpr int kNumUnitStates = 6;

    // Unit 1 left, unit 1 right, unit 2 left, unit 2 right, unit 3 left, unit 3 right.
    FilterUnitLaneStateT<V> unit[kNumUnitStates];
    // [0] output gain, [1] feedback amount, [2] and [3] constant 1, [4] drive.
    V rampValue[5];
    V rampDelta[5];
    V lastOutputL, lastOutputR;
    V inputL[kMaxSamples];
    V inputR[kMaxSamples];
    V mixLL, mixLR, mixLLDelta, mixLRDelta, mixRL, mixRR, mixRLDelta, mixRRDelta;
};

using FilterUnitLaneState = FilterUnitLaneStateT<QUOXSimd>;
using FilterVoiceGroup = FilterVoiceGroupT<QUOXSimd>;

// The comb lines: 2048 samples and 12 guard samples that repeat samples 0 to 11, so that the
// 12-tap interpolation never wraps.
inline constexpr int kCombLineLength = 2048;
inline constexpr int kCombLineGuard = 12;
inline constexpr int kCombLineStorage = kCombLineLength + kCombLineGuard;
