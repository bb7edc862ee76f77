// The formant filter, the multiband compressor and the limiter run their left and right channel
// side by side in vector lanes. A lane mixed up with its partner shows as a channel that hears the
// other: a silent right channel must stay exactly silent while the left is driven, and (where the
// effect does not link its channels' detectors) the left output must not change when the right
// carries another signal.

#include "EffectTestRig.h"

#include <gtest/gtest.h>

namespace
{
struct LaneCase
{
    int effectNumber;
    const char* parameter; // a setting that makes the effect do something clearly audible
    float value;
    bool linkedDetector; // the two channels share one level detector
    const char* name;
};

class StereoLaneSeparation : public ::testing::TestWithParam<LaneCase>
{
};

std::vector<float> noise (size_t length, uint32_t seed, float amplitude)
{
    std::vector<float> x (length);
    for (auto& v : x)
    {
        seed = seed * 1664525u + 1013904223u;
        v = amplitude * ((float) (seed >> 8) / 16777216.0f - 0.5f);
    }
    return x;
}

// The left and right outputs for the given inputs, through a freshly prepared and fully faded-in effect.
std::pair<std::vector<float>, std::vector<float>> runPair (const LaneCase& c, std::vector<float> left, std::vector<float> right)
{
    fxtest::EffectRig rig;
    rig.prepare (48000, 512);
    auto& effect = *rig.bus (0).fxSlots[(size_t) c.effectNumber].effect;
    rig.set (c.parameter, c.value);
    fxtest::switchOnFully (rig, effect.m_onOffParameterID, effect, 512);
    fxtest::runEffect (effect, left, right, 333); // blocks that end inside a group of four samples
    return { left, right };
}
} // namespace

TEST_P (StereoLaneSeparation, EachChannelHearsOnlyItself)
{
    const auto& c = GetParam();
    const size_t length = 6000;
    const auto driven = noise (length, 9, 0.8f);
    const std::vector<float> silence (length, 0.0f);

    const auto [left, right] = runPair (c, driven, silence);
    EXPECT_GT (fxtest::peak (left, 0, length), 0.01) << "the left channel is processed";
    EXPECT_EQ (fxtest::peak (right, 0, length), 0.0) << "the silent right channel stays silent";

    // The mirror image: the right channel driven, the left silent.
    const auto [leftMirror, rightMirror] = runPair (c, silence, driven);
    EXPECT_EQ (fxtest::peak (leftMirror, 0, length), 0.0);
    if (! c.linkedDetector)
    {
        // Each channel's output depends on its own input alone: exactly the same samples.
        for (size_t i = 0; i < length; ++i)
            ASSERT_EQ (rightMirror[i], left[i]) << i;
        const auto [leftWithOther, rightWithOther] = runPair (c, driven, noise (length, 77, 0.3f));
        for (size_t i = 0; i < length; ++i)
            ASSERT_EQ (leftWithOther[i], left[i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Effects, StereoLaneSeparation,
                          ::testing::Values (LaneCase { 8, "m_fFormantVowelMix", 40.0f, false, "Formant" },
                                             LaneCase { 9, "m_fMultibandCompressorThresholdMB", -30.0f, true, "Compressor" },
                                             LaneCase { 10, "m_fLimiterThreshold", -20.0f, false, "Limiter" },
                                             LaneCase { 10, "m_uLimiterMode", 1.0f, false, "Gate" }),
                          [] (const ::testing::TestParamInfo<LaneCase>& caseInfo) { return std::string (caseInfo.param.name); });
