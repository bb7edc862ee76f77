#include "engine/filters/FilterCoefficientMaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <complex>
#include <cstring>
#include <utility>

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
    auto angleOf = [] (const FilterCoefficientMaker& m, int i) {
        float s = 0.0f, c = 0.0f;
        m.angleEntry (i, s, c);
        return std::pair<float, float> { s, c };
    };
    auto formula = [] (int i, double rate) {
        float s = 0.0f, c = 0.0f;
        FilterPitchTables::angleAt (i, 440.0, 1.0 / rate, s, c);
        return std::pair<float, float> { s, c };
    };
    FilterCoefficientMaker m;
    m.prepareTables (1, 48000.0, 440.0f);
    EXPECT_FLOAT_EQ (m.pitchEntry (256), 1.0f);
    EXPECT_FLOAT_EQ (m.pitchEntry (268), 2.0f);
    EXPECT_EQ (angleOf (m, 300), formula (300, 48000.0));
    // A second prepare at the same rate keeps the tables of the first, whatever the factor (entry
    // 300 differs between the two oversampled rates); a new rate picks new ones.
    ASSERT_NE (formula (300, 48000.0), formula (300, 96000.0));
    m.makeCoefficients (7, 0, 0.0f, 0.0f, 0.0f);
    m.prepareTables (2, 48000.0, 440.0f);
    EXPECT_EQ (angleOf (m, 300), formula (300, 48000.0));
    EXPECT_TRUE (m.firstCall) << "every prepare resets the smoothing";
    EXPECT_EQ (m.current[0], 0.0f);
    EXPECT_EQ (m.osRate, 96000.0);
    m.prepareTables (1, 44100.0, 440.0f);
    EXPECT_EQ (angleOf (m, 300), formula (300, 44100.0));
    EXPECT_NE (angleOf (m, 300), formula (300, 48000.0));
}

TEST (FilterCoefficientMaker, UnpreparedMakerReadsZeroTables)
{
    const FilterCoefficientMaker m;
    float s = 1.0f, c = 1.0f;
    m.angleEntry (300, s, c);
    EXPECT_EQ (s, 0.0f);
    EXPECT_EQ (c, 0.0f);
    EXPECT_EQ (m.pitchEntry (256), 0.0f);
}

// A maker finds the set built for its rate and reference; one prepared where no set was built
// computes its entries, and both must make the same coefficients bit for bit, for every unit type
// that reads the tables, across the whole table (cutoffs beyond its ends included).
TEST (FilterCoefficientMaker, SharedTablesAndComputedEntriesMakeIdenticalCoefficients)
{
    struct Case
    {
        int factor;
        double rate;
        float reference;
    };
    // Rates no other test prepares, so no set exists for them before this test builds it.
    const Case cases[] = { { 1, 47993.0, 440.0f }, { 1, 44101.0, 432.0f }, { 2, 96007.0, 440.0f }, { 4, 22051.0, 415.3f } };
    const int unitTypes[] = { 7, 8, 9, 10, 12, 13, 14 };
    for (const Case& k : cases)
    {
        // Prepared first, while no set exists for these values: the computing maker.
        FilterCoefficientMaker computing;
        computing.prepareTables (k.factor, k.rate, k.reference);
        FilterCoefficientMaker::buildSharedTables (k.factor, k.rate, k.reference);
        FilterCoefficientMaker sharing;
        sharing.prepareTables (k.factor, k.rate, k.reference);
        ASSERT_EQ (computing.sharedAngleTables(), nullptr) << "a set for rate " << k.rate << " existed before it was built";
        ASSERT_NE (sharing.sharedAngleTables(), nullptr);

        for (int i = 0; i < FilterCoefficientMaker::kTableSize; ++i)
        {
            float s1, c1, s2, c2;
            computing.angleEntry (i, s1, c1);
            sharing.angleEntry (i, s2, c2);
            ASSERT_EQ (s1, s2) << i;
            ASSERT_EQ (c1, c2) << i;
        }
        for (int unitType : unitTypes)
            for (float cutoff = -300.0f; cutoff <= 300.0f; cutoff += 7.3f)
            {
                computing.clearCoefficients();
                sharing.clearCoefficients();
                computing.makeCoefficients (unitType, 0, cutoff, 0.6f, 1.0f);
                sharing.makeCoefficients (unitType, 0, cutoff, 0.6f, 1.0f);
                for (int j = 0; j < FilterCoefficientMaker::kNumCoefficients; ++j)
                    ASSERT_EQ (std::memcmp (&computing.current[j], &sharing.current[j], sizeof (float)), 0)
                        << "unit type " << unitType << " cutoff " << cutoff << " coefficient " << j;
            }
    }
}

