#include "engine/wavetable/QUOXPitchIncrementKernels.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace
{
using K = QUOXPitchIncrementKernels;
using Base = K::Base;
using Modulation = K::Modulation;

uint32_t bitsOf (float x)
{
    uint32_t b;
    std::memcpy (&b, &x, sizeof (b));
    return b;
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kDenormal = std::numeric_limits<float>::denorm_min();
constexpr float kHuge = 3.0e38f;

// Values where a form can go wrong: zeros of both signs, denormals, a modulation of -1 (the factor
// 1 + m is 0), products that overflow, NaN and infinities; then plain ones.
std::vector<float> edgeValues (float plainScale, unsigned seed)
{
    std::vector<float> v = { 0.0f, -0.0f, kDenormal, -kDenormal, 1.0e-38f, -1.0f, 1.0f, kHuge, -kHuge, kNaN, kInf, -kInf, 1.0e20f,
                             -100.0f, 0.5f, 2.0f };
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> plain (-1.0f, 1.0f);
    while (v.size() < 120)
        v.push_back (plainScale * plain (random));
    return v;
}

// The single update, written out: (1 + m) times the base and the run's factors left to right (a
// held base as it stands), the drift's 0 and the offset added, times the reciprocal rate.
float referenceFrequency (const K::Run& r, int u)
{
    float m = 0.0f;
    if (r.modulation == Modulation::values)
        m = r.modulationValues[u];
    else if (r.modulation == Modulation::hundredths)
        m = r.modulationValues[u] * 0.01f;
    const float factor = 1.0f + m;
    if (r.base == Base::held)
        return r.held * factor + 0.0f + r.offset;
    float base = 0.0f;
    switch (r.base)
    {
        case Base::held: break;
        case Base::heldTimesRatios: base = r.held * r.ratios[u]; break;
        case Base::values: base = r.bases[u]; break;
        case Base::valuesTimesRatio: base = r.bases[u] * r.ratio; break;
        case Base::valuesTimesRatios: base = r.bases[u] * r.ratios[u]; break;
    }
    return base * r.detune * r.bend * r.globalBend * factor + 0.0f + r.offset;
}

// Same bits, or both NaN (the payload of a NaN is not part of what a frequency says).
bool sameFloat (float a, float b) { return bitsOf (a) == bitsOf (b) || (std::isnan (a) && std::isnan (b)); }

struct RunCase
{
    const char* name;
    Base base;
    float held, ratio, detune, bend, globalBend, offset, inverseRate;
};
const RunCase runCases[] = {
    { "held", Base::held, 261.6f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f / 48000.0f },
    { "held with an offset", Base::held, 440.0f, 1.0f, 1.0f, 1.0f, 1.0f, -3.5f, 1.0f / 44100.0f },
    { "held, denormal", Base::held, kDenormal, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f / 48000.0f },
    { "held times ratios", Base::heldTimesRatios, 130.8f, 1.0f, 1.003f, 1.01f, 0.99f, 0.5f, 1.0f / 48000.0f },
    { "held times ratios, huge", Base::heldTimesRatios, kHuge, 1.0f, 1.5f, 1.0f, 1.0f, 0.0f, 1.0f / 96000.0f },
    { "values", Base::values, 0.0f, 1.0f, 0.997f, 1.02f, 1.0f, 0.25f, 1.0f / 48000.0f },
    // A -0 offset keeps the sign of a -0 product unless the drift's 0 was added first.
    { "values, offset -0", Base::values, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, -0.0f, 1.0f / 48000.0f },
    { "values times a ratio", Base::valuesTimesRatio, 0.0f, 1.4983f, 1.003f, 0.98f, 1.01f, 0.0f, 1.0f / 48000.0f },
    { "values times ratios", Base::valuesTimesRatios, 0.0f, 1.0f, 1.0f, 1.01f, 0.99f, 1.0e-3f, 1.0f / 192000.0f },
};
} // namespace

// Every base and modulation form over edge values, from every offset of a group of eight and for
// lengths that leave every remainder, so each sample passes through the eight-lane, four-lane and
// single-sample forms: the increments bit for bit the single update's, 0 where that is not finite;
// in the default float mode and with denormals flushed, as the audio thread runs.
static void expectIncrementsAreTheSingleUpdates()
{
    const auto bases = edgeValues (2000.0f, 3), ratios = edgeValues (2.0f, 5), modulation = edgeValues (1.5f, 7),
               percent = edgeValues (150.0f, 11);
    for (const auto& c : runCases)
        for (Modulation form : { Modulation::none, Modulation::values, Modulation::hundredths })
            for (int offset = 0; offset < 8; ++offset)
                for (int n = 1; n <= 40 && offset + n <= (int) bases.size(); n += (n < 17 ? 1 : 7))
                {
                    K::Run r;
                    r.base = c.base;
                    r.held = c.held;
                    // The ratios start where the bases do not, so a sample that takes the wrong one shows.
                    r.bases = bases.data() + offset;
                    r.ratios = ratios.data() + (offset + 3) % 8;
                    r.ratio = c.ratio;
                    r.modulation = form;
                    r.modulationValues = form == Modulation::none ? nullptr
                                                                  : (form == Modulation::values ? modulation.data() : percent.data()) + offset;
                    r.detune = c.detune;
                    r.bend = c.bend;
                    r.globalBend = c.globalBend;
                    r.offset = c.offset;
                    r.inverseRate = c.inverseRate;
                    std::vector<float> got ((size_t) n + 1, -7.0f);
                    const float last = K::increments (r, n, got.data());
                    EXPECT_TRUE (sameFloat (last, referenceFrequency (r, n - 1))) << c.name << " n " << n << " offset " << offset;
                    for (int u = 0; u < n; ++u)
                    {
                        const float inc = referenceFrequency (r, u) * r.inverseRate;
                        const float expected = inc - inc == 0.0f ? inc : 0.0f;
                        ASSERT_EQ (bitsOf (got[(size_t) u]), bitsOf (expected))
                            << c.name << ", form " << (int) form << ", offset " << offset << ", n " << n << ", sample " << u
                            << ": " << got[(size_t) u] << " instead of " << expected;
                    }
                    ASSERT_EQ (got[(size_t) n], -7.0f) << "wrote past the run: " << c.name << " n " << n;
                    if (c.base == K::Base::valuesTimesRatio && form == Modulation::none)
                        for (int u = 0; u < n; ++u)
                            ASSERT_EQ (bitsOf (K::incrementOfBase (r, r.bases[u])), bitsOf (got[(size_t) u]))
                                << "one base at a time: " << c.name << ", n " << n << ", sample " << u;
                }
}

TEST (PitchIncrementKernels, IncrementsAreTheSingleUpdatesInEveryForm)
{
    expectIncrementsAreTheSingleUpdates();
    const juce::ScopedNoDenormals flushed;
    expectIncrementsAreTheSingleUpdates();
}

// The glide's run writes its increments over the bases it reads: in place gives what a separate
// output gives.
TEST (PitchIncrementKernels, IncrementsWrittenOverTheirBasesAreTheSame)
{
    const auto modulation = edgeValues (1.5f, 13);
    for (Base base : { Base::values, Base::valuesTimesRatio, Base::valuesTimesRatios })
        for (int n : { 1, 5, 8, 13, 17, 64, 101 })
        {
            std::vector<float> bases ((size_t) n), ratios ((size_t) n);
            for (int u = 0; u < n; ++u)
            {
                bases[(size_t) u] = 220.0f + (float) u * 0.37f;
                ratios[(size_t) u] = 1.0f + (float) u * 0.001f;
            }
            K::Run r;
            r.base = base;
            r.bases = bases.data();
            r.ratios = ratios.data();
            r.ratio = 1.25f;
            r.modulation = Modulation::values;
            r.modulationValues = modulation.data();
            r.detune = 1.002f;
            r.inverseRate = 1.0f / 48000.0f;
            std::vector<float> apart ((size_t) n);
            const float lastApart = K::increments (r, n, apart.data());
            const float lastInPlace = K::increments (r, n, bases.data());
            EXPECT_TRUE (sameFloat (lastApart, lastInPlace)) << "base " << (int) base << " n " << n;
            for (int u = 0; u < n; ++u)
                ASSERT_EQ (bitsOf (bases[(size_t) u]), bitsOf (apart[(size_t) u])) << "base " << (int) base << " n " << n << " sample " << u;
        }
}

// The ratios of a cents run are the table look-ups one update makes, bit for bit, with tunings
// the fast floor cannot take (beyond 2^23 octaves, NaN, infinities) placed at every lane of a group
// of eight, octave boundaries from both sides, tunings past both ends of the tables and stretches
// that stay in one octave.
TEST (PitchIncrementKernels, TuningRatiosAreTheTableLookUpsOfEveryTuning)
{
    constexpr float kCentsToOctaves = 0.000833333354f;
    // Tables whose every entry differs, so a wrong index changes the result.
    std::vector<float> ints (22), fracs (1000);
    for (int i = 0; i < 22; ++i)
        ints[(size_t) i] = std::exp2 ((float) (i - 11));
    for (int k = 0; k < 1000; ++k)
        fracs[(size_t) k] = std::exp2 ((float) k / 1000.0f);

    std::vector<float> cents = { 0.0f, -0.0f, kDenormal, -kDenormal, 1200.0f, std::nextafter (1200.0f, 0.0f), -1200.0f,
                                 std::nextafter (-1200.0f, 0.0f), 1.2f, -1.2f, 0.6f, 13000.0f, -14500.0f, 1.0e5f, -1.0e5f };
    // A vibrato within one octave, above and below the note (whole octaves 0 and -1), then tunings
    // that jump between octaves.
    for (int u = 0; u < 24; ++u)
        cents.push_back (300.0f + 25.0f * std::sin (0.3f * (float) u));
    for (int u = 0; u < 24; ++u)
        cents.push_back (-700.0f + 40.0f * std::cos (0.2f * (float) u));
    std::mt19937 random (23);
    std::uniform_real_distribution<float> plain (-2400.0f, 2400.0f);
    while (cents.size() < 100)
        cents.push_back (plain (random));
    const float unreachable[] = { 3.0e9f, -3.0e9f, kNaN, kInf, -kInf, kHuge };
    for (float octave : { 0.0f, 1.0f, -2.0f })
        for (int at = -1; at < 8; ++at)
            for (int n = 1; n <= (int) cents.size(); n += (n < 17 ? 1 : 11))
            {
                std::vector<float> run (cents.begin(), cents.begin() + n);
                if (at >= 0 && at < n)
                    run[(size_t) at] = unreachable[(size_t) (at + n) % std::size (unreachable)];
                std::vector<float> got ((size_t) n + 1, -7.0f);
                K::tuningRatios (run.data(), n, kCentsToOctaves, octave, ints.data(), fracs.data(), got.data());
                for (int u = 0; u < n; ++u)
                {
                    const float expected = K::tableRatio (run[(size_t) u] * kCentsToOctaves + octave, ints.data(), fracs.data());
                    ASSERT_EQ (bitsOf (got[(size_t) u]), bitsOf (expected))
                        << "octave " << octave << ", n " << n << ", cents " << run[(size_t) u] << " at " << u;
                }
                ASSERT_EQ (got[(size_t) n], -7.0f) << "wrote past the run, n " << n;
            }
}

// The look-up itself at the places it can go wrong: the whole octave found as floor finds it for
// negative tunings and exact boundaries, the tables' ends held, and NaN kept inside the tables.
TEST (PitchIncrementKernels, TableRatioFindsTheEntriesFloorFinds)
{
    std::vector<float> ints (22), fracs (1000);
    for (int i = 0; i < 22; ++i)
        ints[(size_t) i] = (float) (i + 1);
    for (int k = 0; k < 1000; ++k)
        fracs[(size_t) k] = 1.0f + (float) k / 1024.0f;
    struct Case
    {
        float octaves;
        int whole, thousandth;
    };
    const Case cases[] = {
        { 0.0f, 0, 0 },     { 1.0f, 1, 0 },     { -1.0f, -1, 0 },     { -0.5f, -1, 500 },  { 2.25f, 2, 250 },
        { -10.75f, -11, 250 }, { 10.9995f, 10, 999 }, { 40.0f, 10, 0 }, { -40.0f, -11, 0 },
        { -std::nextafter (0.0f, 1.0f), -1, 999 },
        // Beyond the int range: the tables' top and bottom, not whatever the conversion gives.
        { 1.0e30f, 10, 0 },  { kInf, 10, 0 },     { -1.0e30f, -11, 0 }, { -kInf, -11, 0 },  { kNaN, -11, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (K::tableRatio (c.octaves, ints.data(), fracs.data()), ints[(size_t) (c.whole + 11)] * fracs[(size_t) c.thousandth])
            << c.octaves;
    EXPECT_TRUE (std::isfinite (K::tableRatio (kNaN, ints.data(), fracs.data())));
    EXPECT_TRUE (std::isfinite (K::tableRatio (kInf, ints.data(), fracs.data())));
}
