#include "EffectTestRig.h"
#include "SteadyAgainstPerSample.h"

#include <gtest/gtest.h>

using fxtest::EffectRig;

namespace
{
constexpr int kBlock = 256;

struct DelayRig
{
    explicit DelayRig (int sampleRate = 48000, std::vector<std::pair<const char*, float>> beforePrepare = {})
        : rate (sampleRate)
    {
        rig.set ("m_fDelayFeedback", 0.0f);
        for (const auto& [id, value] : beforePrepare)
            rig.set (id, value);
        rig.set ("m_fDelayWet", 100.0f);
        rig.prepare (rate, kBlock);
        fxtest::switchOnFully (rig, "m_bDelayOnOff", delay(), kBlock);
    }

    CQUOXStereoDelay& delay() { return rig.bus (0).stereoDelay; }

    void run (std::vector<float>& l, std::vector<float>& r) { fxtest::runEffect (delay(), l, r, kBlock); }

    void runSilence (double seconds)
    {
        std::vector<float> l ((size_t) (seconds * rate)), r (l.size());
        run (l, r);
    }

    // Sends an impulse into both channels and returns where each channel's echo peaks (samples
    // after the impulse).
    std::pair<double, double> echoPositions (double seconds)
    {
        std::vector<float> l ((size_t) (seconds * rate)), r (l.size());
        l[0] = r[0] = 1.0f;
        run (l, r);
        auto peakAt = [] (const std::vector<float>& x)
        {
            size_t best = 1;
            for (size_t i = 1; i < x.size(); ++i)
                if (std::abs (x[i]) > std::abs (x[best]))
                    best = i;
            return (double) best;
        };
        // The all-pass answers at once with -0.1 times the input; the echo comes later and larger.
        l[0] = r[0] = 0.0f;
        for (size_t i = 0; i < 8 && i < l.size(); ++i)
            l[i] = r[i] = 0.0f;
        return { peakAt (l), peakAt (r) };
    }

    EffectRig rig;
    int rate;
};
} // namespace

TEST (CQUOXStereoDelay, EchoTimesFollowTheModeAndTheTempo)
{
    struct Case
    {
        const char* what;
        float mode;
        bool sync;
        float timeBeats;
        double tempo;
        float time_ms;
        double expectedLeft_ms, expectedRight_ms;
    };
    const Case cases[] = {
        { "free, straight", 2, false, 10, 120, 300, 300, 300 },
        { "free, ping-pong", 0, false, 10, 120, 300, 300, 150 },
        { "free, cross", 1, false, 10, 120, 300, 300, 240 },
        { "1/4 at 120 bpm, ping-pong", 0, true, 7, 120, 300, 125, 62.5 },
        { "1/4 at 120 bpm, cross", 1, true, 7, 120, 300, 125, 100 },
        { "1/4 at 120 bpm, straight", 2, true, 7, 120, 300, 125, 125 },
        { "1/8 at 90 bpm", 2, true, 6, 90, 300, 83.333333, 83.333333 },
        { "3/2 at 100 bpm", 2, true, 11, 100, 300, 900, 900 },
    };

    for (const auto& c : cases)
    {
        DelayRig d;
        d.rig.settings().m_dBpm = c.tempo;
        d.rig.set ("m_uDelayMode", c.mode);
        d.rig.set ("m_uDelayTimeBeats", c.timeBeats);
        d.rig.set ("m_fDelayTime", c.time_ms);
        d.rig.set ("m_bDelaySynch", c.sync ? 1.0f : 0.0f);
        d.runSilence (1.0); // the time ramp and the crossfades settle

        EXPECT_NEAR (d.delay().m_leftLine.m_dDelay_ms, c.expectedLeft_ms, 1.0e-3) << c.what;
        EXPECT_NEAR (d.delay().m_rightLine.m_dDelay_ms, c.expectedRight_ms, 1.0e-3) << c.what;

        // The echo of an impulse: within 2 samples of the time (the cut filters smear it by about
        // one sample).
        const auto [left, right] = d.echoPositions (1.2);
        EXPECT_NEAR (left, c.expectedLeft_ms * 48.0, 2.0) << c.what;
        EXPECT_NEAR (right, c.expectedRight_ms * 48.0, 2.0) << c.what;
    }
}