// One set per rate and reference: makers prepared alike point at the same tables, others not.
TEST (FilterCoefficientMaker, MakersOfOneRateShareOneSet)
{
    FilterCoefficientMaker::buildSharedTables (1, 48000.0, 440.0f);
    FilterCoefficientMaker::buildSharedTables (1, 96000.0, 440.0f);
    FilterCoefficientMaker a, b, c;
    a.prepareTables (1, 48000.0, 440.0f);
    b.prepareTables (1, 48000.0, 440.0f);
    c.prepareTables (1, 96000.0, 440.0f);
    ASSERT_NE (a.sharedAngleTables(), nullptr);
    EXPECT_EQ (a.sharedAngleTables(), b.sharedAngleTables());
    EXPECT_NE (a.sharedAngleTables(), c.sharedAngleTables());
    EXPECT_EQ (&FilterPitchTables::get (440.0, 1.0 / 48000.0), a.sharedAngleTables());
    EXPECT_LT (sizeof (FilterCoefficientMaker), 512u) << "the tables stay out of the maker";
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

// Held settings glide the coefficients to their target until no delta moves one any more; from
// then on the maker leaves the smoothing out. Call after call it must hold what a maker gives that
// smooths towards the same coefficients every time, while the lanes glide by the deltas as the
// kernels do (one step per oversampled sample).
TEST (FilterCoefficientMaker, SettledSmoothingHoldsWhatSmoothingEveryCallGives)
{
    struct Glide
    {
        int unitType, subtype;
        float fromCutoff, toCutoff, resonance, gain;
    };
    const Glide glides[] = { { 7, 0, 10.0f, 24.0f, 0.3f, 100.0f }, { 8, 0, -20.0f, 30.0f, 0.9f, 100.0f },
                             { 1, 18, 300.0f, 5000.0f, 0.7f, 1.0f }, { 2, 1, 2000.0f, 150.0f, 3.0f, 100.0f },
                             { 3, 4, 800.0f, 801.0f, 0.5f, 100.0f }, { 12, 0, 0.0f, 0.0f, 0.2f, 100.0f } };
    for (const Glide& g : glides)
    {
        FilterCoefficientMaker target;
        target.prepareTables (2, 48000.0, 440.0f);
        target.makeCoefficients (g.unitType, g.subtype, g.toCutoff, g.resonance, g.gain);
        float next[FilterCoefficientMaker::kNumCoefficients];
        std::copy (std::begin (target.current), std::end (target.current), std::begin (next));

        FilterCoefficientMaker held, smoothing;
        for (FilterCoefficientMaker* m : { &held, &smoothing })
        {
            m->prepareTables (2, 48000.0, 440.0f);
            m->makeCoefficients (g.unitType, g.subtype, g.fromCutoff, g.resonance, g.gain);
            m->makeCoefficients (g.unitType, g.subtype, g.toCutoff, g.resonance, g.gain);
        }
        for (int call = 0; call < 3000; ++call)
        {
            for (FilterCoefficientMaker* m : { &held, &smoothing })
                for (int step = 0; step < 64; ++step)
                    for (int k = 0; k < FilterCoefficientMaker::kNumCoefficients; ++k)
                        m->current[k] += m->delta[k];
            held.makeCoefficients (g.unitType, g.subtype, g.toCutoff, g.resonance, g.gain);
            smoothing.smoothCoefficients (next);
            for (int k = 0; k < FilterCoefficientMaker::kNumCoefficients; ++k)
            {
                ASSERT_EQ (std::memcmp (&held.current[k], &smoothing.current[k], sizeof (float)), 0) << g.unitType << " call " << call << " k " << k;
                ASSERT_EQ (std::memcmp (&held.target[k], &smoothing.target[k], sizeof (float)), 0) << g.unitType << " call " << call << " k " << k;
                ASSERT_EQ (std::memcmp (&held.delta[k], &smoothing.delta[k], sizeof (float)), 0) << g.unitType << " call " << call << " k " << k;
            }
        }
    }
}

// The settings revision moves wherever the held settings are replaced or forgotten, and nowhere
// else: a caller that finds it unmoved and the smoothing left out may take the coefficients as the
// maker holds them, so a step that changed them without moving it would be missed.
TEST (FilterCoefficientMaker, SettingsRevisionMovesExactlyWhereTheHeldSettingsChange)
{
    struct Step
    {
        const char* what;
        void (*apply) (FilterCoefficientMaker&);
        bool moves;
    };
    const Step steps[] = {
        { "first settings", [] (FilterCoefficientMaker& m) { m.makeCoefficients (7, 0, 12.0f, 0.3f, 100.0f); }, true },
        { "the same again", [] (FilterCoefficientMaker& m) { m.makeCoefficients (7, 0, 12.0f, 0.3f, 100.0f); }, false },
        { "another cutoff", [] (FilterCoefficientMaker& m) { m.makeCoefficients (7, 0, 12.5f, 0.3f, 100.0f); }, true },
        { "another resonance", [] (FilterCoefficientMaker& m) { m.makeCoefficients (7, 0, 12.5f, 0.4f, 100.0f); }, true },
        { "another gain", [] (FilterCoefficientMaker& m) { m.makeCoefficients (7, 0, 12.5f, 0.4f, 90.0f); }, true },
        { "another subtype", [] (FilterCoefficientMaker& m) { m.makeCoefficients (7, 1, 12.5f, 0.4f, 90.0f); }, true },
        { "another unit type", [] (FilterCoefficientMaker& m) { m.makeCoefficients (8, 1, 12.5f, 0.4f, 90.0f); }, true },
        { "a per-voice unit type", [] (FilterCoefficientMaker& m) { m.makeCoefficients (5, 1, 1.0f, 0.4f, 90.0f); }, false },
        { "held once more", [] (FilterCoefficientMaker& m) { m.makeCoefficients (8, 1, 12.5f, 0.4f, 90.0f); }, false },
        { "a clear", [] (FilterCoefficientMaker& m) { m.clearCoefficients(); }, true },
        { "held after the clear", [] (FilterCoefficientMaker& m) { m.makeCoefficients (8, 1, 12.5f, 0.4f, 90.0f); }, false },
        { "a prepare", [] (FilterCoefficientMaker& m) { m.prepareTables (2, 44100.0, 440.0f); }, true },
        { "the settings after the prepare", [] (FilterCoefficientMaker& m) { m.makeCoefficients (8, 1, 12.5f, 0.4f, 90.0f); }, true },
    };
    FilterCoefficientMaker m;
    m.prepareTables (2, 48000.0, 440.0f);
    for (const Step& step : steps)
    {
        const uint32_t before = m.settingsRevision();
        step.apply (m);
        EXPECT_EQ (m.settingsRevision() != before, step.moves) << step.what;
    }
}
