// The chorus, the flanger and the phaser run a block in which nothing moves by a loop that reads
// every value once and lets the LFO run ahead. It must give the same samples, bit for bit, as the
// sample-by-sample path. That path is forced in two ways: by marking every destination as modulated
// while no slot is in use (the matrix then maps each raw value into its range and back, which is
// exact for the values chosen here), and by marking the effect as just finishing its fade-in at
// the start of every block (the fade then stands at its full length from the first sample on, so
// only the path differs).

#include "EffectTestRig.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <utility>
#include <vector>

namespace
{
struct SettledCase
{
    const char* name;
    int effectNumber;
    std::vector<std::pair<const char*, float>> values;
    bool throughMatrix; // force the per-sample path through the matrix flags, else through the fade
    int blockSize;
    bool poisoned; // a NaN and a runaway level in the input, so the guards trip inside a block
};

void PrintTo (const SettledCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<float> runCase (const SettledCase& c, bool forcePerSample)
{
    fxtest::EffectRig rig;
    rig.prepare (48000, 512);
    auto& bus = rig.bus (0);
    auto& effect = *bus.fxSlots[(size_t) c.effectNumber].effect;
    for (const auto& value : c.values)
        rig.set (value.first, value.second);
    fxtest::switchOnFully (rig, effect.m_onOffParameterID, effect, 512);
    if (forcePerSample && c.throughMatrix)
        for (auto& flag : rig.settings().m_bDestinationModulated)
            flag.store (true);

    std::vector<float> left (9 * 512 + 77), right (left.size());
    uint32_t seed = 3;
    for (size_t i = 0; i < left.size(); ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        left[i] = 0.6f * std::sin (0.013f * (float) i) + 0.2f * ((float) (seed >> 8) / 16777216.0f - 0.5f);
        right[i] = 0.5f * std::sin (0.021f * (float) i + 1.0f);
    }
    if (c.poisoned)
    {
        left[700] = std::numeric_limits<float>::quiet_NaN();
        right[3000] = 40.0f;
    }
    juce::MidiBuffer midi;
    const auto block = (size_t) c.blockSize;
    for (size_t start = 0; start < left.size(); start += block)
    {
        const int n = (int) std::min (block, left.size() - start);
        float* channels[2] = { left.data() + start, right.data() + start };
        juce::AudioBuffer<float> view (channels, 2, n);
        if (forcePerSample && ! c.throughMatrix && effect.m_iSoftFadeCounter == CQUOXEffect::kSoftFadeLength)
            effect.m_bIsOff.store (true);
        effect.processBlock (view, midi, n);
    }
    left.insert (left.end(), right.begin(), right.end());
    return left;
}

class ModulationEffectsSettledBlock : public ::testing::TestWithParam<SettledCase>
{
};

TEST_P (ModulationEffectsSettledBlock, SameSamplesAsThePerSamplePath)
{
    const auto steady = runCase (GetParam(), false);
    const auto perSample = runCase (GetParam(), true);
    ASSERT_EQ (steady.size(), perSample.size());
    size_t differing = 0, firstDiffering = steady.size();
    for (size_t i = 0; i < steady.size(); ++i)
        if (steady[i] != perSample[i] && ! (std::isnan (steady[i]) && std::isnan (perSample[i])))
        {
            ++differing;
            firstDiffering = std::min (firstDiffering, i);
        }
    // Exact: both paths do the same arithmetic on the same values.
    EXPECT_EQ (differing, 0u) << GetParam().name << ", first at " << firstDiffering;
    EXPECT_TRUE (fxtest::allFinite (steady)) << GetParam().name;
}

std::string caseName (const ::testing::TestParamInfo<SettledCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P (
    Effects, ModulationEffectsSettledBlock,
    ::testing::Values (
        SettledCase { "ChorusMatrix", 1, { { "m_fChorusRate_hz", 3.0f }, { "m_fChorusDepth", 70.0f } }, true, 512, false },
        SettledCase { "ChorusFade", 1, { { "m_fChorusDryWet", 60.0f } }, false, 512, false },
        SettledCase { "ChorusOddBlocks", 1, { { "m_fChorusRate_hz", 8.0f } }, true, 37, false },
        SettledCase { "ChorusPoisoned", 1, {}, true, 512, true },
        SettledCase { "FlangerSineMatrix", 3, { { "m_uFlangerLFOWave", 0.0f }, { "m_fFlangerFeedback", 80.0f } }, true, 512, false },
        SettledCase { "FlangerTriangleFade", 3, { { "m_uFlangerLFOWave", 2.0f }, { "m_fFlangerLFOFreq", 4.0f } }, false, 512, false },
        SettledCase { "FlangerSawSineOddBlocks", 3, { { "m_uFlangerLFOWave", 5.0f }, { "m_fFlangerDryWet", 50.0f } }, true, 300, false },
        SettledCase { "FlangerSampleAndHold", 3, { { "m_uFlangerLFOWave", 6.0f }, { "m_fFlangerLFOFreq", 9.0f } }, true, 512, false },
        SettledCase { "FlangerPoisoned", 3, { { "m_fFlangerFeedback", 95.0f } }, true, 512, true },
        SettledCase { "PhaserSineMatrix", 2, { { "m_uPhaserLFOWave", 0.0f }, { "m_fPhaserFeedback", 80.0f } }, true, 512, false },
        SettledCase { "PhaserPulseFade", 2, { { "m_uPhaserLFOWave", 3.0f }, { "m_fPhaserLFOFreq", 6.0f } }, false, 512, false },
        SettledCase { "PhaserNoiseOddBlocks", 2, { { "m_uPhaserLFOWave", 4.0f } }, true, 45, false },
        SettledCase { "PhaserPoisoned", 2, { { "m_fPhaserFeedback", 90.0f } }, true, 512, true }),
    caseName);
} // namespace
