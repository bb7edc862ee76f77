#pragma once

#include "engine/effects/QUOXEffectSignal.h"

// The low cut and then the high cut of a stereo effect, run ahead over a block of samples while
// both rest: both channels side by side in double-precision lanes where the two channels' sections
// share their coefficients (as they do when one setting drives both), each channel alone
// otherwise. Either way every sample is what runBiQuad gives, the low cut's output rounded to
// single precision before it enters the high cut. The outputs may be the inputs.
void runStereoCutsAhead (CQUOXBiQuad& lowcutL, CQUOXBiQuad& lowcutR, CQUOXBiQuad& highcutL, CQUOXBiQuad& highcutR,
                         const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept;
