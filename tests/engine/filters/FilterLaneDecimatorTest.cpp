#include "engine/dsp/CDecimator.h"
#include "engine/filters/FilterLaneDecimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Four voices decimated together, in blocks whose state is carried by the voices, give bit for bit
// what one CDecimator per voice gives; a NaN in one voice (lane 2) is caught in that voice only:
// it stays finite and the other three are not touched.
TEST (FilterLaneDecimatorTest, MatchesOneHalfBandDecimatorPerVoice)
{
    constexpr int kBlock = 64, kBlocks = 12;
    CDecimator reference[4];
    FilterLaneDecimator::VoiceState states[4];
    for (int b = 0; b < kBlocks; ++b)
    {
        std::vector<QUOXSimd> inL (kBlock), inR (kBlock);
        std::vector<float> refIn[4][2];
        for (int lane = 0; lane < 4; ++lane)
            for (int ch = 0; ch < 2; ++ch)
                refIn[lane][ch].resize (kBlock);
        for (int i = 0; i < kBlock; ++i)
            for (int lane = 0; lane < 4; ++lane)
            {
                const int n = b * kBlock + i;
                float l = std::sin (0.07f * (float) (n * (lane + 1))) + (n == 5 ? 1.0f : 0.0f);
                const float r = 0.5f * std::cos (0.13f * (float) (n + lane));
                if (lane == 2 && n == 300)
                    l = NAN;
                inL[(size_t) i].laneRef (lane) = l;
                inR[(size_t) i].laneRef (lane) = r;
                refIn[lane][0][(size_t) i] = l;
                refIn[lane][1][(size_t) i] = r;
            }
        float outL[4][kBlock / 2], outR[4][kBlock / 2];
        FilterLaneDecimator::VoiceState* s[4] = { &states[0], &states[1], &states[2], &states[3] };
        float* oL[4] = { outL[0], outL[1], outL[2], outL[3] };
        float* oR[4] = { outR[0], outR[1], outR[2], outR[3] };
        FilterLaneDecimator::process (s, inL.data(), inR.data(), kBlock, oL, oR);
        for (int lane = 0; lane < 4; ++lane)
        {
            float rL[kBlock / 2], rR[kBlock / 2];
            reference[lane].processTwoChannels (refIn[lane][0].data(), refIn[lane][1].data(), kBlock, rL, rR);
            for (int m = 0; m < kBlock / 2; ++m)
            {
                ASSERT_TRUE (std::isfinite (outL[lane][m]) && std::isfinite (outR[lane][m]));
                if (lane == 2 && b * kBlock >= 256)
                    continue;
                ASSERT_EQ (outL[lane][m], rL[m]) << "block " << b << " lane " << lane << " output " << m;
                ASSERT_EQ (outR[lane][m], rR[m]);
            }
        }
    }
}
