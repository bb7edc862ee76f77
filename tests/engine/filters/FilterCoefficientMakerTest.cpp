#include "engine/filters/FilterCoefficientMaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
constexpr double kPi = 3.141592653589793;

// |H(e^jw)| of the normalised biquad c0..c4 = b0, b1, b2, a1, a2.
double biquadGain (const float* c, double frequency, double rate)
{
    const std::complex<double> z1 = std::polar (1.0, -2.0 * kPi * frequency / rate);
    const std::complex<double> z2 = z1 * z1;
    return std::abs (((double) c[0] + (double) c[1] * z1 + (double) c[2] * z2) / (1.0 + (double) c[3] * z1 + (double) c[4] * z2));
}
} // namespace

TEST (FilterCoefficientMaker, ConstructedMakerHoldsThePlaceholderRates)
{
    FilterCoefficientMaker m;
    EXPECT_EQ (m.sampleRate, 111.0f);
    EXPECT_EQ (m.tuning, 11.0);
    EXPECT_EQ (m.osRate, 222.0);
    EXPECT_TRUE (m.firstCall);
}

TEST (FilterCoefficientMaker, TablesRebuildOnlyForANewRateOrReference)
{
    FilterCoefficientMaker m;
    m.prepareTables (1, 48000.0, 440.0f);
    EXPECT_FLOAT_EQ (m.pitchTable[256], 1.0f);
    EXPECT_FLOAT_EQ (m.pitchTable[268], 2.0f);
    // Poison one entry: a second prepare at the same rate must not rebuild (and so not repair) it,
    // whatever the factor; a new rate must.
    m.sinTable[300] = 123.0f;
    m.makeCoefficients (7, 0, 0.0f, 0.0f, 0.0f);
    m.prepareTables (2, 48000.0, 440.0f);
    EXPECT_EQ (m.sinTable[300], 123.0f);
    EXPECT_TRUE (m.firstCall) << "every prepare resets the smoothing";
    EXPECT_EQ (m.current[0], 0.0f);
    EXPECT_EQ (m.osRate, 96000.0);
    m.prepareTables (1, 44100.0, 440.0f);
    EXPECT_NE (m.sinTable[300], 123.0f);
}

TEST (FilterCoefficientMaker, FirstCallIsExactAndLaterCallsGlideGeometrically)
{
    FilterCoefficientMaker m;
    m.prepareTables (1, 48000.0, 440.0f);
    const float a[8] = { 1, 1, 1, 1, 1, 1, 1, 1 };
    const float b[8] = { 2, 2, 2, 2, 2, 2, 2, 2 };
    m.smoothCoefficients (a);
    EXPECT_EQ (m.current[3], 1.0f);
    EXPECT_EQ (m.delta[3], 0.0f);
    m.smoothCoefficients (b);
    EXPECT_FLOAT_EQ (m.target[3], 1.2f);
    EXPECT_FLOAT_EQ (m.delta[3], 0.2f / 128.0f);
    for (int i = 0; i < 60; ++i)
        m.smoothCoefficients (b);
    EXPECT_NEAR (m.target[3], 2.0f, 1e-5f);
}

TEST (FilterCoefficientMaker, BiquadResponsesMeetTheirFormulas)
{
    const double rate = 48000.0;
    FilterCoefficientMaker m;
    struct Case
    {
        int subtype;
        float cutoff, q, gain;
        double at;       // frequency to measure
        double expected; // linear gain there
        double tolerance;
    };
    const Case cases[] = {
        { 18, 1000, 0.70710678f, 1, 1000, std::sqrt (0.5), 1e-4 }, // low pass: -3 dB at the cutoff
        { 18, 1000, 0.70710678f, 1, 8000, 1.0 / 64.0, 0.2 / 64.0 }, // 12 dB per octave, 3 octaves up
        { 20, 1000, 0.70710678f, 1, 1000, std::sqrt (0.5), 1e-4 },
        { 17, 1000, 2.0f, 1, 1000, 1.0, 1e-4 },                     // band pass: unity at the centre
        { 23, 1000, 0.70710678f, 1, 1000, 0.0, 1e-3 },              // notch
        { 19, 1000, 0.70710678f, 1, 3000, 1.0, 1e-4 },              // all pass
        { 24, 1000, 1.0f, 4.0f, 1000, 4.0, 1e-3 },                  // peak: the gain at the centre
        { 24, 1000, 1.0f, 1.0f, 5000, 1.0, 1e-5 },                  // gain 1 is flat
        { 22, 200, 0.70710678f, 4.0f, 20, 4.0, 0.05 },              // low shelf
        { 21, 5000, 0.70710678f, 4.0f, 20000, 4.0, 0.1 },           // high shelf
    };
    for (const auto& c : cases)
    {
        m.prepareTables (1, rate, 440.0f);
        m.makeCoefficients (1, c.subtype, c.cutoff, c.q, c.gain);
        EXPECT_NEAR (biquadGain (m.current, c.at, rate), c.expected, c.tolerance) << "subtype " << c.subtype;
    }
}

