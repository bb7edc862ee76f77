/*
 * Checks a block-wise stereo low and high cut, runStereoCutsAhead, against runBiQuad called one
 * sample at a time. Both sides start from copies of the same four filters and get the same input
 * in three consecutive runs, without a reset between them. After each run the outputs are compared
 * first, then the filters' stored samples, because the next run starts from those.
 */
#include "engine/effects/StereoCutFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
struct Cuts
{
    CQUOXBiQuad lowL, lowR, highL, highR;
};

// Only the high cut can differ between the channels. With 9000 Hz on the left, a right value of
// 9000 gives both sides equal coefficients, while 7000 gives them different ones.
Cuts makeCuts (double lowHz, double highHzLeft, double highHzRight)
{
    Cuts c;
    c.lowL.calculateCoefficients (CQUOXBiQuad::kHighPass, lowHz, 48000.0, 0.707, 0.0);
    c.lowR.calculateCoefficients (CQUOXBiQuad::kHighPass, lowHz, 48000.0, 0.707, 0.0);
    c.highL.calculateCoefficients (CQUOXBiQuad::kLowPass, highHzLeft, 48000.0, 0.707, 0.0);
    c.highR.calculateCoefficients (CQUOXBiQuad::kLowPass, highHzRight, 48000.0, 0.707, 0.0);
    return c;
}

template <typename T>
bool sameBits (T a, T b)
{
    // Comparing bytes rather than using == lets a NaN match a NaN of the same bits, and tells 0.0
    // from -0.0.
    return std::memcmp (&a, &b, sizeof a) == 0;
}

bool sameHistory (const CQUOXBiQuad& a, const CQUOXBiQuad& b)
{
    return sameBits (a.m_f_Xz_1, b.m_f_Xz_1) && sameBits (a.m_f_Xz_2, b.m_f_Xz_2) && sameBits (a.m_f_Yz_1, b.m_f_Yz_1)
           && sameBits (a.m_f_Yz_2, b.m_f_Yz_2);
}
} // namespace

// Run ahead over a block, the cuts give every sample, and leave every history, with the bits of
// runBiQuad sample by sample, low cut rounded to single precision before the high cut: at every
// run length (the one- and two-sample runs of small host blocks included), with the channels'
// sections sharing their coefficients or not, for tiny, limited and non-finite samples, run in
// place or not, and over runs that follow one another.
TEST (StereoCutFilters, RunAheadGivesTheBitsOfTheSampleBySampleCutsAtEveryLength)
{
    struct Case
    {
        const char* what;
        double highRight;
        float special;
        bool inPlace;
    };
    const Case cases[] = {
        { "paired", 9000.0, 0.25f, false },
        { "paired, in place", 9000.0, -0.75f, true },
        { "apart", 7000.0, 0.5f, false },
        { "paired, tiny samples", 9000.0, 1.0e-12f, false },
        { "paired, beyond the limit", 9000.0, 40.0f, false },
        { "paired, a NaN", 9000.0, std::numeric_limits<float>::quiet_NaN(), false },
        { "apart, an infinity", 7000.0, std::numeric_limits<float>::infinity(), true },
    };
    for (const auto& c : cases)
        for (int n : { 1, 2, 3, 4, 5, 8, 9, 64 })
        {
            // The reference is copied before any sample runs, so both sets begin with identical
            // coefficients and histories.
            Cuts ahead = makeCuts (120.0, 9000.0, c.highRight), reference = ahead;
            // Run 0 is plain, run 1 carries the special sample, and run 2 is plain again but
            // starts from the histories that sample left behind.
            for (int run = 0; run < 3; ++run)
            {
                std::vector<float> inL ((size_t) n), inR ((size_t) n), outL ((size_t) n), outR ((size_t) n);
                for (int i = 0; i < n; ++i)
                {
                    // The phase carries on across runs: with n = 4, run 1 starts at step 4.
                    inL[(size_t) i] = std::sin (0.31f * (float) (i + run * n)) * 0.8f;
                    inR[(size_t) i] = std::cos (0.17f * (float) (i + run * n)) * 0.6f;
                }
                // The special value reaches the channels at different times where the length
                // allows: for n = 8 at left sample 4 and right sample 0, for n = 1 at sample 0 in
                // both.
                if (run == 1)
                    inL[(size_t) (n / 2)] = inR[0] = c.special;
                std::vector<float> wantL ((size_t) n), wantR ((size_t) n);
                for (int i = 0; i < n; ++i)
                {
                    wantL[(size_t) i] = (float) runBiQuad (reference.highL, (float) runBiQuad (reference.lowL, inL[(size_t) i]));
                    wantR[(size_t) i] = (float) runBiQuad (reference.highR, (float) runBiQuad (reference.lowR, inR[(size_t) i]));
                }
                if (c.inPlace)
                {
                    // The input is copied into the output buffers first, so that the same pointers
                    // can serve as source and destination.
                    outL = inL;
                    outR = inR;
                    runStereoCutsAhead (ahead.lowL, ahead.lowR, ahead.highL, ahead.highR, outL.data(), outR.data(), outL.data(),
                                        outR.data(), n);
                }
                else
                    runStereoCutsAhead (ahead.lowL, ahead.lowR, ahead.highL, ahead.highR, inL.data(), inR.data(), outL.data(),
                                        outR.data(), n);
                for (int i = 0; i < n; ++i)
                {
                    ASSERT_TRUE (sameBits (outL[(size_t) i], wantL[(size_t) i]) && sameBits (outR[(size_t) i], wantR[(size_t) i]))
                        << c.what << ", length " << n << ", run " << run << ", sample " << i << ": " << outL[(size_t) i] << ", "
                        << outR[(size_t) i] << " against " << wantL[(size_t) i] << ", " << wantR[(size_t) i];
                }
                ASSERT_TRUE (sameHistory (ahead.lowL, reference.lowL) && sameHistory (ahead.lowR, reference.lowR)
                             && sameHistory (ahead.highL, reference.highL) && sameHistory (ahead.highR, reference.highR))
                    << c.what << ", length " << n << ", run " << run;
            }
        }
}
