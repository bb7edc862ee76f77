#pragma once

// The block loops that read every value once must give the samples of the sample-by-sample
// path, bit for bit. These set up one effect of bus 1 for such a comparison and run it twice from
// the same settings and input: as it runs, and forced sample by sample, either by marking every
// matrix destination as modulated while no slot is in use (which sends each value through the
// matrix and back, exactly) or by marking each block as just ending the fade-in (see runEffect).
// For the oversampled shapers, whose steady blocks first try each piece with the filters' limits
// left out, steadypath holds a signal that makes every limit act (outputs beyond 2, tails that
// fall through 1e-8 to silence, a runaway sample for the guard).

#include "EffectTestRig.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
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

namespace fxtest
{
using SettingList = std::vector<std::pair<const char*, float>>;

// The effect in slot effectNumber of bus 1 on a processor prepared at 48 kHz in blocks of 512,
// with the settings applied in order.
inline CQUOXEffect& slotEffect (EffectRig& rig, int effectNumber, const SettingList& settings)
{
    rig.prepare (48000, 512);
    auto& effect = *rig.bus (0).fxSlots[(size_t) effectNumber].effect;
    for (const auto& [id, value] : settings)
        rig.set (id, value);
    return effect;
}

// Switches the effect fully on; with allDestinationsModulated, every matrix destination is then
// marked as modulated, which forces the sample-by-sample path through the matrix.
inline void switchOnForComparison (EffectRig& rig, CQUOXEffect& effect, bool allDestinationsModulated)
{
    switchOnFully (rig, effect.m_onOffParameterID, effect, 512);
    if (allDestinationsModulated)
        for (auto& flag : rig.settings().m_bDestinationModulated)
            flag.store (true);
}

// A tone with a little noise on the left and another tone on the right, the settled-block input.
inline Stereo settledInput (size_t length)
{
    Stereo s { std::vector<float> (length), std::vector<float> (length) };
    uint32_t seed = 3;
    for (size_t i = 0; i < length; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        s.left[i] = 0.6f * std::sin (0.013f * (float) i) + 0.2f * ((float) (seed >> 8) / 16777216.0f - 0.5f);
        s.right[i] = 0.5f * std::sin (0.021f * (float) i + 1.0f);
    }
    return s;
}

inline Stereo runSteadyOrPerSample (int effectNumber, const SettingList& settings, float inputLevel, size_t length,
                                    bool forcePerSample)
{
    EffectRig rig;
    auto& effect = slotEffect (rig, effectNumber, settings);
    switchOnForComparison (rig, effect, forcePerSample);

    Stereo run { std::vector<float> (length), std::vector<float> (length) };
    uint32_t seed = 5;
    for (size_t i = 0; i < length; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const float noise = (float) ((double) (seed >> 8) / 16777216.0 - 0.5);
        run.left[i] = inputLevel * (0.6f * std::sin (0.013f * (float) i) + 0.4f * noise);
        run.right[i] = inputLevel * 0.7f * std::sin (0.021f * (float) i + 1.0f);
    }
    runEffect (effect, run.left, run.right, 512);
    return run;
}

// The number of samples (both channels) at which the two paths differ, forced through the matrix.
inline size_t steadyPathDifferences (int effectNumber, const SettingList& settings, float inputLevel = 1.0f,
                                     size_t length = 48000)
{
    const auto steady = runSteadyOrPerSample (effectNumber, settings, inputLevel, length, false);
    const auto perSample = runSteadyOrPerSample (effectNumber, settings, inputLevel, length, true);
    return steadypath::differing (steady, perSample);
}
} // namespace fxtest
