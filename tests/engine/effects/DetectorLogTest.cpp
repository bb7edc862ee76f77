#include "engine/dsp/QUOXSimd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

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

#include "engine/effects/DetectorWideMath.h"

#include <vector>

// The eight-lane ln and e^x (where the processor has them) are the four-lane ones step for step:
// the same bits on every lane, so an effect sounds the same whichever path runs. Swept over the
// whole float range, signs, zero, infinity and NaN included for e^x.
TEST (DetectorLog, EightLaneFormsGiveTheFourLaneBits)
{
    if (! DetectorWideMath::available())
        GTEST_SKIP() << "no eight-lane path on this processor";
    std::vector<float> logInputs, expInputs;
    for (float x = 1.1754944e-38f; x < 3.0e38f; x *= 1.0011f)
        logInputs.push_back (x);
    for (float x = -100.0f; x < 100.0f; x += 0.0137f)
        expInputs.push_back (x);
    for (float special : { 0.0f, -0.0f, 1.0e30f, -1.0e30f, std::numeric_limits<float>::infinity(), std::nanf ("") })
        expInputs.push_back (special);
    for (auto* inputs : { &logInputs, &expInputs })
        while (inputs->size() % 8 != 0)
            inputs->push_back (1.0f);

    auto compare = [] (const std::vector<float>& in, bool isLog) {
        std::vector<float> wide = in;
        const int done = isLog ? DetectorWideMath::logInPlace (wide.data(), (int) wide.size())
                               : DetectorWideMath::expInPlace (wide.data(), (int) wide.size());
        ASSERT_EQ (done, (int) in.size());
        for (size_t k = 0; k < in.size(); k += 4)
        {
            const QUOXSimd x = QUOXSimd::loadUnaligned (in.data() + k);
            alignas (16) float narrow[4];
            (isLog ? QUOXSimd::log (x) : QUOXSimd::exp (x)).store (narrow);
            for (size_t j = 0; j < 4; ++j)
                ASSERT_TRUE (std::memcmp (&narrow[j], &wide[k + j], sizeof (float)) == 0)
                    << (isLog ? "ln " : "exp ") << in[k + j] << ": " << narrow[j] << " against " << wide[k + j];
        }
    };
    compare (logInputs, true);
    compare (expInputs, false);
}
