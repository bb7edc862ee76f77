// A block in which no value moves is run by a loop that reads every value once. It must give the
// same samples, bit for bit, as the sample-by-sample path. That path is forced in two ways: by
// marking every destination as modulated while no slot is in use (the matrix then maps each raw
// value into its range and back, which is exact for the values chosen here), and by marking the
// effect as just finishing its fade-in at the start of every block (the fade then stands at its
// full length from the first sample on, so only the path differs).

#include "EffectTestRig.h"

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
    rig.prepare (48000, 512);
    auto& bus = rig.bus (0);
    auto& effect = *bus.fxSlots[(size_t) c.effectNumber].effect;
    if (c.wetParameter != nullptr)
        rig.set (c.wetParameter, 100.0f);
    if (c.extraParameter != nullptr)
        rig.set (c.extraParameter, c.extraValue);
    bus.bitcrush.m_random.setSeed (7);
    fxtest::switchOnFully (rig, effect.m_onOffParameterID, effect, 512);
    if (forcePerSample && c.throughMatrix)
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
    juce::MidiBuffer midi;
    for (size_t start = 0; start < left.size(); start += 512)
    {
        const int n = (int) std::min<size_t> (512, left.size() - start);
        float* channels[2] = { left.data() + start, right.data() + start };
        juce::AudioBuffer<float> view (channels, 2, n);
        if (forcePerSample && ! c.throughMatrix)
        {
            EXPECT_EQ (effect.m_iSoftFadeCounter, CQUOXEffect::kSoftFadeLength);
            effect.m_bIsOff.store (true);
        }
        effect.processBlock (view, midi, n);
    }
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
