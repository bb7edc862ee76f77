#include "EffectTestSignals.h"
#include "SteadyAgainstPerSample.h"

#include "engine/effects/DistortionShaperQuad.h"

#include <limits>

namespace
{
using namespace fxtest;

// The bus runs the distortion four times oversampled.
CQUOXDistortion& preparedDistortion (EffectRig& rig, std::initializer_list<std::pair<const char*, float>> settings,
                                     int hostRate = 48000)
{
    return preparedFullyOn (rig, rig.bus().distortion, settings, hostRate, true);
}
} // namespace

TEST (CQUOXDistortion, ShaperCurve)
{
    struct Case
    {
        float driven, fuzz, expected;
    };
    const Case cases[] = {
        { 0.0f, 50.0f, 0.0f },
        { 0.01f, 0.0f, 0.06f * (1.0f - std::exp (0.01f)) }, // small input: about -0.06 d, sign inverted
        { 0.5f, 0.0f, 0.06f * (1.0f - std::exp (0.5f)) },
        { -0.5f, 0.0f, -0.06f * (1.0f - std::exp (0.5f)) },  // odd symmetry
        { 1.0f, 100.0f, -1.0f },                              // saturates once k |d| passes about 2.87
        { -5.0f, 0.0f, 1.0f },
        { -100.0f, 100.0f, 1.0f },                            // e^(k |d|) overflows; still limited
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (CQUOXDistortion::shape (c.driven, c.fuzz), c.expected) << c.driven << ", fuzz " << c.fuzz;
}

// The loop shapes both channels at once; it must follow the one-sample curve everywhere, the
// limits, 0 and a NaN included.
TEST (CQUOXDistortion, PairedShaperFollowsTheCurve)
{
    for (float fuzz : { 0.0f, 37.0f, 100.0f })
        for (float d = -3.0f; d <= 1.0f; d += 0.00371f)
        {
            auto pair = CQUOXDistortion::shapePair (d, -0.5f * d, fuzz);
            // The exponential differs from the library's by at most one unit in its last place;
            // 1 - e^x keeps that absolute error (below 0.06 x 17.7 x 2^-23 = 1.3e-7 while the
            // curve is not limited) however small the difference is.
            EXPECT_NEAR (pair.laneRef (0), CQUOXDistortion::shape (d, fuzz), 2.0e-7) << d << ", fuzz " << fuzz;
            EXPECT_NEAR (pair.laneRef (1), CQUOXDistortion::shape (-0.5f * d, fuzz), 2.0e-7) << d << ", fuzz " << fuzz;
        }
    auto edges = CQUOXDistortion::shapePair (0.0f, std::numeric_limits<float>::quiet_NaN(), 50.0f);
    EXPECT_EQ (edges.laneRef (0), 0.0f);
    EXPECT_TRUE (std::isnan (edges.laneRef (1)));
    auto far = CQUOXDistortion::shapePair (-1.0e30f, 1.0f, 100.0f);
    EXPECT_EQ (far.laneRef (0), 1.0f);
    EXPECT_EQ (far.laneRef (1), -1.0f);
}

TEST (CQUOXDistortion, DrivenSineGrowsHarmonics)
{
    struct Case
    {
        float drive, fuzz;
        double minSecondDB, maxSecondDB, minThirdDB;
    };
    // The curve is odd, so without the drive's one-sided cap there are odd harmonics only; when the
    // cap bites on the positive half before the negative half saturates, even ones appear. Full
    // drive clips both halves to a square (its 3rd harmonic lowered by the de-emphasis shelf).
    const Case cases[] = {
        { 0.0f, 0.0f, -400.0, -200.0, -60.0 },   // measured: 3rd -53 dB
        { 100.0f, 0.0f, -90.0, -40.0, -40.0 }, // measured: 2nd -71 dB, 3rd -32 dB
        { 100.0f, 30.0f, -400.0, -200.0, -25.0 }, // measured: 3rd -21 dB
    };
    const int effectRate = 4 * 48000;
    const size_t length = (size_t) effectRate / 4;
    for (const auto& c : cases)
    {
        EffectRig rig;
        auto& distortion = preparedDistortion (rig, { { "m_fDistDryWet", 100 }, { "m_fDistDrive", c.drive }, { "m_fDistFuzz", c.fuzz } });
        const auto out = run (distortion, both (sineHz (length, 1000.0, effectRate, 0.5)));
        const size_t start = length / 2, count = length / 2;
        const double fundamental = amplitudeAt (out.left, start, count, 1000.0, effectRate);
        ASSERT_GT (fundamental, 0.001);
        const double second = toDB (amplitudeAt (out.left, start, count, 2000.0, effectRate) / fundamental);
        const double third = toDB (amplitudeAt (out.left, start, count, 3000.0, effectRate) / fundamental);
        EXPECT_GT (second, c.minSecondDB) << "drive " << c.drive << ", fuzz " << c.fuzz;
        EXPECT_LT (second, c.maxSecondDB);
        EXPECT_GT (third, c.minThirdDB);
    }
}

TEST (CQUOXDistortion, DryWetZeroReturnsTheInputScaledByTheGain)
{
    for (float gain : { 100.0f, 50.0f })
    {
        EffectRig rig;
        auto& distortion = preparedDistortion (rig, { { "m_fDistDryWet", 0 }, { "m_fDistGain", gain } });
        const auto in = both (sineHz (8192, 700.0, 192000, 0.8));
        const auto out = run (distortion, in);
        for (size_t i = 0; i < in.left.size(); ++i)
            ASSERT_FLOAT_EQ (out.left[i], in.left[i] * gain * 0.01f) << i;
    }
}

TEST (CQUOXDistortion, RunawaySampleIsNotWrittenAndTheEffectFadesInAgain)
{
    EffectRig rig;
    auto& distortion = preparedDistortion (rig, { { "m_fDistDryWet", 20 } });
    auto in = both (sineHz (4000, 500.0, 192000, 0.5));
    in.left[3000] = 40.0f; // far beyond anything the bus carries
    const auto out = run (distortion, in);
    EXPECT_EQ (out.left[3000], 0.0f) << "the runaway value never leaves the effect";
    EXPECT_NEAR (out.right[3000], in.right[3000], 1.0e-6f) << "the other side is written as its dry input";
    EXPECT_EQ (distortion.m_iSoftFadeCounter, 999) << "the fade restarted at the runaway sample";
    EXPECT_TRUE (distortion.m_bIsOff.load());
}

// Steady blocks shape with a shortened form of the curve; it must give the general form's samples
// exactly (an exact zero of either sign counts as equal), on both sides of the limit, at the
// drive's cap of 1 and far down the unlimited negative side.
TEST (CQUOXDistortion, SteadyShaperIsTheGeneralCurveExactly)
{
    for (float fuzz : { 0.0f, 0.5f, 10.0f, 37.0f, 100.0f })
    {
        const QUOXSimd k (1.0f + fuzz);
        for (float d = -25.0f; d <= 1.0f; d += 0.000613f)
        {
            alignas (16) float driven[4] = { d, std::min (-d * 0.01f, 1.0f), d * 1.0e-5f, 2.8717f / (1.0f + fuzz) + d * 1.0e-4f };
            alignas (16) float general[4], steady[4];
            CQUOXDistortion::shapeFour (QUOXSimd::load (driven), fuzz).store (general);
            distortionshaper::shapeSteady (QUOXSimd::load (driven), k).store (steady);
            for (int lane = 0; lane < 4; ++lane)
                ASSERT_EQ (steady[lane], general[lane]) << driven[lane] << ", fuzz " << fuzz;
        }
        alignas (16) float edges[4] = { 0.0f, -0.0f, 1.0f, 1.0e-30f };
        alignas (16) float general[4], steady[4];
        CQUOXDistortion::shapeFour (QUOXSimd::load (edges), fuzz).store (general);
        distortionshaper::shapeSteady (QUOXSimd::load (edges), k).store (steady);
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_EQ (steady[lane], general[lane]) << edges[lane] << ", fuzz " << fuzz;
    }
}

// Steady pieces run the filters without their limits first and go back to the limited run when
// one would act; the result must be the sample-by-sample path's, exactly, through filter outputs
// beyond 2, tails falling through 1e-8 and a tripped guard.
TEST (CQUOXDistortion, SteadyPiecesGiveTheSampleBySampleResultWhenTheLimitsAct)
{
    for (float lowcut : { 50.0f, 2000.0f })
    {
        steadypath::Signal out[2];
        for (int samplePath = 0; samplePath < 2; ++samplePath)
        {
            EffectRig rig;
            auto& distortion = preparedDistortion (rig, { { "m_fDistDryWet", 60 }, { "m_fDistPreGain", 200 },
                                                          { "m_fDistDrive", 50 }, { "m_fDistLowcut", lowcut } });
            out[samplePath] = steadypath::hardSignal();
            steadypath::run (distortion, out[samplePath], samplePath == 1);
        }
        EXPECT_EQ (steadypath::differing (out[0], out[1]), 0u) << "low cut " << lowcut;
        EXPECT_EQ (out[0].left[steadypath::kRunaway], 0.0f) << "the guard tripped on the runaway sample";
    }
}
