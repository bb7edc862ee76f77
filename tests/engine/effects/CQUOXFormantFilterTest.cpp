#include "EffectSignalRig.h"

#include "engine/effects/FormantVowelCoefficients.h"

#include <algorithm>
#include <cmath>

using namespace effecttest;

namespace
{
// A vowel value as the matrix may deliver it (the host path snaps the parameter to whole vowels).
void setVowelOne (Rig& rig, float vowel)
{
    rig.processor->parameterState.getRawParameterValue ("m_fFormantVowelOne")->store (vowel);
}

// The vowel's wet response to a unit impulse with the filter fully on at dry/wet 100 and gain 100:
// the output is 0.2 x dry + 0.8 x wet.
std::vector<float> wetImpulseResponse (Rig& rig, CQUOXFormantFilter& filter, int rate, float vowel, size_t length)
{
    setVowelOne (rig, vowel);
    rig.set ("m_fFormantVowelMix", 0.0f);
    rig.set ("m_fFormantDryWet", 100.0f);
    Rig::prepare (filter, rate);
    rig.switchOnAndSettle (filter);
    auto out = Rig::run (filter, both (impulse (length))).left;
    out[0] -= 0.2f;
    for (auto& v : out)
        v /= 0.8f;
    return out;
}

// The table's own ten-pole recursion in double precision, the reference at its design rate.
std::vector<double> tableImpulseResponse (int vowel, size_t length)
{
    const double* c = FormantVowelCoefficients[vowel];
    std::vector<double> y (length, 0.0);
    for (size_t n = 0; n < length; ++n)
    {
        double v = n == 0 ? c[0] : 0.0;
        for (size_t k = 1; k <= 10 && k <= n; ++k)
            v += c[k] * y[n - k];
        y[n] = v;
    }
    return y;
}

struct Peak
{
    double hz, level;
};

// The largest response between lo and hi Hz: a 4 Hz scan, then 0.25 Hz around the best.
Peak findPeak (const std::vector<float>& h, int rate, double lo, double hi)
{
    Peak best { lo, 0.0 };
    for (double f = lo; f <= hi; f += 4.0)
        if (const double m = magnitude (h, 0, h.size(), f, rate); m > best.level)
            best = { f, m };
    const double centre = best.hz;
    for (double f = centre - 4.0; f <= centre + 4.0; f += 0.25)
        if (const double m = magnitude (h, 0, h.size(), f, rate); m > best.level)
            best = { f, m };
    return best;
}

struct Vowel
{
    const char* name;
    float value; // 0.5 reaches "A" without the 0.7 of an exact 0
    double formant1, formant2;
};
// The first two formants of each vowel (Hz).
const Vowel kVowels[] = { { "A", 0.5f, 800.0, 1150.0 },
                          { "E", 1.0f, 350.0, 2000.0 },
                          { "I", 2.0f, 270.0, 2140.0 },
                          { "O", 3.0f, 450.0, 800.0 },
                          { "U", 4.0f, 325.0, 700.0 } };
} // namespace

TEST (CQUOXFormantFilter, AtTheTablesRateTheVowelsAreTheTablesTenPoleFilters)
{
    Rig rig;
    auto& filter = rig.bus().formantFilter;
    const size_t length = 8192;
    for (int v = 0; v < 5; ++v)
    {
        const auto h = wetImpulseResponse (rig, filter, 44100, kVowels[v].value, length);
        const auto reference = tableImpulseResponse (v, length);
        double largest = 0.0, error = 0.0;
        for (size_t n = 0; n < length; ++n)
        {
            largest = std::max (largest, std::abs (reference[n]));
            error = std::max (error, std::abs ((double) h[n] - reference[n]));
        }
        // Single-precision output against a double reference: 1e-5 of the response's peak.
        EXPECT_LT (error, 1.0e-5 * largest) << kVowels[v].name;
    }
}

// The formants keep their frequencies (and the first formant its level) at every host rate.
TEST (CQUOXFormantFilter, FormantPeaksStayAtTheVowelFrequenciesAtEveryRate)
{
    Rig rig;
    auto& filter = rig.bus().formantFilter;
    for (const auto& vowel : kVowels)
    {
        Peak atTableRate[2] {};
        for (int rate : dsptest::hostRates())
        {
            const auto h = wetImpulseResponse (rig, filter, rate, vowel.value, (size_t) rate / 6);
            const double nominal[2] = { vowel.formant1, vowel.formant2 };
            for (int k = 0; k < 2; ++k)
            {
                const Peak peak = findPeak (h, rate, 0.9 * nominal[k], 1.1 * nominal[k]);
                // Within 3 % of the vowel's formant; the resonances are 50 to 200 Hz wide.
                EXPECT_NEAR (peak.hz / nominal[k], 1.0, 0.03) << vowel.name << " formant " << k + 1 << " at " << rate;
                if (rate == 44100)
                {
                    atTableRate[k] = peak;
                    continue;
                }
                EXPECT_NEAR (peak.hz / atTableRate[k].hz, 1.0, 0.003)
                        << vowel.name << " formant " << k + 1 << " moved at " << rate;
                if (k == 0)
                {
                    EXPECT_NEAR (dsptest::toDB (peak.level / atTableRate[0].level), 0.0, 0.5)
                        << vowel.name << " level at " << rate;
                }
            }
        }
    }
}

