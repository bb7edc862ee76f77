#include "EffectSignalRig.h"
#include "SteadyAgainstPerSample.h"

#include "engine/dsp/DecimatorUnit.h"

#include <algorithm>
#include <cmath>

using namespace effecttest;

namespace
{
float rationalTanh (float m) { return std::clamp (m * (m * m + 27.0f) / (9.0f * m * m + 27.0f), -1.0f, 1.0f); }

double asymmetricCurve (double m)
{
    const double a = m + 0.5;
    return (std::exp (a) - std::exp (-1.2 * a)) / (std::exp (a) + std::exp (-a)) - 0.48771031731465747;
}

// The effect as the bus runs it: the block repeated to 4 x the rate, the effect at that rate, then
// the bus's 4-to-1 decimator. Without oversampling the effect runs at the base rate directly.
std::vector<float> runAsTheBus (Rig& rig, CQUOXWaveshaper& shaper, const std::vector<float>& x, bool oversample)
{
    Rig::prepare (shaper, 44100, oversample);
    rig.switchOnAndSettle (shaper);
    if (! oversample)
        return Rig::run (shaper, both (x)).left;

    std::vector<float> up (4 * x.size());
    for (size_t i = 0; i < up.size(); ++i)
        up[i] = x[i / 4];
    const auto shaped = Rig::run (shaper, both (up));

    DecimatorUnit decimator;
    decimator.init (nullptr);
    decimator.factor = 4;
    std::vector<float> out (x.size());
    const size_t block = 2048;
    for (size_t start = 0; start < up.size(); start += block)
    {
        float* source[2] = { const_cast<float*> (shaped.left.data() + start), const_cast<float*> (shaped.left.data() + start) };
        std::vector<float> right (block / 4);
        float* destination[2] = { out.data() + start / 4, right.data() };
        decimator.process ({ source, 2, 0, (int) block }, (int) block, { destination, 2, 0, (int) block / 4 });
    }
    return out;
}

// Power in the band up to 20 kHz that does not lie on a harmonic of the tone at bin `toneBin`,
// relative to the power on the harmonics, in dB. The tone has a whole number of cycles in the
// window, and 743 is odd, so no folded harmonic can land on a true one.
double aliasToHarmonicDB (const std::vector<float>& y, size_t start, size_t window, size_t toneBin)
{
    const double rate = 44100.0;
    double harmonic = 0.0, alias = 0.0;
    for (size_t bin = 1; (double) bin * rate / (double) window < 20000.0; ++bin)
    {
        const double power = std::norm (dft (y, start, window, (double) bin * rate / (double) window, rate));
        if (bin % toneBin == 0)
            harmonic += power;
        else
            alias += power;
    }
    return 10.0 * std::log10 (alias / harmonic);
}
} // namespace

// The four curves, read along a slow ramp of driven samples m from -4 to 4.
TEST (CQUOXWaveshaper, TransferCurvesOnASlowRamp)
{
    float previousTanh = -2.0f;
    for (int i = -4096; i <= 4096; ++i)
    {
        const float m = (float) i / 1024.0f;
        EXPECT_EQ (CQUOXWaveshaper::shape (CQUOXWaveshaper::kHardClip, m), std::clamp (m, -1.0f, 1.0f));

        // The fast reciprocal carries about 12 bits.
        const float tanh = CQUOXWaveshaper::shape (CQUOXWaveshaper::kTanh, m);
        ASSERT_NEAR (tanh, rationalTanh (m), 1.0e-3f) << m;
        ASSERT_GE (tanh, previousTanh - 1.0e-3f) << "rises along the ramp at " << m;
        previousTanh = tanh;

        // Linear reading of a 1024-point period: within 1e-4 of the sine.
        ASSERT_NEAR (CQUOXWaveshaper::shape (CQUOXWaveshaper::kSinus, m), std::sin (dsptest::kPi * m / 2.0), 1.0e-4) << m;

        // The asymmetric table has 32 points per unit of m.
        ASSERT_NEAR (CQUOXWaveshaper::shape (CQUOXWaveshaper::kAsym, m), asymmetricCurve (m), 2.0e-3) << m;
    }

    EXPECT_EQ (CQUOXWaveshaper::shape (CQUOXWaveshaper::kTanh, 3.0f), 1.0f);
    EXPECT_EQ (CQUOXWaveshaper::shape (CQUOXWaveshaper::kTanh, -3.5f), -1.0f);
    EXPECT_EQ (CQUOXWaveshaper::shape (CQUOXWaveshaper::kTanh, 1.0e30f), 1.0f) << "no inf / inf for huge samples";
    EXPECT_NEAR (CQUOXWaveshaper::shape (CQUOXWaveshaper::kSinus, 1.0f), 1.0f, 1.0e-6f);
    EXPECT_NEAR (CQUOXWaveshaper::shape (CQUOXWaveshaper::kSinus, 2.0f), 0.0f, 1.0e-6f) << "the curve folds over";
    EXPECT_NEAR (CQUOXWaveshaper::shape (CQUOXWaveshaper::kSinus, -1.0f), -1.0f, 1.0e-6f);
    EXPECT_NEAR (CQUOXWaveshaper::shape (CQUOXWaveshaper::kSinus, 1000.5f), std::sin (dsptest::kPi * 1000.5 / 2.0), 1.0e-3)
        << "still the sine far beyond the table's 16-bit index range";
    EXPECT_NEAR (CQUOXWaveshaper::shape (CQUOXWaveshaper::kAsym, 0.0f), 0.0f, 1.0e-7f);
    EXPECT_NEAR (CQUOXWaveshaper::shape (CQUOXWaveshaper::kAsym, -100.0f), -22.69f, 0.1f) << "the bottom of the table";
    EXPECT_NEAR (CQUOXWaveshaper::shape (CQUOXWaveshaper::kAsym, 100.0f), 0.5123f, 1.0e-3f) << "the top of the table";
}

