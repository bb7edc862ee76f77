// A block in which no value moves is run by a loop that reads every value once. It must give the
// same samples, bit for bit, as the sample-by-sample path that asks the matrix on every sample:
// here that path is forced by marking every destination as modulated while no slot is in use. The
// matrix then maps each raw value into its range and back, which is exact for the values chosen
// here, so only the path differs.

#include "EffectTestRig.h"

#include <gtest/gtest.h>

namespace
{
struct SettledCase
{
    int effectNumber;
    const char* wetParameter; // set to 100 where the effect has a mix
    const char* extraParameter;
    float extraValue;
};

std::vector<float> runCase (const SettledCase& c, bool forcePerSample)
{
    fxtest::EffectRig rig;
    rig.prepare (48000, 512);
    auto& bus = rig.bus (0);
    auto& effect = *bus.fxSlots[(size_t) c.effectNumber].effect;
    if (c.wetParameter != nullptr)
        rig.set (c.wetParameter, 100.0f);
    if (c.extraParameter != nullptr)
        rig.set (c.extraParameter, c.extraValue);
    bus.bitcrush.m_random.setSeed (7);
    fxtest::switchOnFully (rig, effect.m_onOffParameterID, effect, 512);
    if (forcePerSample)
        for (auto& flag : rig.settings().m_bDestinationModulated)
            flag.store (true);

    std::vector<float> left (4 * 512 + 77), right (left.size());
    uint32_t seed = 3;
    for (size_t i = 0; i < left.size(); ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        left[i] = 0.6f * std::sin (0.013f * (float) i) + 0.2f * ((float) (seed >> 8) / 16777216.0f - 0.5f);
        right[i] = 0.5f * std::sin (0.021f * (float) i + 1.0f);
    }
    fxtest::runEffect (effect, left, right, 512);
    left.insert (left.end(), right.begin(), right.end());
    return left;
}

class SettledBlockTest : public ::testing::TestWithParam<SettledCase>
{
};

TEST_P (SettledBlockTest, SameSamplesAsThePerSamplePath)
{
    const auto steady = runCase (GetParam(), false);
    const auto perSample = runCase (GetParam(), true);
    ASSERT_EQ (steady.size(), perSample.size());
    size_t differing = 0;
    for (size_t i = 0; i < steady.size(); ++i)
        differing += steady[i] != perSample[i] ? 1u : 0u;
    // Exact: both paths do the same arithmetic on the same values.
    EXPECT_EQ (differing, 0u);
}

INSTANTIATE_TEST_SUITE_P (Effects, SettledBlockTest,
                          ::testing::Values (SettledCase { 5, "m_fDistDryWet", "m_fDistDrive", 60.0f },
                                             SettledCase { 6, "m_fBitcrushDryWet", "m_fBitcrushJitter", 20.0f },
                                             SettledCase { 7, "m_fCombDryWet", "m_fCombDrive", 0.0f },
                                             SettledCase { 13, "m_fWaveshaperDryWet", "m_uWaveshaperType", 2.0f },
                                             SettledCase { 4, "m_fAtomizerDryWet", nullptr, 0.0f },
                                             SettledCase { 10, "m_fLimiterDryWet", "m_fLimiterThreshold", 0.0f }));
} // namespace
