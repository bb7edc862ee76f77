/*
 * Renders impulses, a sine and constant signals through the first bus's reverb and checks the
 * output by level or sample by sample. ReverbRig applies settings, prepares, then switches the
 * effect on fully, so a measurement starts after the fade-in. Buffers are processed in place, and
 * `at` turns seconds into the sample indices that bound the RMS windows. The fade-in test uses a
 * bare EffectRig because it needs the states ReverbRig has already passed.
 */
#include "EffectTestRig.h"

#include <gtest/gtest.h>

using fxtest::EffectRig;

namespace
{
// Also the length of the single Room block in the mode-change test.
constexpr int kBlock = 256;

struct ReverbRig
{
    ReverbRig (int sampleRate, float mode, std::vector<std::pair<const char*, float>> beforePrepare = {})
        : rate (sampleRate)
    {
        rig.set ("m_uReverbMode", mode);
        rig.set ("m_fReverbDryWet", 100.0f);
        // Applied after the two defaults above, so a caller's value for the same id wins.
        for (const auto& [id, value] : beforePrepare)
            rig.set (id, value);
        rig.prepare (rate, kBlock);
        fxtest::switchOnFully (rig, "m_bReverbOnOff", reverb(), kBlock);
    }

    CQUOXReverb& reverb() { return rig.bus (0).reverb; }

    // The response to an impulse in both channels, `seconds` long.
    void impulseResponse (double seconds, std::vector<float>& l, std::vector<float>& r)
    {
        // The length must come to at least one sample, because index 0 is written next.
        l.assign ((size_t) (seconds * rate), 0.0f);
        r.assign (l.size(), 0.0f);
        l[0] = r[0] = 1.0f;
        fxtest::runEffect (reverb(), l, r, kBlock);
    }

    // Truncates just as the buffer length does, so `at (8.0)` on an 8 s response equals its size
    // and serves as an exclusive end.
    size_t at (double seconds) const { return (size_t) (seconds * rate); }

    EffectRig rig;
    int rate;
};
} // namespace

TEST (CQUOXReverb, BothModesLeaveADecayingTailThatStaysFiniteAtEveryRate)
{
    for (float mode : { 0.0f, 1.0f })
        for (int rate : { 44100, 48000, 96000, 192000 })
        {
            ReverbRig r (rate, mode, { { "m_fReverbFeedback", 2000.0f }, { "m_fReverbPredelay", 20.0f } });
            std::vector<float> l, rr;
            r.impulseResponse (8.0, l, rr);
            const auto what = (mode == 0.0f ? std::string ("Room at ") : std::string ("Plate at ")) + std::to_string (rate);

            ASSERT_TRUE (fxtest::allFinite (l) && fxtest::allFinite (rr)) << what;
            // The window opens after the predelay set above, so the gap before the first
            // reflections does not dilute the level.
            const double early = fxtest::rmsBetween (l, r.at (0.03), r.at (0.3));
            const double middle = fxtest::rmsBetween (l, r.at (1.0), r.at (1.3));
            const double late = fxtest::rmsBetween (l, r.at (7.0), r.at (8.0));
            // A tail is there (the wet part of an impulse is far above -80 dB), it decays (a
            // 2 s reverberation time takes the level down by tens of dB within a second), and it
            // dies out instead of ringing on.
            EXPECT_GT (early, 1.0e-4) << what;
            EXPECT_LT (middle, early * 0.5) << what;
            // 1e-3 of the early level is 60 dB down.
            EXPECT_LT (late, early * 1.0e-3) << what;
            EXPECT_GT (fxtest::rmsBetween (rr, r.at (0.03), r.at (0.3)), 1.0e-4) << what << " (right)";
        }
}

