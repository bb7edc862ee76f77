#pragma once

// The anti-alias low-pass of the four-times decimating units (see the source file for its design).
inline constexpr int quoxDecimatorTapCount = 512;
extern const float quoxDecimatorTaps[quoxDecimatorTapCount];