TEST (CQUOXStereoDelay, TimesAreHeldToTheirLimitsAndWaitForATempo)
{
    struct Case
    {
        const char* what;
        bool sync;
        float timeBeats;
        double tempo;
        float time_ms;
        double expected_ms;
    };
    const Case cases[] = {
        { "16 beats at 120 bpm is held to 5 s", true, 16, 120, 300, 5000 },
        { "below 3 bpm a beat is 500 ms", true, 7, 2, 300, 125 },
        { "a free time of 0 is held to 0.1 ms", false, 10, 120, 0, 0.1 },
        { "a free time of 5 s", false, 10, 120, 5000, 5000 },
    };
    for (const auto& c : cases)
    {
        // Set before the prepare, so that no 0.5 s glide (and its 15 ms steps) is involved.
        DelayRig d (48000, { { "m_uDelayMode", 2.0f }, { "m_uDelayTimeBeats", c.timeBeats },
                             { "m_bDelaySynch", c.sync ? 1.0f : 0.0f }, { "m_fDelayTime", c.time_ms } });
        d.rig.settings().m_dBpm = c.tempo;
        d.delay().updateTiming();
        d.runSilence (0.2);
        EXPECT_NEAR (d.delay().m_leftLine.m_dDelay_ms, c.expected_ms, 1.0e-3) << c.what;
    }

    // The longest time is a true 5 s echo.
    DelayRig d (48000, { { "m_uDelayMode", 2.0f }, { "m_fDelayTime", 5000.0f } });
    const auto [left, right] = d.echoPositions (5.1);
    EXPECT_NEAR (left, 5.0 * 48000, 2.0);
    (void) right;

    // A short echo set before the first prepare sounds at its time.
    DelayRig shortEcho (48000, { { "m_uDelayMode", 2.0f }, { "m_fDelayTime", 10.0f } });
    EXPECT_NEAR (shortEcho.echoPositions (0.1).first, 480.0, 2.0);

    // With sync on and no tempo the echo keeps its times.
    DelayRig t;
    t.rig.set ("m_uDelayMode", 2);
    t.rig.set ("m_fDelayTime", 300.0f);
    t.runSilence (1.0);
    t.rig.settings().m_dBpm = 0.0;
    t.rig.set ("m_bDelaySynch", 1.0f);
    t.runSilence (0.1);
    t.delay().updateTiming();
    EXPECT_EQ (t.delay().m_leftLine.m_dDelay_ms, 300.0);
}

TEST (CQUOXStereoDelay, TheEchoMovesOnlyInJumpsOfFifteenMilliseconds)
{
    DelayRig d;
    d.rig.set ("m_uDelayMode", 2);
    d.rig.set ("m_fDelayTime", 300.0f);
    d.runSilence (1.0);
    ASSERT_EQ (d.delay().m_leftLine.m_dDelay_ms, 300.0);

    d.rig.set ("m_fDelayTime", 310.0f);
    d.runSilence (1.0);
    EXPECT_EQ (d.delay().m_leftLine.m_dDelay_ms, 300.0) << "10 ms away: the echo stays";

    // During the 0.5 s ramp to 320 ms the requests creep up; the first one 15 ms away moves the
    // echo (about 315 ms) and the rest are too close to it. Tolerance: one ramp step is
    // 10 ms / 24000 samples.
    d.rig.set ("m_fDelayTime", 320.0f);
    d.runSilence (1.0);
    EXPECT_NEAR (d.delay().m_leftLine.m_dDelay_ms, 315.0, 0.01);
    const auto [left, right] = d.echoPositions (0.5);
    EXPECT_NEAR (left, 315.0 * 48, 2.0);
    (void) right;

    // In sync mode a tempo change of less than 15 ms leaves the echo; a larger one moves it.
    DelayRig s;
    s.rig.set ("m_uDelayMode", 2);
    s.rig.settings().m_dBpm = 120.0;
    s.rig.set ("m_uDelayTimeBeats", 7.0f);
    s.rig.set ("m_bDelaySynch", 1.0f);
    s.runSilence (0.5);
    ASSERT_EQ (s.delay().m_leftLine.m_dDelay_ms, 125.0);
    s.rig.settings().m_dBpm = 121.0;
    s.delay().updateTiming();
    s.runSilence (0.5);
    EXPECT_EQ (s.delay().m_leftLine.m_dDelay_ms, 125.0);
    s.rig.settings().m_dBpm = 100.0;
    s.delay().updateTiming();
    s.runSilence (0.5);
    EXPECT_EQ (s.delay().m_leftLine.m_dDelay_ms, 150.0);
}

