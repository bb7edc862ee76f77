#pragma once

#include "engine/filters/FilterTypeSetup.h"
#include "engine/filters/FilterVoiceGroup.h"
#include "engine/filters/QUOXScalarLane.h"

// A block routine that chains feedback, waveshaper, up to three filter units, output gain and the
// stereo mix over count samples (at most 128) of all lanes of one group. It adds each sample's
// lanes into the two sums, overwrites the per-lane outputs and ends by flushing the registers:
// values below 1e-8 become 0, and so does anything that is not finite.
template <typename V>
using FilterChainRoutineT = void (*) (FilterVoiceGroupT<V>& group, float* sumL, float* sumR, V* laneL, V* laneR, int count);

using FilterChainRoutine = FilterChainRoutineT<QUOXSimd>;

// The same chain over two groups in one pass (eight voices), for speed: group a writes its lane
// outputs to laneL[0 .. count - 1], group b to laneL[count .. 2 count - 1]; both add into the sums,
// a before b. The result is bit for bit that of two single-group calls.
using FilterChainPairRoutine = void (*) (FilterVoiceGroup& a, FilterVoiceGroup& b, float* sumL, float* sumR,
                                         QUOXSimd* laneL, QUOXSimd* laneR, int count);

// The routine of a lane filter type (unit-1 types 1-3 and 7-14), with or without its waveshaper;
// null for the per-voice types. One routine is generated per combination, so absent stages cost
// nothing per sample.
FilterChainRoutine selectFilterChainRoutine (int typeNumber, bool withWaveshaper) noexcept;

FilterChainPairRoutine selectFilterChainPairRoutine (int typeNumber, bool withWaveshaper) noexcept;

// The same routine on a single lane: the per-voice reference of the vector path.
FilterChainRoutineT<QUOXScalarLane> selectScalarFilterChainRoutine (int typeNumber, bool withWaveshaper) noexcept;
