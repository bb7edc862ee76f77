#pragma once

#include "engine/dsp/BlockView.h"
#include "engine/dsp/CDecimator.h"

class CQUOXSettings;

// Brings oversampled stereo back to the base rate through the 512-tap linear-phase low-pass
// (QUOXDecimatorTaps) and keeps every factor-th output. The filter runs once per output, at the
// first input sample of each group, over a doubled history so the dot product never wraps. Used
// at factor 4 by the effect bus (after its oversampled effects) and by the per-voice comb path.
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
    // feeds both). Lengths are limited to what the views hold. An all-zero source writes zeros and
    // leaves the filter history as it was. A NaN or infinite result clears that channel's history
    // and is written as 0. Factor 1 copies.
    void process (const BlockView& source, int sourceSamples, const BlockView& destination) noexcept;

    int numTaps = kNumTaps;
    float firTemplate[kNumTaps];
    CDecimator decimator;
    CQUOXSettings* settings = nullptr;
    int factor = 1;

private:
    float filterChannel (float* history) const noexcept;
};