TEST (CQUOXStereoDelay, WetAndGainScaleAsTheyShould)
{
    // Wet 0: the output is the dry signal times the gain.
    DelayRig d;
    d.rig.set ("m_fDelayWet", 0.0f);
    d.rig.set ("m_fDelayGain", 50.0f);
    d.runSilence (0.1); // the 20 ms ramps settle
    std::vector<float> l (4800), r (4800);
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = r[i] = (float) std::sin (0.05 * (double) i) * 0.5f;
    const auto input = l;
    d.run (l, r);
    for (size_t i = 0; i < l.size(); ++i)
        ASSERT_FLOAT_EQ (l[i], 0.5f * input[i]) << i;
}

TEST (CQUOXStereoDelay, RunawayFeedbackClearsTheLineInsteadOfGrowingAtEveryRate)
{
    // Straight mode at 100 % feedback gains 1.1 per pass; the line clears itself when a stored
    // sample leaves -10..10, so the output stays below the guard's level plus the dry signal.
    for (int rate : { 44100, 48000, 96000, 192000 })
    {
        DelayRig d (rate);
        d.rig.set ("m_uDelayMode", 2);
        d.rig.set ("m_fDelayTime", 20.0f);
        d.rig.set ("m_fDelayFeedback", 100.0f);
        d.runSilence (0.6);
        std::vector<float> l ((size_t) rate * 3), r (l.size());
        uint32_t seed = 7;
        for (size_t i = 0; i < l.size(); ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            l[i] = r[i] = (float) ((double) (seed >> 8) / 16777216.0 - 0.5) * 0.2f;
        }
        d.run (l, r);
        EXPECT_TRUE (fxtest::allFinite (l) && fxtest::allFinite (r)) << rate;
        // The guard's level (10) plus the dry signal; without the guard it would reach 1e4 and
        // more within these 3 s.
        EXPECT_LT (fxtest::peak (l, 0, l.size()), 11.0) << rate;
        EXPECT_GT (fxtest::peak (l, 0, l.size()), 4.0) << rate << ": the feedback did build up";
    }
}

TEST (CQUOXStereoDelay, AMatrixSlotOnTheBusOneDestinationMovesEveryBusesDelay)
{
    // Mod wheel fully up, unipolar 100 % on "DelayGain": the gain of 100 travels to its range end,
    // 200, on bus 3 as on bus 1 (only bus 1's parameter is a destination).
    EffectRig rig;
    rig.settings().m_routingBuffers.resize (256);
    rig.set ("m_fDelayWet_bus3", 0.0f);
    rig.prepare (48000, kBlock);
    auto& delay = rig.bus (2).stereoDelay;
    fxtest::switchOnFully (rig, "m_bDelayOnOff_bus3", delay, kBlock);

    rig.processor->setParameterText ("m_uModMatSrce1", "ModWheel", false);
    rig.processor->setParameterText ("m_uModMatDest1", "DelayGain", false);
    rig.processor->setParameterText ("m_fModMatVal1", "100", false);
    rig.processor->setParameterText ("m_uModMatPolarity1", "Unipolar", false);
    rig.settings().updateModMatrixFlags();
    rig.settings().m_iModWheel = 127;

    std::vector<float> l (4800, 0.25f), r (4800, 0.25f);
    fxtest::runEffect (delay, l, r, kBlock);
    // After the 20 ms gain ramp: twice the dry level (tolerance: float rounding of the ramp).
    EXPECT_NEAR (l.back(), 0.5f, 1.0e-4f);
}

TEST (CQUOXStereoDelay, SettledBlocksGiveTheSamplesOfThePerSamplePath)
{
    // Each mode; Straight at full feedback with a loud input, whose lines trip their guard in
    // the middle of blocks (the settled loop hands the rest of such a block to the per-sample
    // path, where the line clears itself); and an input so quiet that the cuts' outputs keep
    // crossing the level below which they are set to 0.
    struct Case
    {
        std::vector<std::pair<const char*, float>> settings;
        float level;
    };
    const std::vector<Case> cases = {
        { { { "m_fDelayWet", 100.0f }, { "m_fDelayTime", 30.0f } }, 1.0f },
        { { { "m_fDelayWet", 70.0f }, { "m_uDelayMode", 1.0f }, { "m_fDelayFeedback", 70.0f }, { "m_fDelayGain", 150.0f } }, 1.0f },
        { { { "m_fDelayWet", 100.0f }, { "m_uDelayMode", 2.0f }, { "m_fDelayFeedback", 100.0f }, { "m_fDelayTime", 7.0f } }, 4.0f },
        { { { "m_fDelayWet", 100.0f }, { "m_fDelayLowcut", 2000.0f } }, 3.0e-8f },
    };
    for (size_t c = 0; c < cases.size(); ++c)
        EXPECT_EQ (fxtest::steadyPathDifferences (11, cases[c].settings, cases[c].level), 0u) << "case " << c;
}