TEST (CQUOXWaveshaper, DriveMixAndGainNumbers)
{
    Rig rig;
    auto& shaper = rig.bus().waveshaper;

    // Drive 100 is 10^1.2 = 15.85: a 0.1 tone is clipped to 1 at its peaks.
    rig.set ("m_fWaveshaperDryWet", 100.0f);
    rig.set ("m_fWaveshaperDrive", 100.0f);
    Rig::prepare (shaper, 44100, true);
    rig.switchOnAndSettle (shaper);
    auto out = Rig::run (shaper, both (dsptest::sine (17640, 1000.0 / 176400.0, 0.1))).left;
    const float top = *std::max_element (out.begin() + 8820, out.end());
    EXPECT_NEAR (top, 1.0f, 0.02f) << "the equaliser passes 1 kHz within 2 %";

    // Dry/wet 0: the input times the gain.
    rig.set ("m_fWaveshaperDryWet", 0.0f);
    rig.set ("m_fWaveshaperGain", 150.0f);
    Rig::prepare (shaper, 44100, true);
    rig.switchOnAndSettle (shaper);
    const auto x = dsptest::sine (4000, 0.003, 0.7);
    out = Rig::run (shaper, both (x)).left;
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_FLOAT_EQ (out[i], 1.5f * x[i]);
}

// "Pre": the shaper sees the filtered signal; "Post": it sees the raw one and its output is
// filtered. A 100 Hz tone of amplitude 2 under a 1 kHz low cut stays linear before the cut, but is
// clipped when the cut comes after (its 300 Hz harmonic then outweighs the fundamental).
TEST (CQUOXWaveshaper, EqualiserBeforeOrAfterTheCurve)
{
    const double rate = 176400.0;
    for (float position : { 0.0f, 1.0f })
    {
        Rig rig;
        auto& shaper = rig.bus().waveshaper;
        rig.set ("m_fWaveshaperDryWet", 100.0f);
        rig.set ("m_fWaveshaperDrive", 0.0f);
        rig.set ("m_fWaveshaperLowcut", 1000.0f);
        rig.set ("m_uWaveshaperPrePostEq", position);
        Rig::prepare (shaper, 44100, true);
        rig.switchOnAndSettle (shaper);
        const auto out = Rig::run (shaper, both (dsptest::sine (88200, 100.0 / rate, 2.0))).left;
        const double h1 = magnitude (out, 35280, 52920, 100.0, rate);
        const double h3 = magnitude (out, 35280, 52920, 300.0, rate);
        if (position == 0.0f)
            EXPECT_LT (h3 / h1, 0.01) << "Pre: linear";
        else
            EXPECT_GT (h3 / h1, 0.5) << "Post: clipped, then filtered";
    }
}

