#include "engine/effects/PlateReverbCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

// The plate's state-variable low-pass takes its four passes in one folded step. It must follow the
// passes as written (low += f band; high = x - low - d band; band += f high, four times) within
// float rounding, over the whole range of corners and for a long run, since it sits in the tank's
// feedback loop.
TEST (PlateReverbCore, FoldedFilterFollowsTheFourPassesWithinRounding)
{
    for (const float rate : { 44100.0f, 48000.0f, 96000.0f, 22050.0f })
        for (const float corner : { 100.0f, 1000.0f, 9300.0f, 18000.0f })
        {
            PlateReverbCore::StateVariable folded;
            folded.oversampledRate = 4.0f * rate;
            folded.setCutoff (corner);

            const float f = folded.frequency;
            float low = 0.0f, band = 0.0f;
            std::mt19937 noise (7);
            std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
            double worst = 0.0;
            for (int n = 0; n < 20000; ++n)
            {
                const float x = sample (noise);
                for (int p = 0; p < 4; ++p)
                {
                    low = low + f * band;
                    const float high = x - low - 1.0f * band;
                    band = band + f * high;
                }
                const float y = folded.process (x);
                worst = std::max (worst, (double) std::abs (y - low));
            }
            // Noise at full scale: a few float steps of 1.0 (6e-8 each) times the filter's gain,
            // which stays near 1; 1e-5 leaves room for rounding carried through the recursion and
            // is still 100 dB below the signal.
            EXPECT_LT (worst, 1.0e-5) << "rate " << rate << ", corner " << corner;
        }
}
