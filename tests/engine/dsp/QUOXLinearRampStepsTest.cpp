#include "engine/dsp/QUOXLinearRampSteps.h"
#include "DspTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace
{
uint32_t bitsOf (float x)
{
    return dsptest::bitCast<uint32_t> (x);
}

float fromBits (uint32_t b)
{
    return dsptest::bitCast<float> (b);
}

// Odd lengths, even ones that are no powers of two, the morph's lengths at 44.1 to 192 kHz, the
// longest fused length's neighbours and powers of two (which never take the fused form), with
// the ramps of one and two steps.
const int lengths[] = { 1, 2, 3, 5, 6, 7, 12, 440, 441, 479, 480, 881, 959, 1919, 65535, 65536, 65537, 4, 1024 };
} // namespace

// The fused quotient is the division's float for every length and difference: random
// differences over the exponents a ramp meets (and far beyond), the floats next to whole
// multiples of the length (the closest to a rounding midpoint), the smallest differences that
// take the fused form and their neighbours below it, zeros of both signs and the non-finite.
TEST (QUOXLinearRampSteps, FusedQuotientIsTheDivisionsFloat)
{
    std::mt19937 random (7);
    std::uniform_int_distribution<uint32_t> mantissa (0, (1u << 23) - 1);
    std::uniform_int_distribution<int> exponent (127 - 100, 127 + 100);
    for (const int length : lengths)
    {
        std::vector<float> ds = { 0.0f, -0.0f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(),
                                  std::numeric_limits<float>::min(), 0x1p-80f, -0x1p-80f, std::nextafter (0x1p-80f, 0.0f),
                                  0x1p100f, std::nextafter (0x1p100f, 1.0e38f) };
        for (int k = 0; k < 200000; ++k)
        {
            const float d = fromBits (((uint32_t) exponent (random) << 23) | mantissa (random));
            ds.push_back (k % 2 == 0 ? d : -d);
        }
        for (int k = 1; k < 20000; ++k)
        {
            const float multiple = (float) length * (float) k * 0x1p-20f;
            ds.push_back (std::nextafter (multiple, 0.0f));
            ds.push_back (std::nextafter (multiple, 1.0e30f));
        }
        for (const float d : ds)
            ASSERT_EQ (bitsOf (QUOXLinearRampSteps::fusedQuotient (d, length)), bitsOf (d / (float) length))
                << "length " << length << ", d " << d;
        const float nan = QUOXLinearRampSteps::fusedQuotient (std::numeric_limits<float>::quiet_NaN(), length);
        EXPECT_TRUE (std::isnan (nan));
    }
}

// The steps through a run give what the ramp's own calls give, value by value and in the state
// they leave, in both forms: runs that move every sample, hold a target, turn (the ramp meets its
// target, the smallest differences), hold zeros of both signs and start at rest or moving.
TEST (QUOXLinearRampSteps, StepsAreTheRampsOwnCalls)
{
    constexpr int n = 512;
    std::vector<std::vector<float>> runs;
    std::vector<float> run ((size_t) n);
    for (int u = 0; u < n; ++u)
        run[(size_t) u] = 50.0f + 40.0f * std::sin (0.02f * (float) u);
    runs.push_back (run);
    for (int u = 0; u < n; ++u)
        run[(size_t) u] = u % 7 < 3 ? 20.0f : 20.0f + 1.0e-22f * (float) (u % 7);
    runs.push_back (run);
    for (int u = 0; u < n; ++u)
        run[(size_t) u] = u % 5 == 0 ? 0.0f : (u % 5 == 1 ? -0.0f : 1.0e-3f * (float) (u % 3));
    runs.push_back (run);
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int u = 0; u < n; ++u)
        run[(size_t) u] = noise (random) * (u < n / 2 ? 1.0f : 1.0e-30f);
    runs.push_back (run);
    // Moving targets that stand at the first sample (the ramp's own target) and at the last; the
    // same with a target that stands inside the run and non-finite ones deep inside a stretch
    // (differences the fused quotient does not serve).
    for (int u = 0; u < n; ++u)
        run[(size_t) u] = 0.25f + 0.2f * std::sin (0.013f * (float) u);
    run[0] = 0.7f;
    run[(size_t) n - 1] = run[(size_t) n - 2];
    runs.push_back (run);
    for (const int at : { 100, 101 })
        run[(size_t) at] = 0.3f;
    run[200] = std::numeric_limits<float>::infinity();
    run[300] = std::numeric_limits<float>::quiet_NaN();
    run[301] = std::numeric_limits<float>::quiet_NaN();
    runs.push_back (run);

    // Runs of a few samples divide; from 32 on they take the fused form where it runs.
    for (const int count : { 1, 17, 31, 32, 33, 64, 100, n })
        for (const int length : lengths)
            for (const auto& targets : runs)
                for (const float scale : { 1.0f, 0.01f })
                    for (const bool moving : { false, true })
                        for (const bool nextForm : { true, false })
                        {
                            QUOXLinearRamp start;
                            start.length = length;
                            start.jump (0.3f);
                            if (moving)
                                start.setTarget (0.7f);
                            QUOXLinearRamp calls = start, stepped = start;
                            std::vector<float> expected ((size_t) count), values ((size_t) count);
                            for (int u = 0; u < count; ++u)
                            {
                                const float target = nextForm && scale == 1.0f ? targets[(size_t) u] : targets[(size_t) u] * scale;
                                if (nextForm)
                                {
                                    calls.setTarget (target);
                                    expected[(size_t) u] = calls.next();
                                }
                                else
                                {
                                    calls.skip (1);
                                    calls.setTarget (target);
                                    expected[(size_t) u] = calls.current;
                                }
                            }
                            if (nextForm)
                                QUOXLinearRampSteps::nextOfTargets (stepped, targets.data(), scale, count, values.data());
                            else
                                QUOXLinearRampSteps::currentAfterStepOfTargets (stepped, targets.data(), scale, count, values.data());
                            for (int u = 0; u < count; ++u)
                                ASSERT_EQ (bitsOf (values[(size_t) u]), bitsOf (expected[(size_t) u]))
                                    << "count " << count << ", length " << length << ", sample " << u << (nextForm ? ", next" : ", after step");
                            EXPECT_EQ (bitsOf (stepped.current), bitsOf (calls.current));
                            EXPECT_EQ (bitsOf (stepped.target), bitsOf (calls.target));
                            EXPECT_EQ (bitsOf (stepped.step), bitsOf (calls.step));
                            EXPECT_EQ (stepped.stepsLeft, calls.stepsLeft);
                        }
}

