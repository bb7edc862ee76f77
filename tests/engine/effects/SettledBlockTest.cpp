// A block in which no value moves is run by a loop that reads every value once. It must give the
// same samples, bit for bit, as the sample-by-sample path. That path is forced in two ways: by
// marking every destination as modulated while no slot is in use (the matrix then maps each raw
// value into its range and back, which is exact for the values chosen here), and by marking the
// effect as just finishing its fade-in at the start of every block (the fade then stands at its
// full length from the first sample on, so only the path differs).

#include "SteadyAgainstPerSample.h"

#include <gtest/gtest.h>

namespace
{
struct SettledCase
{
    int effectNumber;
    const char* wetParameter; // set to 100 (or its top) where the effect has a mix
    const char* extraParameter;
    float extraValue;
    bool throughMatrix; // force the per-sample path through the matrix flags, else through the fade
};

std::vector<float> runCase (const SettledCase& c, bool forcePerSample)
{
    fxtest::EffectRig rig;
    fxtest::SettingList settings;
    if (c.wetParameter != nullptr)
        settings.push_back ({ c.wetParameter, 100.0f });
    if (c.extraParameter != nullptr)
        settings.push_back ({ c.extraParameter, c.extraValue });
    auto& effect = fxtest::slotEffect (rig, c.effectNumber, settings);
    rig.bus (0).bitcrush.m_random.setSeed (7);
    fxtest::switchOnForComparison (rig, effect, forcePerSample && c.throughMatrix);

    auto signal = fxtest::settledInput (4 * 512 + 77);
    fxtest::runEffect (effect, signal.left, signal.right, 512, forcePerSample && ! c.throughMatrix, true);
    signal.left.insert (signal.left.end(), signal.right.begin(), signal.right.end());
    return signal.left;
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
                          ::testing::Values (SettledCase { 5, "m_fDistDryWet", "m_fDistDrive", 60.0f, true },
                                             SettledCase { 5, "m_fDistDryWet", "m_fDistFuzz", 40.0f, false },
                                             SettledCase { 6, "m_fBitcrushDryWet", "m_fBitcrushJitter", 20.0f, true },
                                             SettledCase { 6, "m_fBitcrushDryWet", "m_fBitcrushBitdepth", 5.0f, false },
                                             SettledCase { 7, "m_fCombDryWet", "m_fCombDrive", 0.0f, true },
                                             SettledCase { 7, "m_fCombDryWet", "m_fCombDrive", 6.0f, false },
                                             SettledCase { 13, "m_fWaveshaperDryWet", "m_uWaveshaperType", 2.0f, true },
                                             SettledCase { 13, "m_fWaveshaperDryWet", "m_uWaveshaperType", 3.0f, false },
                                             SettledCase { 0, "m_fEQ3", "m_fEQ7", -9.0f, false },
                                             SettledCase { 4, "m_fAtomizerDryWet", nullptr, 0.0f, true },
                                             SettledCase { 10, "m_fLimiterDryWet", "m_fLimiterThreshold", 0.0f, true },
                                             SettledCase { 12, "m_fReverbDryWet", "m_fReverbDamping", 40.0f, true },
                                             SettledCase { 12, "m_fReverbDryWet", "m_uReverbMode", 0.0f, false }));
} // namespace