TEST (CQUOXReverb, TheReverberationTimeLengthensTheTail)
{
    for (float mode : { 0.0f, 1.0f })
    {
        double tail[2] {};
        int k = 0;
        for (float time : { 500.0f, 3000.0f })
        {
            ReverbRig r (48000, mode, { { "m_fReverbFeedback", time } });
            std::vector<float> l, rr;
            r.impulseResponse (2.0, l, rr);
            // Dividing by the same response's early level cancels any change in overall loudness
            // that the time setting brings, leaving the decay alone to compare.
            tail[k++] = fxtest::rmsBetween (l, r.at (1.0), r.at (1.5)) / fxtest::rmsBetween (l, r.at (0.1), r.at (0.4));
        }
        // Tolerance: a factor 10 (20 dB) between 0.5 s and 3 s of reverberation time one second
        // after the impulse, far less than the ~100 dB the room's combs differ by there.
        EXPECT_GT (tail[1], 10.0 * tail[0]) << "mode " << mode;
    }
}

TEST (CQUOXReverb, SizeZeroLeavesTheDryInputTimesTheGain)
{
    for (float mode : { 0.0f, 1.0f })
    {
        // The rig leaves the mix fully wet, so a dry result here comes from the size and not from
        // the mix. Gain 150 means a factor of 1.5: a 0.4 peak leaves as 0.6.
        ReverbRig r (48000, mode, { { "m_fReverbSize", 0.0f }, { "m_fReverbGain", 150.0f } });
        std::vector<float> l (9600), rr (9600);
        for (size_t i = 0; i < l.size(); ++i)
            l[i] = rr[i] = 0.4f * (float) std::sin (0.01 * (double) i);
        // Kept because the run overwrites `l` with the output.
        const auto input = l;
        fxtest::runEffect (r.reverb(), l, rr, kBlock);
        for (size_t i = 0; i < l.size(); ++i)
            ASSERT_NEAR (l[i], 1.5f * input[i], 1.0e-6f) << "mode " << mode << " at " << i;
    }
}

TEST (CQUOXReverb, RoomStaysDryDuringItsFadeInAndFullyOffPassesUntouched)
{
    EffectRig rig;
    rig.set ("m_uReverbMode", 0.0f);
    rig.set ("m_fReverbGain", 50.0f);
    rig.prepare (48000, kBlock);
    auto& reverb = rig.bus (0).reverb;

    std::vector<float> l (1000, 0.3f), r (1000, 0.3f);
    fxtest::runEffect (reverb, l, r, kBlock);
    EXPECT_EQ (l[500], 0.3f) << "fully off: untouched, without the output gain";

    rig.set ("m_bReverbOnOff", 1.0f);
    // 1500 samples last 31.25 ms at 48 kHz and each one is checked, so the fade-in must outlast
    // them. Gain 50 halves 0.3 to 0.15.
    std::vector<float> fading (1500, 0.3f), fadingR (1500, 0.3f);
    fxtest::runEffect (reverb, fading, fadingR, kBlock);
    for (float v : fading)
        ASSERT_NEAR (v, 0.15f, 1.0e-6f) << "during the fade-in the room gives dry times gain";
}

TEST (CQUOXReverb, ModeChangeTakesEffectAtTheNextBlockWithoutClearingTheOtherNetwork)
{
    ReverbRig r (48000, 1.0f);
    std::vector<float> l, rr;
    r.impulseResponse (0.2, l, rr);
    // One stored tank sample stands for the plate's state: equality after the Room block shows it
    // was neither advanced nor cleared.
    const float plateTail = r.reverb().m_plate.tankDelay[1].tap (0);
    r.rig.set ("m_uReverbMode", 0.0f);
    std::vector<float> l2 (kBlock), r2 (kBlock);
    // A fresh impulse, so a plate still running in Room mode would be fed new input.
    l2[0] = r2[0] = 1.0f;
    fxtest::runEffect (r.reverb(), l2, r2, kBlock);
    EXPECT_EQ (r.reverb().m_plate.tankDelay[1].tap (0), plateTail) << "the plate rests in Room mode";
    r.rig.set ("m_uReverbMode", 1.0f);
    // Silent input: whatever sounds now must come from what the plate had stored.
    std::vector<float> l3 (4800), r3 (4800);
    fxtest::runEffect (r.reverb(), l3, r3, kBlock);
    EXPECT_GT (fxtest::rmsBetween (l3, 0, l3.size()), 1.0e-5) << "the plate resumes its tail";
}
