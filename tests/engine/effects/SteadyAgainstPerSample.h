#pragma once

// The block loops that read every value once must give the samples of the sample-by-sample
// path, bit for bit. Runs one effect of bus 1 twice from the same settings and input: as it runs,
// and with every matrix destination marked as modulated while no slot is in use (which sends each
// value through the matrix and back, exactly, and so forces the sample-by-sample path).

#include "EffectTestRig.h"

#include <utility>
#include <vector>

namespace fxtest
{
struct SteadyRun
{
    std::vector<float> left, right;
};

inline SteadyRun runSteadyOrPerSample (int effectNumber, const std::vector<std::pair<const char*, float>>& settings,
                                       float inputLevel, size_t length, bool forcePerSample)
{
    EffectRig rig;
    rig.prepare (48000, 512);
    auto& effect = *rig.bus (0).fxSlots[(size_t) effectNumber].effect;
    for (const auto& [id, value] : settings)
        rig.set (id, value);
    switchOnFully (rig, effect.m_onOffParameterID, effect, 512);
    if (forcePerSample)
        for (auto& flag : rig.settings().m_bDestinationModulated)
            flag.store (true);

    SteadyRun run { std::vector<float> (length), std::vector<float> (length) };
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

// The number of samples (both channels) at which the two paths differ.
inline size_t steadyPathDifferences (int effectNumber, const std::vector<std::pair<const char*, float>>& settings,
                                     float inputLevel = 1.0f, size_t length = 48000)
{
    const auto steady = runSteadyOrPerSample (effectNumber, settings, inputLevel, length, false);
    const auto perSample = runSteadyOrPerSample (effectNumber, settings, inputLevel, length, true);
    size_t differing = 0;
    for (size_t i = 0; i < length; ++i)
        differing += (steady.left[i] != perSample.left[i] ? 1u : 0u) + (steady.right[i] != perSample.right[i] ? 1u : 0u);
    return differing;
}
} // namespace fxtest
