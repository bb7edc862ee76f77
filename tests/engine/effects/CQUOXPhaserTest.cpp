#include "EffectSignalRig.h"

#include <algorithm>
#include <cmath>

using namespace effecttest;

namespace
{
// Four first-order all-passes at break frequency fc give -180 degrees where each gives -45, and
// -540 where each gives -135: tan (pi f / fs) = tan (pi fc / fs) x tan (pi / 8) or tan (3 pi / 8).
// Mixed half and half with the dry signal, those are the notches.
double notchFrequency (double fc, double rate, int which)
{
    const double t = std::tan (dsptest::kPi * fc / rate) * std::tan ((2 * which + 1) * dsptest::kPi / 8.0);
    return rate / dsptest::kPi * std::atan (t);
}
} // namespace

// With the LFO at 0 Hz the sweep stands still: a pulse LFO holds the top (min + width), a sine
// LFO the middle (min + width / 2).
TEST (CQUOXPhaser, NotchesSitWhereFourAllPassesCancelTheDrySignal)
{
    struct Case
    {
        float wave, minFrequency, width;
        double breakFrequency;
    };
    const Case cases[] = {
        { 3.0f, 200.0f, 800.0f, 1000.0 },
        { 0.0f, 80.0f, 1000.0f, 580.0 },
        { 3.0f, 1000.0f, 3000.0f, 4000.0 },
    };
    for (int rate : { 44100, 96000 })
        for (const auto& c : cases)
        {
            Rig rig;
            auto& phaser = rig.bus().phaser;
            rig.set ("m_fPhaserLFOFreq", 0.0f);
            rig.set ("m_uPhaserLFOWave", c.wave);
            rig.set ("m_fPhaserMinFrequency", c.minFrequency);
            rig.set ("m_fPhaserWidth", c.width);
            rig.set ("m_fPhaserFeedback", 0.0f);
            rig.set ("m_fPhaserDryWet", 50.0f);
            Rig::prepare (phaser, rate);
            rig.switchOnAndSettle (phaser);
            EXPECT_NEAR (phaser.breakFrequency, c.breakFrequency, 1.0e-3);

            const size_t length = 16384;
            const auto out = Rig::run (phaser, both (impulse (length)));
            for (int which : { 0, 1 })
            {
                const double expected = notchFrequency (c.breakFrequency, rate, which);
                // -34 dB against the pass level 1 (the coefficients are single precision).
                EXPECT_LT (magnitude (out.left, 0, length, expected, rate), 0.02)
                    << "rate " << rate << " fc " << c.breakFrequency << " notch " << which << " at " << expected;
                double deepest = 1.0e9, where = 0.0;
                for (double f = 0.9 * expected; f <= 1.1 * expected; f += 0.001 * expected)
                {
                    const double m = magnitude (out.left, 0, length, f, rate);
                    if (m < deepest)
                        deepest = m, where = f;
                }
                EXPECT_NEAR (where / expected, 1.0, 0.003) << "notch " << which;
            }
            // At the break frequency the chain is back in phase: dry and wet add up to 1.
            EXPECT_NEAR (magnitude (out.left, 0, length, c.breakFrequency, rate), 1.0, 0.01);
            EXPECT_EQ (out.left, out.right);
        }
}

// A 1 Hz triangle sweeps the break frequency from the minimum to the minimum plus the width; a
// probe tone falls into a notch and out again on the way.
TEST (CQUOXPhaser, SweepCoversMinimumToMinimumPlusWidth)
{
    struct Case
    {
        float minFrequency, width;
    };
    for (const Case c : { Case { 80.0f, 1000.0f }, Case { 1000.0f, 3000.0f } })
    {
        Rig rig;
        auto& phaser = rig.bus().phaser;
        rig.set ("m_fPhaserLFOFreq", 1.0f);
        rig.set ("m_uPhaserLFOWave", 2.0f);
        rig.set ("m_fPhaserMinFrequency", c.minFrequency);
        rig.set ("m_fPhaserWidth", c.width);
        rig.set ("m_fPhaserFeedback", 0.0f);
        rig.set ("m_fPhaserDryWet", 50.0f);
        Rig::prepare (phaser, 48000);
        rig.switchOnAndSettle (phaser);

        const double probeHz = notchFrequency (c.minFrequency + 0.5 * c.width, 48000, 0);
        const auto probe = both (dsptest::sine (96000, probeHz / 48000.0, 0.5));
        float lowest = 1.0e9f, highest = 0.0f;
        Stereo out = probe;
        for (size_t start = 0; start < probe.left.size(); start += 32) // one coefficient update each
        {
            Stereo block { { probe.left.begin() + (long) start, probe.left.begin() + (long) start + 32 },
                           { probe.right.begin() + (long) start, probe.right.begin() + (long) start + 32 } };
            const auto processed = Rig::run (phaser, block);
            std::copy (processed.left.begin(), processed.left.end(), out.left.begin() + (long) start);
            lowest = std::min (lowest, phaser.breakFrequency);
            highest = std::max (highest, phaser.breakFrequency);
        }
        double quietest = 1.0, loudest = 0.0;
        for (size_t start = 0; start + 480 <= out.left.size(); start += 480)
        {
            const double level = dsptest::rms (out.left, start, 480) / (0.5 / std::sqrt (2.0));
            quietest = std::min (quietest, level);
            loudest = std::max (loudest, level);
        }
        EXPECT_NEAR (lowest, c.minFrequency, 0.01f * c.minFrequency);
        EXPECT_NEAR (highest, c.minFrequency + c.width, 0.01f * (c.minFrequency + c.width));
        EXPECT_LT (quietest, 0.1) << "the notch passes the probe";
        EXPECT_GT (loudest, 0.6) << "and moves away from it";
    }
}

