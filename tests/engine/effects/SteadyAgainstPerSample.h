#pragma once

// The block loops that read every value once must give the samples of the sample-by-sample
// path, bit for bit. These set up one effect of bus 1 for such a comparison and run it twice from
// the same settings and input: as it runs, and forced sample by sample, either by marking every
// matrix destination as modulated while no slot is in use (which sends each value through the
// matrix and back, exactly) or by marking each block as just ending the fade-in (see runEffect).

#include "EffectTestRig.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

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
    size_t differing = 0;
    for (size_t i = 0; i < length; ++i)
        differing += (steady.left[i] != perSample.left[i] ? 1u : 0u) + (steady.right[i] != perSample.right[i] ? 1u : 0u);
    return differing;
}
} // namespace fxtest