// The vowel mix is a crossfade of the two vowel filters: at 50 % the output is the mean of the
// outputs at 0 % and at 100 %.
TEST (CQUOXFormantFilter, VowelMixBlendsTheTwoVowels)
{
    Rig rig;
    auto& filter = rig.bus().formantFilter;
    rig.set ("m_fFormantVowelOne", 1.0f); // "E"
    rig.set ("m_fFormantVowelTwo", 3.0f); // "O"
    dsptest::Noise noise;
    std::vector<float> x (12000);
    for (auto& v : x)
        v = 0.2f * noise.next();

    std::vector<float> outputs[3];
    const float mixes[3] = { 0.0f, 50.0f, 100.0f };
    for (int m = 0; m < 3; ++m)
    {
        rig.set ("m_fFormantVowelMix", mixes[m]);
        Rig::prepare (filter, 48000);
        rig.switchOnAndSettle (filter);
        outputs[m] = Rig::run (filter, both (x)).left;
    }
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR (outputs[1][i], 0.5f * (outputs[0][i] + outputs[2][i]), 2.0e-6f) << i;

    // And the two ends are the two vowels: the "E" and "O" responses differ clearly.
    double difference = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
        difference += std::abs (outputs[0][i] - outputs[2][i]);
    EXPECT_GT (difference / (double) x.size(), 1.0e-3);
}

// An "A" set exactly sounds at 0.7 (0.5 truncates to the same row without it); at full fade and
// 100 % the output keeps 0.2 of the dry signal; gain 0 silences everything.
TEST (CQUOXFormantFilter, VowelScaleDryShareAndGain)
{
    Rig rig;
    auto& filter = rig.bus().formantFilter;
    const size_t length = 4096;
    const auto exact = wetImpulseResponse (rig, filter, 48000, 0.0f, length);
    const auto truncated = wetImpulseResponse (rig, filter, 48000, 0.5f, length);
    for (size_t n = 1; n < length; ++n)
        ASSERT_NEAR (exact[n], 0.7f * truncated[n], 1.0e-6f * (1.0f + std::abs (truncated[n]))) << n;

    rig.set ("m_fFormantDryWet", 0.0f);
    rig.set ("m_fFormantGain", 150.0f);
    Rig::prepare (filter, 48000);
    rig.switchOnAndSettle (filter);
    const auto x = dsptest::sine (2000, 0.01, 0.5);
    auto out = Rig::run (filter, both (x)).left;
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_FLOAT_EQ (out[i], 1.5f * x[i]);

    rig.set ("m_fFormantDryWet", 100.0f);
    rig.set ("m_fFormantGain", 0.0f);
    Rig::prepare (filter, 48000);
    rig.switchOnAndSettle (filter);
    out = Rig::run (filter, both (x)).left;
    EXPECT_EQ (*std::max_element (out.begin(), out.end()), 0.0f);
}

// A full-scale tone on the first "A" formant drives the filter past 10: the guard clears the
// filters, fades the wet part in again, and no runaway sample leaves the effect.
TEST (CQUOXFormantFilter, RunawayGuardResetsAndNeverSendsTheRunawaySample)
{
    Rig rig;
    auto& filter = rig.bus().formantFilter;
    setVowelOne (rig, 0.5f);
    rig.set ("m_fFormantGain", 200.0f);
    Rig::prepare (filter, 44100);
    rig.switchOnAndSettle (filter);
    const auto watch = runWatchingTheGuard (filter, both (dsptest::sine (44100, 793.0 / 44100.0, 1.0)));
    EXPECT_TRUE (watch.finite);
    EXPECT_LT (watch.loudest, 10.0f);
    EXPECT_GT (watch.loudest, 5.0f) << "the tone did drive the filter hard";
    EXPECT_TRUE (watch.restarted) << "the guard tripped and the fade-in restarted";
}

TEST (CQUOXFormantFilter, FiniteAtEveryRateWithExtremeSettings)
{
    std::vector<Settings> cases;
    for (float vowel : { 0.0f, 1.0f, 2.0f, 3.0f, 4.0f })
        cases.push_back ({ { "m_fFormantVowelOne", vowel }, { "m_fFormantVowelTwo", 4.0f - vowel },
                           { "m_fFormantVowelMix", 50.0f }, { "m_fFormantGain", 200.0f } });
    Rig rig;
    // The guard holds every output below 10.
    expectFiniteEverywhere (rig, rig.bus().formantFilter, cases, false, 10.0f);
}

TEST (CQUOXFormantFilter, NaNInTheInputIsNeverSentOutAndDoesNotStick)
{
    Rig rig;
    rig.set ("m_fFormantVowelOne", 2.0f);
    expectRecoversFromNaN (rig, rig.bus().formantFilter, 48000, false);
}
