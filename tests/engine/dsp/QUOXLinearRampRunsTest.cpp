#include "engine/dsp/QUOXLinearRampRuns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
uint32_t bitsOf (float x)
{
    uint32_t b;
    std::memcpy (&b, &x, sizeof (b));
    return b;
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Runs of targets where a shortcut can go wrong: held, moving at every sample, repeating, zeros of
// both signs (a -0 after a +0 is not taken), NaN (never equal to itself), denormals, one sample.
std::vector<std::vector<float>> targetRuns()
{
    std::vector<float> moving, repeating;
    for (int u = 0; u < 37; ++u)
    {
        moving.push_back (0.05f * std::sin (0.2f * (float) u) + 0.07f);
        repeating.push_back ((float) (u / 3) * 1.5f - 20.0f);
    }
    std::vector<float> withZeros = moving, withNegativeZero = moving, withNaN = moving, endingOnRepeat = moving;
    withZeros[5] = withZeros[6] = 0.0f;
    withNegativeZero[9] = 0.0f;
    withNegativeZero[10] = -0.0f;
    withNaN[12] = withNaN[13] = kNaN;
    endingOnRepeat.back() = endingOnRepeat[endingOnRepeat.size() - 2];
    return { moving,
             repeating,
             withZeros,
             withNegativeZero,
             withNaN,
             endingOnRepeat,
             std::vector<float> (20, 0.25f),
             std::vector<float> (9, -0.0f),
             { 3.0f },
             // The ramp's own target first, then one change: the step starts from where it stands.
             { 0.07f, 0.07f, 0.5f },
             { std::numeric_limits<float>::denorm_min(), 1.0f, -std::numeric_limits<float>::denorm_min() } };
}

// A ramp at rest on a value, at rest on a zero of either sign, moving towards its target in its
// last step, or (written directly) standing apart from its target with no steps left.
std::vector<QUOXLinearRamp> startingRamps()
{
    std::vector<QUOXLinearRamp> ramps;
    for (int length : { 0, 1, 2, 3 })
    {
        auto make = [&] (float current, float target, int stepsLeft, float step) {
            QUOXLinearRamp r;
            r.length = length;
            r.current = current;
            r.target = target;
            r.stepsLeft = stepsLeft;
            r.step = step;
            ramps.push_back (r);
        };
        make (0.07f, 0.07f, 0, 0.5f);
        make (0.0f, 0.0f, 0, 0.0f);
        make (-0.0f, -0.0f, 0, 0.0f);
        make (0.02f, 0.07f, 1, 0.05f);
        make (0.03f, 0.07f, 0, 0.0f);
        if (length > 1)
            make (0.01f, 0.07f, 2, 0.03f);
    }
    return ramps;
}

void expectSameRamp (const QUOXLinearRamp& got, const QUOXLinearRamp& expected, const char* what)
{
    EXPECT_EQ (bitsOf (got.current), bitsOf (expected.current)) << what;
    EXPECT_EQ (bitsOf (got.target), bitsOf (expected.target)) << what;
    EXPECT_EQ (bitsOf (got.step), bitsOf (expected.step)) << what;
    EXPECT_EQ (got.stepsLeft, expected.stepsLeft) << what;
    EXPECT_EQ (got.length, expected.length) << what;
}
} // namespace

// The values and the ramp left behind are those of the calls, bit for bit, for every ramp and run.
TEST (LinearRampRuns, NextOfTargetsIsWhatTheCallsGive)
{
    for (const auto& start : startingRamps())
        for (const auto& run : targetRuns())
        {
            const int n = (int) run.size();
            QUOXLinearRamp calls = start, ran = start;
            std::vector<float> expected ((size_t) n), out ((size_t) n, 99.0f);
            for (int u = 0; u < n; ++u)
            {
                calls.setTarget (run[(size_t) u]);
                expected[(size_t) u] = calls.next();
            }
            const float* got = QUOXLinearRampRuns::nextOfTargets (ran, run.data(), n, out.data());
            ASSERT_TRUE (got == run.data() || got == out.data());
            for (int u = 0; u < n; ++u)
                ASSERT_EQ (bitsOf (got[u]), bitsOf (expected[(size_t) u]))
                    << "length " << start.length << ", steps left " << start.stepsLeft << ", n " << n << ", sample " << u;
            expectSameRamp (ran, calls, "after the run");
        }
}

// The values may be written over the targets themselves.
TEST (LinearRampRuns, NextOfTargetsInPlaceIsTheSame)
{
    for (const auto& start : startingRamps())
        for (const auto& run : targetRuns())
        {
            const int n = (int) run.size();
            QUOXLinearRamp apart = start, inPlace = start;
            std::vector<float> out ((size_t) n), values = run;
            const float* a = QUOXLinearRampRuns::nextOfTargets (apart, run.data(), n, out.data());
            const float* b = QUOXLinearRampRuns::nextOfTargets (inPlace, values.data(), n, values.data());
            for (int u = 0; u < n; ++u)
                ASSERT_EQ (bitsOf (a[u]), bitsOf (b[u])) << "n " << n << ", sample " << u;
            expectSameRamp (inPlace, apart, "in place");
        }
}

TEST (LinearRampRuns, CurrentAfterStepOfTargetsIsWhatTheCallsGive)
{
    for (const auto& start : startingRamps())
        for (const auto& run : targetRuns())
            for (float scale : { 0.01f, 1.0f })
            {
                const int n = (int) run.size();
                QUOXLinearRamp calls = start, ran = start;
                std::vector<float> expected ((size_t) n), out ((size_t) n, 99.0f);
                for (int u = 0; u < n; ++u)
                {
                    calls.skip (1);
                    calls.setTarget (run[(size_t) u] * scale);
                    expected[(size_t) u] = calls.current;
                }
                QUOXLinearRampRuns::currentAfterStepOfTargets (ran, run.data(), scale, n, out.data());
                for (int u = 0; u < n; ++u)
                    ASSERT_EQ (bitsOf (out[(size_t) u]), bitsOf (expected[(size_t) u]))
                        << "length " << start.length << ", steps left " << start.stepsLeft << ", n " << n << ", sample " << u;
                expectSameRamp (ran, calls, "after the run");
            }
}