// A long stretch of slowly moving targets (a position under a slow LFO, scaled from percent) at
// the morph's lengths, entered at rest and moving: the values and the state are the ramp's own
// calls'. The run is one where a step guessed from the target's and the value's shares apart
// (target x 1/L - value x 1/L) would leave another value now and then; the fixture checks that
// such samples are among it, so that each is seen to be set right.
TEST (QUOXLinearRampSteps, LongMovingStretchesGiveTheRampsOwnValues)
{
    constexpr int n = 4096;
    std::vector<float> targets ((size_t) n);
    int misses = 0;
    for (const int length : { 440, 441, 480, 881, 959, 1919 })
        for (const double phase : { 0.0, 1.3, 3.0 })
            for (const bool moving : { false, true })
            {
                for (int u = 0; u < n; ++u)
                    targets[(size_t) u] = (float) (50.0 + 40.0 * std::sin (phase + 6.283185307179586 * 0.5 * (double) u / 48000.0));
                QUOXLinearRamp start;
                start.length = length;
                start.jump (0.45f);
                if (moving)
                    start.setTarget (0.46f);
                QUOXLinearRamp calls = start, stepped = start;
                std::vector<float> expected ((size_t) n), values ((size_t) n);
                for (int u = 0; u < n; ++u)
                {
                    calls.skip (1);
                    calls.setTarget (targets[(size_t) u] * 0.01f);
                    expected[(size_t) u] = calls.current;
                }
                const float high = (float) (1.0 / (double) length);
                for (int u = 0; u + 1 < n; ++u)
                {
                    const float c = expected[(size_t) u];
                    const float guess = std::fmaf (-c, high, (targets[(size_t) u] * 0.01f) * high);
                    misses += bitsOf (c + guess) != bitsOf (expected[(size_t) u + 1]) ? 1 : 0;
                }
                QUOXLinearRampSteps::currentAfterStepOfTargets (stepped, targets.data(), 0.01f, n, values.data());
                for (int u = 0; u < n; ++u)
                    ASSERT_EQ (bitsOf (values[(size_t) u]), bitsOf (expected[(size_t) u]))
                        << "length " << length << ", phase " << phase << ", moving " << moving << ", sample " << u;
                EXPECT_EQ (bitsOf (stepped.current), bitsOf (calls.current));
                EXPECT_EQ (bitsOf (stepped.target), bitsOf (calls.target));
                EXPECT_EQ (bitsOf (stepped.step), bitsOf (calls.step));
                EXPECT_EQ (stepped.stepsLeft, calls.stepsLeft);
            }
    EXPECT_GT (misses, 0);
}
