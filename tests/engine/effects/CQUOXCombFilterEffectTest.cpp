#include "EffectTestSignals.h"

namespace
{
using namespace fxtest;

// The bus runs the comb filter four times oversampled.
CQUOXCombFilterEffect& preparedComb (EffectRig& rig, std::initializer_list<std::pair<const char*, float>> settings,
                                     int hostRate)
{
    return preparedFullyOn (rig, rig.bus().combFilter, settings, hostRate, true);
}

// The echo near sample `at`: the sum of the two samples the interpolated delay spreads it over.
double echoNear (const std::vector<float>& x, double at)
{
    const auto i = (size_t) at;
    return (double) x[i] + (double) x[i + 1];
}
} // namespace

TEST (CQUOXCombFilterEffect, FeedbackLevels)
{
    EXPECT_NEAR (CQUOXCombFilterEffect::feedbackForLevel (0.0f), 0.001, 1.0e-6);
    EXPECT_NEAR (CQUOXCombFilterEffect::feedbackForLevel (95.0f), 0.663, 0.001);
    EXPECT_NEAR (CQUOXCombFilterEffect::feedbackForLevel (100.0f), 0.934, 0.001);
}

TEST (CQUOXCombFilterEffect, EchoesOnePeriodApartDecayingByTheFeedback)
{
    struct Case
    {
        int hostRate;
        float hz;
        float level;
    };
    const Case cases[] = { { 44100, 441.0f, 95.0f }, { 48000, 1000.0f, 100.0f }, { 96000, 200.0f, 50.0f },
                           { 192000, 40.0f, 95.0f } }; // below 50 Hz the period stays at 20 ms
    for (const auto& c : cases)
    {
        EffectRig rig;
        auto& comb = preparedComb (rig, { { "m_fCombFrequOffset", c.hz }, { "m_fCombLevel", c.level } }, c.hostRate);
        const int rate = 4 * c.hostRate;
        const double period = (double) rate / std::max (50.0, (double) c.hz);
        const auto out = run (comb, both (impulse ((size_t) (6 * period) + 4)));
        const double g = CQUOXCombFilterEffect::feedbackForLevel (c.level);
        EXPECT_NEAR (out.left[0], 0.0f, 1.0e-7f) << "fully wet: the line has nothing yet";
        for (int k = 1; k <= 5; ++k)
            // Each pass through the line multiplies by g; 1e-4 covers the linear interpolation
            // of a period that is not a whole number of samples.
            EXPECT_NEAR (echoNear (out.left, k * period), std::pow (g, k - 1), 1.0e-4)
                << c.hostRate << " Hz rate, " << c.hz << " Hz, echo " << k;
        EXPECT_LT (peakAbs (out.left, 2, (size_t) period - 4), 1.0e-7) << "nothing between the first echoes";
    }
}

TEST (CQUOXCombFilterEffect, ResponsePeaksAtMultiplesOfTheFrequency)
{
    const int hostRate = 48000, rate = 4 * hostRate;
    EffectRig rig;
    auto& comb = preparedComb (rig, { { "m_fCombFrequOffset", 500.0f }, { "m_fCombLevel", 95.0f } }, hostRate);
    const auto out = run (comb, both (impulse ((size_t) rate)));
    const double g = CQUOXCombFilterEffect::feedbackForLevel (95.0f);
    // A feedback comb's magnitude swings between 1 / (1 - g) at the peaks and 1 / (1 + g) between.
    const auto response = [&] (double hz) { return amplitudeAt (out.left, 0, out.left.size(), hz, rate) * out.left.size() / 2.0; };
    for (int k = 1; k <= 4; ++k)
    {
        EXPECT_NEAR (response (500.0 * k), 1.0 / (1.0 - g), 0.02) << "peak " << k;
        EXPECT_NEAR (response (500.0 * k + 250.0), 1.0 / (1.0 + g), 0.02) << "trough " << k;
    }
}

TEST (CQUOXCombFilterEffect, DryWetZeroGivesTheDrivenInput)
{
    EffectRig rig;
    auto& comb = preparedComb (rig, { { "m_fCombDryWet", 0 }, { "m_fCombDrive", 6 }, { "m_fCombGain", 50 } }, 44100);
    const auto in = both (sineHz (4096, 300.0, 176400, 0.3));
    const auto out = run (comb, in);
    const double drive = std::pow (10.0, 6.0 / 20.0);
    for (size_t i = 0; i < in.left.size(); ++i)
        ASSERT_NEAR (out.left[i], 0.5 * drive * in.left[i], 1.0e-6) << i;
}

TEST (CQUOXCombFilterEffect, RunawaySampleIsNotWrittenAndTheLinesEmpty)
{
    EffectRig rig;
    // Half dry, so the spike reaches the mix at once; a tone away from the comb's peaks.
    auto& comb = preparedComb (rig, { { "m_fCombLevel", 100.0f }, { "m_fCombDryWet", 50.0f } }, 44100);
    auto in = both (sineHz (6000, 300.0, 176400, 0.5));
    in.left[5000] = 30.0f;
    const auto out = run (comb, in);
    EXPECT_EQ (out.left[5000], 0.0f) << "the runaway sample is not written out";
    EXPECT_EQ (comb.m_iSoftFadeCounter, 999) << "fading in again from the runaway sample";
    EXPECT_LT (peakAbs (out.left, 5001, 300), 0.6) << "the emptied lines start from silence";
}

// A block in which nothing moves runs four samples at a time; it must give what the sample-by-sample
// path gives, bit for bit: short and long periods (the short one wraps around the line again and
// again), block lengths that split the groups of four, and a runaway input that trips the guard in
// the middle of a group and empties the lines.
TEST (CQUOXCombFilterEffect, SteadyBlocksEqualTheSampleBySamplePathExactly)
{
    struct Case
    {
        float hz;
        float drive;
        int blockSize;
    };
    for (const auto& c : { Case { 18000.0f, 0.0f, 509 }, Case { 440.0f, 6.0f, 512 }, Case { 2500.0f, -3.0f, 61 } })
    {
        const auto render = [&] (bool sampleBySample) {
            EffectRig rig;
            auto& comb = preparedComb (rig, { { "m_fCombFrequOffset", c.hz }, { "m_fCombLevel", 100.0f },
                                              { "m_fCombDryWet", 70.0f }, { "m_fCombDrive", c.drive } },
                                       44100);
            auto in = both (sineHz (9000, 300.0, 176400, 0.3));
            for (size_t i = 0; i < in.left.size(); ++i)
                in.right[i] = 0.2f * in.left[(i * 7) % in.left.size()];
            in.left[4001] = 60.0f; // a runaway mix in the second lane of a group
            return runSteadyOrSampleBySample (comb, in, c.blockSize, sampleBySample);
        };
        const auto steady = render (false), careful = render (true);
        EXPECT_EQ (steady.left, careful.left) << c.hz << " Hz";
        EXPECT_EQ (steady.right, careful.right) << c.hz << " Hz";
        EXPECT_EQ (steady.left[4001], 0.0f) << c.hz << " Hz: the guard tripped";
    }
}