// The chain output fed back into its input: at 100 % wet the response swings between
// 1 / (1 + feedback) and 1 / (1 - feedback), the resonances standing where the loop is in phase.
TEST (CQUOXPhaser, FeedbackResonancesPeakAtOneOverOneMinusFeedback)
{
    for (float feedback : { 0.0f, 0.7f, 0.9f })
    {
        Rig rig;
        auto& phaser = rig.bus().phaser;
        rig.set ("m_fPhaserLFOFreq", 0.0f);
        rig.set ("m_uPhaserLFOWave", 3.0f);
        rig.set ("m_fPhaserMinFrequency", 200.0f);
        rig.set ("m_fPhaserWidth", 800.0f);
        rig.set ("m_fPhaserFeedback", feedback);
        rig.set ("m_fPhaserDryWet", 100.0f);
        Rig::prepare (phaser, 48000);
        rig.switchOnAndSettle (phaser);
        const size_t length = 8192;
        const auto out = Rig::run (phaser, both (impulse (length)));
        double lowest = 1.0e9, highest = 0.0;
        for (double f = 20.0; f < 20000.0; f *= 1.004)
        {
            const double m = magnitude (out.left, 0, length, f, 48000);
            lowest = std::min (lowest, m);
            highest = std::max (highest, m);
        }
        // 2 %: the scan steps 0.4 % in frequency past the resonances.
        EXPECT_NEAR (highest, 1.0 / (1.0 - feedback), 0.02 / (1.0 - feedback)) << feedback;
        EXPECT_NEAR (lowest, 1.0 / (1.0 + feedback), 0.02) << feedback;
    }
}

// Feedback 0.9 around a unity-gain chain: the loop gain stays below 1, the response peaks at
// 1 / (1 - 0.9) = 10 and the output stays finite.
TEST (CQUOXPhaser, FiniteAtEveryRateWithExtremeSettings)
{
    const std::vector<Settings> cases = {
        { { "m_fPhaserFeedback", 0.9f }, { "m_fPhaserMinFrequency", 1000.0f }, { "m_fPhaserWidth", 3000.0f },
          { "m_fPhaserLFOFreq", 2.0f }, { "m_fPhaserGain", 200.0f }, { "m_uPhaserLFOWave", 3.0f } },
        { { "m_fPhaserFeedback", 0.9f }, { "m_fPhaserMinFrequency", 50.0f }, { "m_fPhaserWidth", 50.0f },
          { "m_fPhaserLFOFreq", 0.0f }, { "m_uPhaserLFOWave", 4.0f } },
        { { "m_fPhaserFeedback", 0.0f }, { "m_fPhaserLFOFreq", 2.0f }, { "m_uPhaserLFOWave", 6.0f },
          { "m_fPhaserDryWet", 0.0f }, { "m_fPhaserGain", 0.0f } },
    };
    Rig rig;
    expectFiniteEverywhere (rig, rig.bus().phaser, cases, false, 21.0f);
}

TEST (CQUOXPhaser, NaNInTheInputIsNeverSentOutAndDoesNotStick)
{
    Rig rig;
    expectRecoversFromNaN (rig, rig.bus().phaser, 48000, false);
}

TEST (CQUOXPhaser, PreparedWhileSyncedGlidesFromOneHertzToTheTempo)
{
    Rig rig;
    auto& phaser = rig.bus().phaser;
    rig.settings().m_dBpm = 120.0;
    rig.set ("m_bPhaserSynch", 1.0f);
    rig.set ("m_uPhaserTimeBeats", 12.0f); // 2 beats = 1000 ms
    Rig::prepare (phaser, 48000);
    rig.set ("m_bPhaserOnOff", 1.0f);
    Rig::run (phaser, both (std::vector<float> (1, 0.0f)));
    EXPECT_NEAR (phaser.phaserLFO.getRate(), 1.0f, 1.0e-3f);
    Rig::run (phaser, both (std::vector<float> (959, 0.0f)));
    EXPECT_EQ (phaser.phaserLFO.getRate(), 999.99994f / 1000.0f);
}
