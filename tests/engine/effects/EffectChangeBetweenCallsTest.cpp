// A host that sends blocks of one sample runs the delay and the reverb through their shortest
// paths: the cuts channel by channel, the settled test on the values read for the block, the plate
// one sample at a time. A setting changed between two such calls, through the host or written
// straight into its value, must give to the bit what a fresh effect fed the same input and the
// same change gives when every one of its calls is forced down the sample-by-sample path.
//
// Both runs use the same calls: the delay applies its output gain at the value the gain ramp ends
// a block with, so a gain that moves sounds different in blocks of other lengths.

#include "SteadyAgainstPerSample.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace
{
using fxtest::EffectRig;

constexpr int kDelay = 11, kReverb = 12;
constexpr size_t kChangeAt = 4096; // every ramp stands by then
constexpr size_t kLength = kChangeAt + 9000;

struct EffectChange
{
    const char* name;
    int effectNumber;
    fxtest::SettingList before; // applied before the effect is switched on
    void (*change) (EffectRig&); // between the two calls around kChangeAt
};

// Echoes and a tail that come back well within the run after the change.
const fxtest::SettingList kShortEcho { { "m_fDelayTime", 20.0f }, { "m_fDelayWet", 50.0f } };
// A time whose delay in samples has a fractional part on both lines.
const fxtest::SettingList kFractionalEcho { { "m_fDelayTime", 20.3f }, { "m_fDelayWet", 50.0f } };
const fxtest::SettingList kPlate { { "m_fReverbPredelay", 10.0f }, { "m_fReverbDryWet", 50.0f } };
const fxtest::SettingList kRoom { { "m_uReverbMode", 0.0f }, { "m_fReverbPredelay", 10.0f }, { "m_fReverbDryWet", 50.0f } };

void store (EffectRig& rig, const char* id, float value) { rig.processor->parameterState.getRawParameterValue (id)->store (value); }

const EffectChange effectChanges[] = {
    { "DelayWetByTheHost", kDelay, kShortEcho, [] (EffectRig& r) { r.set ("m_fDelayWet", 80.0f); } },
    { "DelayWetWrittenDirectly", kDelay, kShortEcho, [] (EffectRig& r) { store (r, "m_fDelayWet", 15.0f); } },
    { "DelayFeedback", kDelay, kShortEcho, [] (EffectRig& r) { store (r, "m_fDelayFeedback", 70.0f); } },
    { "DelayGain", kDelay, kShortEcho, [] (EffectRig& r) { r.set ("m_fDelayGain", 60.0f); } },
    { "DelayLowcut", kDelay, kShortEcho, [] (EffectRig& r) { r.set ("m_fDelayLowcut", 800.0f); } },
    { "DelayHighcutWrittenDirectly", kDelay, kShortEcho, [] (EffectRig& r) { store (r, "m_fDelayHighcut", 3000.0f); } },
    { "DelayTime", kDelay, kShortEcho, [] (EffectRig& r) { r.set ("m_fDelayTime", 2000.0f); } },
    // Synced to a tempo at once: after the crossfade both lines read from positions with other
    // fractional parts (a ninth of a beat at 97 bpm).
    { "DelaySyncedToATempo", kDelay, kFractionalEcho, [] (EffectRig& r) {
          r.settings().m_dBpm.store (97.0);
          r.set ("m_uDelayTimeBeats", 5.0f);
          r.set ("m_bDelaySynch", 1.0f);
      } },
    // "Cross" retimes only the right line (from half to 0.8 of the time, a jump of 15.09 ms).
    { "DelayRightLineAloneRetimed", kDelay, { { "m_fDelayTime", 50.3f }, { "m_fDelayWet", 50.0f } },
      [] (EffectRig& r) { r.set ("m_uDelayMode", 1.0f); } },
    { "DelayMode", kDelay, kShortEcho, [] (EffectRig& r) { r.set ("m_uDelayMode", 2.0f); } },
    { "DelaySwitchedOff", kDelay, kShortEcho, [] (EffectRig& r) { r.set ("m_bDelayOnOff", 0.0f); } },
    { "PlateDryWet", kReverb, kPlate, [] (EffectRig& r) { r.set ("m_fReverbDryWet", 90.0f); } },
    { "PlateSizeWrittenDirectly", kReverb, kPlate, [] (EffectRig& r) { store (r, "m_fReverbSize", 30.0f); } },
    { "PlateFeedback", kReverb, kPlate, [] (EffectRig& r) { r.set ("m_fReverbFeedback", 3000.0f); } },
    { "PlateDamping", kReverb, kPlate, [] (EffectRig& r) { r.set ("m_fReverbDamping", 70.0f); } },
    { "PlatePredelay", kReverb, kPlate, [] (EffectRig& r) { r.set ("m_fReverbPredelay", 60.0f); } },
    { "PlateLowcut", kReverb, kPlate, [] (EffectRig& r) { r.set ("m_fReverbLowcut", 600.0f); } },
    { "PlateHighcutWrittenDirectly", kReverb, kPlate, [] (EffectRig& r) { store (r, "m_fReverbHighcut", 2500.0f); } },
    { "PlateGain", kReverb, kPlate, [] (EffectRig& r) { r.set ("m_fReverbGain", 50.0f); } },
    { "PlateToRoom", kReverb, kPlate, [] (EffectRig& r) { r.set ("m_uReverbMode", 0.0f); } },
    { "RoomSize", kReverb, kRoom, [] (EffectRig& r) { r.set ("m_fReverbSize", 40.0f); } },
    { "RoomLowcut", kReverb, kRoom, [] (EffectRig& r) { r.set ("m_fReverbLowcut", 900.0f); } },
    { "ReverbSwitchedOff", kReverb, kPlate, [] (EffectRig& r) { r.set ("m_bReverbOnOff", 0.0f); } },
};

void PrintTo (const EffectChange& c, std::ostream* os) { *os << c.name; }

// The effect run over the input in blocks of the given length, with the change (if any) between
// the two calls around kChangeAt; perSample forces every block down the sample-by-sample path.
fxtest::Stereo render (const EffectChange& c, int block, bool perSample, bool changed)
{
    EffectRig rig;
    auto& effect = fxtest::slotEffect (rig, c.effectNumber, c.before);
    // Prepared again, so that the ramps start at the settings instead of gliding to them (the
    // delay time's takes half a second) and the steady paths are taken from the first blocks on.
    rig.prepare (48000, 512);
    fxtest::switchOnForComparison (rig, effect, false);
    auto input = fxtest::settledInput (kLength);
    fxtest::Stereo output;
    for (auto [from, to] : { std::pair { (size_t) 0, kChangeAt }, std::pair { kChangeAt, kLength } })
    {
        if (from == kChangeAt && changed)
            c.change (rig);
        std::vector<float> left (input.left.begin() + (long) from, input.left.begin() + (long) to);
        std::vector<float> right (input.right.begin() + (long) from, input.right.begin() + (long) to);
        fxtest::runEffect (effect, left, right, block, perSample);
        output.left.insert (output.left.end(), left.begin(), left.end());
        output.right.insert (output.right.end(), right.begin(), right.end());
    }
    return output;
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

class EffectChangeBetweenCalls : public ::testing::TestWithParam<EffectChange>
{
};
} // namespace

TEST_P (EffectChangeBetweenCalls, OneSampleCallsGiveTheSamplesOfTheSampleBySamplePath)
{
    const auto& c = GetParam();
    const auto oneSampleCalls = render (c, 1, false, true);
    const auto perSample = render (c, 1, true, true);
    EXPECT_TRUE (sameBits (oneSampleCalls.left, perSample.left)) << c.name;
    EXPECT_TRUE (sameBits (oneSampleCalls.right, perSample.right)) << c.name;

    // The change is heard after it, or the case compares nothing of it.
    const auto unchanged = render (c, 1, false, false);
    const std::vector<float> after (oneSampleCalls.left.begin() + (long) kChangeAt, oneSampleCalls.left.end());
    const std::vector<float> afterUnchanged (unchanged.left.begin() + (long) kChangeAt, unchanged.left.end());
    EXPECT_FALSE (sameBits (after, afterUnchanged)) << c.name;
}

INSTANTIATE_TEST_SUITE_P (DelayAndReverb, EffectChangeBetweenCalls, ::testing::ValuesIn (effectChanges),
                          [] (const ::testing::TestParamInfo<EffectChange>& param) { return std::string (param.param.name); });
