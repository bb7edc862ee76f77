#include "EffectTestSignals.h"

namespace
{
using namespace fxtest;

CQUOXChorus& preparedChorus (EffectRig& rig, std::initializer_list<std::pair<const char*, float>> settings,
                             int rate = 48000)
{
    return preparedFullyOn (rig, rig.bus().chorus, settings, rate, false);
}
} // namespace

TEST (CQUOXChorus, DepthZeroGivesOneEchoAtFiveMilliseconds)
{
    for (int rate : hostRates())
    {
        EffectRig rig;
        auto& chorus = preparedChorus (rig, { { "m_fChorusDepth", 0 }, { "m_fChorusDryWet", 100 } }, rate);
        const auto out = run (chorus, { impulse ((size_t) rate / 10), std::vector<float> ((size_t) rate / 10, 0.0f) });
        // 5 ms is 220.5 samples at 44.1 kHz: the interpolated echo then falls on two samples.
        const size_t echo = (size_t) (0.005 * rate);
        const auto echoAt = [&] (const std::vector<float>& x) { return x[echo] + x[echo + 1]; };
        // Left: 0.8 x (x + 0.5 x delayed) + 0.1 x (mid + 0.5 x mid delayed), mid = x / 2; at depth 0
        // the feedback is 0, so there is exactly one echo.
        EXPECT_NEAR (out.left[0], 0.8 + 0.1 * 0.5, 1.0e-6) << rate;
        EXPECT_NEAR (echoAt (out.left), 0.8 * 0.5 + 0.1 * 0.25, 1.0e-6) << rate;
        EXPECT_NEAR (echoAt (out.right), 0.1 * 0.25, 1.0e-6) << "the right side hears the mid line only";
        double elsewhere = 0.0;
        for (size_t i = 1; i < out.left.size(); ++i)
            if (i != echo && i != echo + 1)
                elsewhere = std::max (elsewhere, (double) std::abs (out.left[i]));
        EXPECT_LT (elsewhere, 1.0e-6);
    }
}

TEST (CQUOXChorus, FullDepthSweepsTheDelayBetweenFiveAndThirtyMilliseconds)
{
    const int rate = 48000;
    EffectRig rig;
    // 2 Hz: a 500 ms triangle, sampled by one click every 40 ms over two seconds.
    auto& chorus = preparedChorus (rig, { { "m_fChorusDepth", 100 }, { "m_fChorusDryWet", 100 }, { "m_fChorusRate_hz", 2 } }, rate);
    const size_t spacing = (size_t) (0.04 * rate);
    std::vector<float> clicks ((size_t) (2 * rate), 0.0f);
    for (size_t i = 0; i < clicks.size(); i += spacing)
        clicks[i] = 1.0f;
    const auto out = run (chorus, { clicks, std::vector<float> (clicks.size(), 0.0f) });

    double shortest = 1.0e9, longest = 0.0;
    for (size_t click = spacing * 2; click + spacing < clicks.size(); click += spacing)
    {
        // The first echo: the largest sample between 4 ms and 31 ms after the click (later echoes
        // of the 50 % feedback are half as loud or less).
        size_t best = 0;
        float bestValue = 0.0f;
        for (size_t i = click + (size_t) (0.004 * rate); i < click + (size_t) (0.031 * rate); ++i)
            if (out.left[i] > bestValue)
            {
                bestValue = out.left[i];
                best = i;
            }
        const double ms = 1000.0 * (double) (best - click) / rate;
        shortest = std::min (shortest, ms);
        longest = std::max (longest, ms);
    }
    EXPECT_NEAR (shortest, 5.0, 1.0);
    EXPECT_NEAR (longest, 30.0, 1.5);
}

TEST (CQUOXChorus, MonoInputBecomesStereo)
{
    EffectRig rig;
    auto& chorus = preparedChorus (rig, { { "m_fChorusDryWet", 100 }, { "m_fChorusRate_hz", 1 } });
    const auto out = run (chorus, both (sineHz (24000, 440.0, 48000, 0.5)));
    double difference = 0.0;
    for (size_t i = 12000; i < 24000; ++i)
        difference = std::max (difference, (double) std::abs (out.left[i] - out.right[i]));
    EXPECT_GT (difference, 0.05) << "the right line's LFO is inverted, so the sides sweep apart";
}

TEST (CQUOXChorus, DryWetZeroPassesTheInputScaledByTheGain)
{
    EffectRig rig;
    auto& chorus = preparedChorus (rig, { { "m_fChorusDryWet", 0 }, { "m_fChorusGain", 150 } });
    const auto in = both (sineHz (4096, 300.0, 48000, 0.5));
    const auto out = run (chorus, in);
    for (size_t i = 0; i < in.left.size(); ++i)
        ASSERT_NEAR (out.left[i], 1.5f * in.left[i], 1.0e-6f);
}

TEST (CQUOXChorus, SyncedRateFollowsTheTempo)
{
    EffectRig rig;
    auto& chorus = preparedChorus (rig, {});
    rig.settings().m_dBpm = 0.0;
    rig.set ("m_bChorusSynch", 1.0f);
    run (chorus, both (std::vector<float> (4096, 0.0f)));
    EXPECT_NEAR (chorus.m_fAppliedRate, 0.1f, 1.0e-6f) << "without a tempo the free rate stays";

    rig.settings().m_dBpm = 120.0;
    chorus.updateTiming(); // the engine's call on a tempo change
    run (chorus, both (std::vector<float> (4096, 0.0f)));
    EXPECT_NEAR (chorus.m_fAppliedRate, 2.0f, 1.0e-6f) << "one beat at 120 bpm is 500 ms";
}