// A hard-clipped 4 kHz tone at 44.1 kHz: run at the base rate its harmonics above Nyquist fold
// back into the band; run four times oversampled (as the bus runs it) they are removed first.
TEST (CQUOXWaveshaper, FourTimesOversamplingLowersTheAliasing)
{
    const size_t window = 8192, toneBin = 743; // 743 / 8192 x 44100 = 4000 Hz
    const auto x = dsptest::sine (4 * window, (double) toneBin / (double) window, 0.5);
    double aliasDB[2] {};
    for (int oversample = 0; oversample < 2; ++oversample)
    {
        Rig rig;
        auto& shaper = rig.bus().waveshaper;
        rig.set ("m_fWaveshaperDryWet", 100.0f);
        rig.set ("m_fWaveshaperDrive", 100.0f);
        const auto y = runAsTheBus (rig, shaper, x, oversample == 1);
        aliasDB[oversample] = aliasToHarmonicDB (y, 3 * window, window, toneBin);
    }
    std::printf ("aliasing against harmonics: %.1f dB at the base rate, %.1f dB oversampled\n", aliasDB[0], aliasDB[1]);
    // Measured: -15.6 dB against -34.7 dB. What remains oversampled comes mostly from the images of
    // the bus's repeat-four-times upsampling, which the curve distorts as well.
    EXPECT_LT (aliasDB[1], aliasDB[0] - 15.0);
}

// A full-scale tone through "Asym" at full drive reaches about -20 at the bottom of the curve: the
// guard clears the filters, fades the wet part in again, and the tripping sample goes out as the
// dry signal, never as the runaway value.
TEST (CQUOXWaveshaper, RunawayGuardNeverSendsTheTrippingSample)
{
    Rig rig;
    auto& shaper = rig.bus().waveshaper;
    rig.set ("m_fWaveshaperDryWet", 100.0f);
    rig.set ("m_fWaveshaperDrive", 100.0f);
    rig.set ("m_uWaveshaperType", 1.0f);
    Rig::prepare (shaper, 44100, true);
    rig.switchOnAndSettle (shaper);
    const auto watch = runWatchingTheGuard (shaper, both (dsptest::sine (44100, 1000.0 / 176400.0, 1.0)));
    EXPECT_TRUE (watch.finite);
    EXPECT_TRUE (watch.restarted);
    EXPECT_LT (watch.loudest, 10.0f);
}

TEST (CQUOXWaveshaper, FiniteAtEveryRateWithExtremeSettings)
{
    std::vector<Settings> cases;
    for (float type : { 0.0f, 1.0f, 2.0f, 3.0f })
        for (float position : { 0.0f, 1.0f })
            cases.push_back ({ { "m_uWaveshaperType", type }, { "m_uWaveshaperPrePostEq", position },
                               { "m_fWaveshaperDrive", 100.0f }, { "m_fWaveshaperPreGain", 200.0f },
                               { "m_fWaveshaperGain", 200.0f }, { "m_fWaveshaperDryWet", 100.0f },
                               { "m_fWaveshaperLowcut", 18000.0f }, { "m_fWaveshaperHighcut", 50.0f } });
    Rig rig;
    // The guard holds the mix below 10, the gain doubles it at most.
    for (bool oversample : { true, false })
        expectFiniteEverywhere (rig, rig.bus().waveshaper, cases, oversample, 20.0f);
}

TEST (CQUOXWaveshaper, NaNInTheInputIsNeverSentOutAndDoesNotStick)
{
    Rig rig;
    rig.set ("m_fWaveshaperDryWet", 100.0f);
    rig.set ("m_uWaveshaperType", 3.0f);
    expectRecoversFromNaN (rig, rig.bus().waveshaper, 48000, true);
}

// Steady pieces run the curves four samples at a time and the equaliser without its limits,
// going back to the limited steps when a limit would act or the guard trips; for every curve and
// both places of the equaliser the result must be the sample-by-sample path's exactly.
TEST (CQUOXWaveshaper, SteadyPiecesGiveTheSampleBySampleResultWhenTheLimitsAct)
{
    for (float type : { 0.0f, 1.0f, 2.0f, 3.0f })
        for (float position : { 0.0f, 1.0f })
        {
            steadypath::Signal out[2];
            for (int samplePath = 0; samplePath < 2; ++samplePath)
            {
                Rig rig;
                auto& shaper = rig.bus().waveshaper;
                apply (rig, { { "m_uWaveshaperType", type }, { "m_uWaveshaperPrePostEq", position },
                              { "m_fWaveshaperDryWet", 70.0f }, { "m_fWaveshaperPreGain", 200.0f },
                              { "m_fWaveshaperDrive", 40.0f }, { "m_fWaveshaperHighcut", 9000.0f } });
                Rig::prepare (shaper, 48000, true);
                rig.switchOnAndSettle (shaper);
                out[samplePath] = steadypath::hardSignal();
                steadypath::run (shaper, out[samplePath], samplePath == 1);
            }
            EXPECT_EQ (steadypath::differing (out[0], out[1]), 0u) << "type " << type << ", EQ " << position;
        }
}