TEST (FilterCoefficientMaker, CutoffsAtOrAboveNyquistStayStable)
{
    // Poles of 1 + a1 z^-1 + a2 z^-2 lie inside the unit circle when |a2| < 1 and |a1| < 1 + a2.
    for (double rate : { 44100.0, 48000.0 })
        for (int subtype : { 17, 18, 19, 20, 21, 22, 23, 24 })
            for (float cutoff : { 22000.0f, 22050.0f, 24000.0f, 40000.0f, 1.0e9f })
            {
                FilterCoefficientMaker m;
                m.prepareTables (1, rate, 440.0f);
                m.makeCoefficients (1, subtype, cutoff, 0.7071f, 2.0f);
                const float a1 = m.current[3], a2 = m.current[4];
                EXPECT_LT (std::fabs (a2), 1.0f) << subtype << " " << cutoff;
                EXPECT_LT (std::fabs (a1), 1.0f + a2) << subtype << " " << cutoff;
            }
}

TEST (FilterCoefficientMaker, CombDelayIsOnePeriodLessTheInterpolatorCentre)
{
    FilterCoefficientMaker m;
    m.prepareTables (4, 44100.0, 440.0f);
    m.makeCoefficients (14, 0, 0.0f, 0.5f, 0.0f);
    EXPECT_NEAR (m.current[0], 176400.0 / 440.0 - 6.0, 0.01);
    m.prepareTables (4, 44100.0, 440.0f);
    m.makeCoefficients (14, 0, -100.0f, 0.5f, 0.0f);
    EXPECT_EQ (m.current[0], 2036.0f);
    m.prepareTables (4, 44100.0, 440.0f);
    m.makeCoefficients (14, 0, 100.0f, 2.0f, 0.0f);
    EXPECT_EQ (m.current[0], 12.0f);
    EXPECT_EQ (m.current[1], 1.0f) << "the feedback is clamped to 1";
}

TEST (FilterCoefficientMaker, QuadLowPassWithoutResonanceHasNoSaturation)
{
    FilterCoefficientMaker m;
    m.prepareTables (2, 48000.0, 440.0f);
    m.makeCoefficients (7, 0, 12.0f, 0.0f, 100.0f);
    EXPECT_EQ (m.current[2], 0.0f);
    EXPECT_EQ (m.current[3], 1.0f);
    // s = sin(pi x 440 x 2 / (4 x 48000))
    EXPECT_NEAR (m.current[0], 2.0 * std::sin (kPi * 880.0 / 192000.0), 1e-6);
}

TEST (FilterCoefficientMaker, PerVoiceUnitTypesLeaveTheMakerUntouched)
{
    FilterCoefficientMaker m;
    m.prepareTables (1, 48000.0, 440.0f);
    for (int type : { 4, 5, 6 })
        m.makeCoefficients (type, 0, 1000.0f, 0.5f, 1.0f);
    EXPECT_TRUE (m.firstCall);
}

TEST (FilterCoefficientMaker, NonFiniteSettingsGiveFiniteCoefficients)
{
    for (int type : { 1, 2, 3, 7, 8, 9, 10, 12, 13, 14 })
    {
        FilterCoefficientMaker m;
        m.prepareTables (1, 48000.0, 440.0f);
        m.makeCoefficients (type, type == 1 ? 18 : (type == 3 ? 4 : (type == 2 ? 1 : 0)), NAN, NAN, NAN);
        for (float c : m.current)
            EXPECT_TRUE (std::isfinite (c)) << type;
    }
}

// Held settings reuse the last call's coefficients; a new rate, a new unit type or a new value
// must not: each call gives what a maker that never saw the earlier settings gives.
TEST (FilterCoefficientMaker, HeldSettingsGiveWhatAFreshMakerGives)
{
    struct Call
    {
        double rate;
        int unitType, subtype;
        float cutoff, resonance, gain;
    };
    const Call calls[] = { { 48000.0, 1, 18, 1000.0f, 0.7f, 1.0f }, { 48000.0, 1, 18, 1000.0f, 0.7f, 1.0f },
                           { 96000.0, 1, 18, 1000.0f, 0.7f, 1.0f }, { 96000.0, 1, 19, 1000.0f, 0.7f, 1.0f },
                           { 96000.0, 7, 0, 12.0f, 0.5f, 1.0f },    { 96000.0, 7, 0, 12.0f, 0.5f, 1.0f },
                           { 96000.0, 7, 0, 12.0f, 0.6f, 1.0f } };
    FilterCoefficientMaker held;
    double preparedRate = 0.0;
    for (const Call& c : calls)
    {
        if (c.rate != preparedRate)
            held.prepareTables (1, c.rate, 440.0f);
        preparedRate = c.rate;
        held.firstCall = true; // so the result is the coefficients themselves, not a glide towards them
        held.makeCoefficients (c.unitType, c.subtype, c.cutoff, c.resonance, c.gain);
        FilterCoefficientMaker fresh;
        fresh.prepareTables (1, c.rate, 440.0f);
        fresh.makeCoefficients (c.unitType, c.subtype, c.cutoff, c.resonance, c.gain);
        for (int k = 0; k < FilterCoefficientMaker::kNumCoefficients; ++k)
            ASSERT_EQ (held.current[k], fresh.current[k]) << "type " << c.unitType << " cutoff " << c.cutoff << " k " << k;
    }
}
