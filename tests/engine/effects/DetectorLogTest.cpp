#include "engine/dsp/QUOXSimd.h"

#include <gtest/gtest.h>

#include <cmath>

// The level detectors take ln x four samples at a time. Over the levels they see (1e-6 .. 1e4, and
// the whole positive normal range for safety) it must stay within a few float steps of the
// library's logf: 2e-7 relative, or 1e-7 absolute near ln 1 = 0, where the relative figure means
// nothing. In dB that is far below a thousandth of a dB.
TEST (DetectorLog, FourLaneLogFollowsTheLibraryWithinAFewFloatSteps)
{
    double worst = 0.0;
    float worstAt = 0.0f;
    for (float x = 1.1754944e-38f; x < 3.0e38f; x *= 1.0007f)
    {
        alignas (16) float out[4];
        const float in[4] = { x, std::nextafter (x, 0.0f), x * 1.3f, x * 0.77f };
        QUOXSimd::log (QUOXSimd (in[0], in[1], in[2], in[3])).store (out);
        for (int k = 0; k < 4; ++k)
        {
            if (! (in[k] > 1.1754944e-38f && in[k] < 3.4e38f))
                continue;
            const double exact = std::log ((double) in[k]);
            const double error = std::abs (out[k] - exact) / std::max (std::abs (exact), 0.5);
            if (error > worst)
            {
                worst = error;
                worstAt = in[k];
            }
        }
    }
    EXPECT_LT (worst, 2.0e-7) << "at " << worstAt;
}
