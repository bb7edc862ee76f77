#pragma once

// For the oversampled shapers, whose steady blocks first try each piece with the filters' limits
// left out: a signal that makes every limit act (outputs beyond 2, tails that fall through 1e-8
// to silence, a runaway sample for the guard), and a way to run a block sample by sample instead.

#include "EffectTestRig.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace steadypath
{
// The sections of the signal, in samples at the effect's rate.
constexpr size_t kLoudStart = 12000, kSilenceStart = 20000, kSilenceEnd = 70000, kRunaway = 74000, kLength = 80000;

using Signal = fxtest::Stereo;

// A tone with noise at 0.5; a loud stretch at 4 (a pre-gain of 200 drives the filters far past
// 2); a long silence, in which the tails become small enough to cross 1e-8 (the 50 Hz high-pass
// at 192 kHz keeps ringing at about 1e-6, and every zero crossing falls below 1e-8); the tone
// again with one sample of 40 on the left.
inline Signal hardSignal()
{
    Signal s { std::vector<float> (kLength), std::vector<float> (kLength) };
    uint32_t seed = 11;
    for (size_t i = 0; i < kLength; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const float noise = (float) (seed >> 8) / 16777216.0f - 0.5f;
        float level = i >= kLoudStart && i < kSilenceStart ? 4.0f : 0.5f;
        if (i >= kSilenceStart && i < kSilenceEnd)
            level = 0.0f;
        s.left[i] = level * (0.7f * std::sin (0.1f * (float) i) + 0.3f * noise);
        s.right[i] = level * std::sin (0.023f * (float) i + 1.0f);
    }
    s.left[kRunaway] = 40.0f;
    return s;
}

// Runs the signal in place in blocks of 512. With samplePath set, every block that would be steady
// starts as the last sample of a fade-in, which sends it down the sample-by-sample path without
// changing what the block computes.
inline void run (CQUOXEffect& effect, Signal& s, bool samplePath)
{
    fxtest::runEffect (effect, s.left, s.right, 512, samplePath);
}

// The samples in which the two runs differ (an exact zero of either sign counts as equal).
inline size_t differing (const Signal& a, const Signal& b)
{
    size_t count = 0;
    for (size_t i = 0; i < a.left.size(); ++i)
        count += (a.left[i] != b.left[i] ? 1u : 0u) + (a.right[i] != b.right[i] ? 1u : 0u);
    return count;
}

} // namespace steadypath
