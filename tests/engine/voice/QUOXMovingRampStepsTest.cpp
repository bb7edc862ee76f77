#include "engine/voice/QUOXMovingRampSteps.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
uint32_t bitsOf (float x)
{
    uint32_t b;
    std::memcpy (&b, &x, sizeof (b));
    return b;
}

// Runs of targets a modulation gives, and those that make the guesses miss: a slow sine well away
// from 0 (the guesses hold), one that crosses 0 (the differences stop being exact near it), one
// through the tiny and subnormal values (where a product rounds to 0 or flushes), random jumps
// over many magnitudes (the guesses miss at almost every sample, until the general steps take
// over), a slow sine with a few such jumps (some misses, then the guesses again), runs whose target
// stands now and then (a stretch ends and begins again) or every other sample, zeros of both signs,
// a NaN and an infinity amid moving targets, and a run too short for the guesses.
std::vector<float> targetsOf (int kind, int n)
{
    std::vector<float> t ((size_t) n);
    std::mt19937 random ((uint32_t) kind + 11u);
    std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent (-60, 60);
    for (int u = 0; u < n; ++u)
    {
        const float x = (float) u;
        float& v = t[(size_t) u];
        switch (kind)
        {
            case 0: v = 60.0f + 40.0f * std::sin (0.0007f * x); break;
            case 1: v = 40.0f * std::sin (0.03f * x - 2.0f); break;
            case 2: v = 1.0e-37f * std::sin (0.05f * x) + (u % 9 == 0 ? 1.0e-44f : 0.0f); break;
            case 3: v = unit (random) * std::ldexp (1.0f, exponent (random)); break;
            case 4: v = u % 97 == 50 ? 1.0e-6f * unit (random) : 0.8f + 0.3f * std::sin (0.001f * x); break;
            case 5: v = u % 40 == 39 ? t[(size_t) u - 1] : 0.5f + 0.4f * std::sin (0.002f * x); break;
            case 6: v = u % 2 == 1 ? t[(size_t) u - 1] : 0.5f + 0.4f * std::sin (0.002f * x); break;
            case 7: v = u % 3 == 0 ? 0.0f : (u % 3 == 1 ? -0.0f : 1.0e-3f * x); break;
            case 8:
                v = u == 200 ? std::numeric_limits<float>::quiet_NaN()
                             : (u == 300 ? std::numeric_limits<float>::infinity() : 0.3f + 0.2f * std::sin (0.004f * x));
                break;
            default: v = 0.1f * x; break;
        }
    }
    return t;
}

constexpr int kKinds = 10;

struct RampStart
{
    int length;
    float current, target, step;
    int stepsLeft;
};

// Powers of two (the phase offset's 4 steps at 48 kHz) and lengths that are neither (the voice
// gain's 96, the position's 480), the shortest moving ramp, at rest and moving.
const RampStart starts[] = {
    { 4, 0.0f, 0.0f, 0.0f, 0 }, { 4, 10.0f, 30.0f, 5.0f, 3 }, { 96, 0.5f, 0.5f, 0.0f, 0 }, { 96, 0.1f, 0.6f, 0.005f, 40 },
    { 480, 0.25f, 0.25f, 0.0f, 0 }, { 2, 1.0f, 3.0f, 1.0f, 1 }, { 3, -2.0f, -2.0f, 0.0f, 0 }, { 1024, 0.0f, 1.0f, 0.001f, 500 },
};

QUOXLinearRamp rampOf (const RampStart& s)
{
    QUOXLinearRamp r;
    r.length = s.length;
    r.current = s.current;
    r.target = s.target;
    r.step = s.step;
    r.stepsLeft = s.stepsLeft;
    return r;
}

void expectSameRamp (const QUOXLinearRamp& a, const QUOXLinearRamp& b, const std::string& where)
{
    EXPECT_EQ (bitsOf (a.current), bitsOf (b.current)) << where;
    EXPECT_EQ (bitsOf (a.target), bitsOf (b.target)) << where;
    EXPECT_EQ (bitsOf (a.step), bitsOf (b.step)) << where;
    EXPECT_EQ (a.stepsLeft, b.stepsLeft) << where;
    EXPECT_EQ (a.length, b.length) << where;
}

// Every value and the state left are those of the ramp's own calls, bit for bit.
void checkCase (const RampStart& start, int kind, float scale, int n, bool firstStands)
{
    const auto targets = targetsOf (kind, n);
    QUOXLinearRamp own = rampOf (start);
    // A run whose first target the sub-block's first update set already.
    if (firstStands)
        own.setTarget (scale != 1.0f ? targets[0] * scale : targets[0]);
    QUOXLinearRamp run = own;
    std::vector<float> expected ((size_t) n), values ((size_t) n, -1.0f);
    for (int u = 0; u < n; ++u)
    {
        own.setTarget (scale != 1.0f ? targets[(size_t) u] * scale : targets[(size_t) u]);
        expected[(size_t) u] = own.next();
    }
    QUOXMovingRampSteps::nextOfTargets (run, targets.data(), scale, n, values.data());
    const std::string where = "length " + std::to_string (start.length) + ", run " + std::to_string (kind) + ", scale "
                              + std::to_string (scale) + ", n " + std::to_string (n) + (firstStands ? ", first target standing" : "");
    int firstDifference = -1;
    for (int u = 0; u < n && firstDifference < 0; ++u)
        if (bitsOf (values[(size_t) u]) != bitsOf (expected[(size_t) u]))
            firstDifference = u;
    EXPECT_EQ (firstDifference, -1) << where;
    expectSameRamp (run, own, where);
}

// Each start, run, scale and run length, with the run's first target new and taken already.
void checkAllCases()
{
    for (const auto& start : starts)
        for (int kind = 0; kind < kKinds; ++kind)
            for (const float scale : { 1.0f, 0.01f })
                for (const int n : { 512, 300, 15 })
                    for (const bool firstStands : { false, true })
                        checkCase (start, kind, scale, n, firstStands);
}
} // namespace

TEST (QUOXMovingRampSteps, StepsAreTheRampsOwnCalls)
{
    checkAllCases();
}

// The audio thread runs with denormals flushed: a guess and the step it is checked against meet
// the same flushing, so the values are still the ramp's own.
TEST (QUOXMovingRampSteps, StepsAreTheRampsOwnCallsWithDenormalsFlushed)
{
    const juce::ScopedNoDenormals noDenormals;
    checkAllCases();
}

// The guesses take the runs they are for: any length on a processor with the fused
// multiply-add, and where there is none every length but the powers of two (whose steps are
// already one product and one sum).
TEST (QUOXMovingRampSteps, GuessesTheLengthsTheyAreFor)
{
    EXPECT_FALSE (QUOXMovingRampSteps::guesses (1));
    EXPECT_FALSE (QUOXMovingRampSteps::guesses (0));
    EXPECT_TRUE (QUOXMovingRampSteps::guesses (96));
    EXPECT_TRUE (QUOXMovingRampSteps::guesses (3));
}
