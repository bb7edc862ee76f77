// The chorus, the flanger and the phaser run a block in which nothing moves by a loop that reads
// every value once and lets the LFO run ahead. It must give the same samples, bit for bit, as the
// sample-by-sample path. That path is forced in two ways: by marking every destination as modulated
// while no slot is in use (the matrix then maps each raw value into its range and back, which is
// exact for the values chosen here), and by marking the effect as just finishing its fade-in at
// the start of every block (the fade then stands at its full length from the first sample on, so
// only the path differs).

#include "SteadyAgainstPerSample.h"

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
    auto& effect = fxtest::slotEffect (rig, c.effectNumber, c.values);
    fxtest::switchOnForComparison (rig, effect, forcePerSample && c.throughMatrix);

    auto signal = fxtest::settledInput (9 * 512 + 77);
    if (c.poisoned)
    {
        signal.left[700] = std::numeric_limits<float>::quiet_NaN();
        signal.right[3000] = 40.0f;
    }
    fxtest::runEffect (effect, signal.left, signal.right, c.blockSize, forcePerSample && ! c.throughMatrix);
    signal.left.insert (signal.left.end(), signal.right.begin(), signal.right.end());
    return signal.left;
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
