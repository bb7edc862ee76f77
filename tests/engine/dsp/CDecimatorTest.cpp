#include "engine/dsp/CDecimator.h"

#include "DspTestSignals.h"

#include <gtest/gtest.h>

#include <ostream>

#include <limits>

namespace
{
// Scalar reference of the same half-band: two chains of six all-passes in z^-2 run at the high
// rate, output m = 0.5 (branch B at 2m + branch A at 2m + 1).
class ScalarHalfBand
{
public:
    std::vector<float> process (const std::vector<float>& x)
    {
        std::vector<float> out (x.size() / 2);
        for (size_t m = 0; m < out.size(); ++m)
        {
            const double evenB = run (b, x[2 * m]);
            run (a, x[2 * m]);
            run (b, x[2 * m + 1]);
            const double oddA = run (a, x[2 * m + 1]);
            out[m] = (float) (0.5 * (evenB + oddA));
        }
        return out;
    }

private:
    struct Stage
    {
        double c, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    static double run (std::vector<Stage>& chain, double x)
    {
        for (auto& s : chain)
        {
            const double y = s.x2 + s.c * (x - s.y2);
            s.x2 = s.x1;
            s.x1 = x;
            s.y2 = s.y1;
            s.y1 = y;
            x = y;
        }
        return x;
    }
    std::vector<Stage> a { { 0.036681503 }, { 0.27463177 }, { 0.561099 }, { 0.76974183 }, { 0.8922608 }, { 0.96209455 } };
    std::vector<Stage> b { { 0.13654763 }, { 0.42313862 }, { 0.67754006 }, { 0.83988965 }, { 0.931542 }, { 0.9878164 } };
};

std::vector<float> decimate (CDecimator& d, const std::vector<float>& a, const std::vector<float>& b,
                             std::vector<float>* outB = nullptr, size_t chunk = 0)
{
    std::vector<float> outA (a.size() / 2), tmpB (a.size() / 2);
    if (chunk == 0)
        chunk = a.size();
    for (size_t start = 0; start < a.size(); start += chunk)
    {
        const size_t n = std::min (chunk, a.size() - start);
        d.processTwoChannels (a.data() + start, b.data() + start, (int) n, outA.data() + start / 2,
                              tmpB.data() + start / 2);
    }
    if (outB != nullptr)
        *outB = tmpB;
    return outA;
}

TEST (CDecimatorHalfBand, MatchesTheScalarReferenceOnBothChannels)
{
    dsptest::Noise noise;
    std::vector<float> a (4096), b (4096);
    for (size_t i = 0; i < a.size(); ++i)
    {
        a[i] = noise.next();
        b[i] = 0.3f * std::sin (0.01f * (float) i);
    }
    CDecimator d;
    std::vector<float> outB;
    const auto outA = decimate (d, a, b, &outB);
    ScalarHalfBand refA, refB;
    const auto expectedA = refA.process (a);
    const auto expectedB = refB.process (b);
    ASSERT_EQ (outA.size(), 2048u);
    for (size_t m = 0; m < outA.size(); ++m)
    {
        // Single against double precision through twelve all-pass stages.
        ASSERT_NEAR (outA[m], expectedA[m], 2e-6) << m;
        ASSERT_NEAR (outB[m], expectedB[m], 2e-6) << m;
    }
}

// The state carries over between calls: feeding the stream in blocks of any even length gives the
// same output as one call.
TEST (CDecimatorHalfBand, BlockSizeDoesNotChangeTheOutput)
{
    dsptest::Noise noise;
    std::vector<float> a (3000), b (3000);
    for (size_t i = 0; i < a.size(); ++i)
    {
        a[i] = noise.next();
        b[i] = noise.next();
    }
    CDecimator whole;
    std::vector<float> wholeB;
    const auto wholeA = decimate (whole, a, b, &wholeB);
    for (size_t chunk : { 2u, 6u, 64u, 1000u })
    {
        CDecimator pieces;
        std::vector<float> piecesB;
        const auto piecesA = decimate (pieces, a, b, &piecesB, chunk);
        EXPECT_EQ (piecesA, wholeA) << chunk;
        EXPECT_EQ (piecesB, wholeB) << chunk;
    }
}

TEST (CDecimatorHalfBand, NullOutputsWriteOverTheInputs)
{
    dsptest::Noise noise;
    std::vector<float> a (64), b (64);
    for (size_t i = 0; i < a.size(); ++i)
    {
        a[i] = noise.next();
        b[i] = noise.next();
    }
    CDecimator reference, inPlace;
    std::vector<float> expectedB;
    const auto expectedA = decimate (reference, a, b, &expectedB);
    auto ia = a, ib = b;
    inPlace.processTwoChannels (ia.data(), ib.data(), 64, nullptr, nullptr);
    for (size_t m = 0; m < 32; ++m)
    {
        EXPECT_EQ (ia[m], expectedA[m]);
        EXPECT_EQ (ib[m], expectedB[m]);
    }
    for (size_t k = 32; k < 64; ++k)
        EXPECT_EQ (ia[k], a[k]); // the second half is not touched
}

TEST (CDecimatorHalfBand, WritesHalfAsManySamplesAndIgnoresAnOddLastOne)
{
    CDecimator d;
    std::vector<float> a (11, 0.5f), b (11, 0.5f), outA (8, -7.0f), outB (8, -7.0f);
    d.processTwoChannels (a.data(), b.data(), 11, outA.data(), outB.data());
    for (size_t m = 5; m < 8; ++m)
    {
        EXPECT_EQ (outA[m], -7.0f);
        EXPECT_EQ (outB[m], -7.0f);
    }
    d.processTwoChannels (a.data(), b.data(), 0, outA.data(), outB.data());
    d.processTwoChannels (nullptr, b.data(), 4, outA.data(), outB.data());
    EXPECT_EQ (outA[5], -7.0f);
}

TEST (CDecimatorHalfBand, DCSettlesAtUnity)
{
    CDecimator d;
    const std::vector<float> one (8192, 1.0f);
    const auto out = decimate (d, one, one);
    EXPECT_NEAR (out.back(), 1.0f, 1e-5f);
}

struct ToneCase
{
    double cyclesPerSample; // at the high rate
    bool passes;
};

std::ostream& operator<< (std::ostream& os, const ToneCase& c) { return os << c.cyclesPerSample << " cycles per sample"; }

class HalfBandTone : public ::testing::TestWithParam<ToneCase>
{
};

// The 12-coefficient design is flat (well below 0.001 dB) up to 0.245 of the high rate and at least
// 103 dB down from 0.255; measured through the float kernel, whose rounding floor lies near
// -130 dB, with 100 dB as the stop-band bound.
TEST_P (HalfBandTone, PassesOrRejects)
{
    const auto c = GetParam();
    const size_t settle = 8192, measure = 16384;
    // Snapped to a whole number of cycles in the window, so the RMS reading carries no leakage.
    const double f = std::round (c.cyclesPerSample * 2.0 * measure) / (2.0 * measure);
    const auto x = dsptest::sine (2 * (settle + measure), f);
    CDecimator d;
    std::vector<float> outB;
    const auto out = decimate (d, x, x, &outB);
    const double gain = dsptest::rms (out, settle, measure) / dsptest::rms (x, 2 * settle, 2 * measure);
    if (c.passes)
        EXPECT_NEAR (dsptest::toDB (gain), 0.0, 0.001) << c.cyclesPerSample;
    else
        EXPECT_LT (dsptest::toDB (gain), -100.0) << c.cyclesPerSample;
    EXPECT_EQ (out, outB);
}

INSTANTIATE_TEST_SUITE_P (Frequencies, HalfBandTone,
                          ::testing::Values (ToneCase { 0.01, true }, ToneCase { 0.1, true }, ToneCase { 0.2, true },
                                             ToneCase { 0.24, true }, ToneCase { 0.26, false },
                                             ToneCase { 0.3, false }, ToneCase { 0.4, false },
                                             ToneCase { 0.47, false }));

TEST (CDecimatorHalfBand, NonFiniteInputIsCaughtAndTheFilterRecovers)
{
    CDecimator d;
    auto x = dsptest::sine (4096, 0.05);
    x[1001] = std::numeric_limits<float>::quiet_NaN();
    x[2001] = std::numeric_limits<float>::infinity();
    const auto out = decimate (d, x, x);
    EXPECT_TRUE (dsptest::allFinite (out));
    // After the last bad sample the filter runs on from silence, as a fresh one would.
    CDecimator fresh;
    const std::vector<float> tail (x.begin() + 2002, x.end());
    const auto expected = decimate (fresh, tail, tail);
    for (size_t m = 0; m < expected.size(); ++m)
        ASSERT_NEAR (out[1001 + m], expected[m], 1e-6f) << m;
}
} // namespace
