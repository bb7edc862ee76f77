#include "engine/dsp/QUOXSine.h"

#include "DspTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
uint32_t bitsOf (float x)
{
    return dsptest::bitCast<uint32_t> (x);
}

// The float steps between a and b (both finite): their distance on the line of all floats.
int64_t floatStepsBetween (float a, float b)
{
    auto ordinal = [] (float x) {
        const uint32_t bits = bitsOf (x);
        return (bits & 0x80000000u) != 0 ? -(int64_t) (bits & 0x7fffffffu) : (int64_t) bits;
    };
    return std::llabs (ordinal (a) - ordinal (b));
}

constexpr float kPi = 3.14159265f;
constexpr float kInf = std::numeric_limits<float>::infinity();

// Arguments where a sine goes wrong first: the zeros (the float nearest pi and 2 pi and their
// neighbours, whose sines are tiny and need every digit of the reduction), the quadrant edges
// (where the half-turn count changes), signed zeros, denormals, the reduced range's bound and
// beyond, and the non-finite.
std::vector<float> edgeArguments()
{
    std::vector<float> xs = { 0.0f, -0.0f, 1.0e-45f, -1.0e-45f, 1.0e-40f, -3.0e-39f, 1.17549435e-38f, 1.0e-20f, 2.44e-4f,
                              -0.5f, 1.0f, 100.0f, -12345.678f, 1048576.0f, -1048576.0f, 1.0e7f, 3.0e38f,
                              kInf, -kInf, std::nanf (""), -std::nanf ("") };
    for (float k : { 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, -1.0f, -2.0f, 1000.5f, 333000.0f })
    {
        const float edge = (float) (k * 3.141592653589793);
        for (float x : { edge, std::nextafter (edge, kInf), std::nextafter (edge, -kInf) })
            xs.push_back (x);
    }
    xs.push_back (std::nextafter (1048576.0f, kInf));
    xs.push_back ((float) QUOXSine::kTwoPi);
    return xs;
}

// Every form on the same arguments, at every offset into the vectors so that each argument takes
// every lane and the leftover one-by-one steps as well; the outputs must be bit for bit the
// one-value form's.
void expectEveryFormGivesTheOneValueBits (const std::vector<float>& in, bool turns)
{
    const auto one = [turns] (float v) { return turns ? QUOXSine::ofTurns (v) : QUOXSine::of (v); };
    for (int offset = 0; offset < 9; ++offset)
    {
        const int n = (int) in.size() - offset;
        std::vector<float> dispatched ((size_t) n, -9.0f), fourLanes ((size_t) n, -9.0f);
        std::vector<float> inPlace (in.begin() + offset, in.end());
        if (turns)
        {
            QUOXSine::ofTurnsMany (in.data() + offset, dispatched.data(), n);
            QUOXSine::ofTurnsManyFourLanes (in.data() + offset, fourLanes.data(), n);
            QUOXSine::ofTurnsMany (inPlace.data(), inPlace.data(), n);
        }
        else
        {
            QUOXSine::ofMany (in.data() + offset, dispatched.data(), n);
            QUOXSine::ofManyFourLanes (in.data() + offset, fourLanes.data(), n);
            QUOXSine::ofMany (inPlace.data(), inPlace.data(), n);
        }
        for (int i = 0; i < n; ++i)
        {
            const float v = in[(size_t) (offset + i)];
            const uint32_t expected = bitsOf (one (v));
            ASSERT_EQ (bitsOf (dispatched[(size_t) i]), expected) << (turns ? "turns " : "") << v << " at " << i;
            ASSERT_EQ (bitsOf (fourLanes[(size_t) i]), expected) << (turns ? "turns " : "") << v << " four lanes at " << i;
            ASSERT_EQ (bitsOf (inPlace[(size_t) i]), expected) << (turns ? "turns " : "") << v << " in place at " << i;
        }
    }
}
} // namespace

TEST (QUOXSine, EveryFormGivesTheSameBitsAtTheEdges)
{
    const auto xs = edgeArguments();
    expectEveryFormGivesTheOneValueBits (xs, false);
    std::vector<float> ps = { 0.0f, -0.0f, 0.25f, 0.5f, 0.75f, std::nextafter (1.0f, 0.0f), 1.0e-30f, -0.25f, 1.0e6f, kInf, std::nanf ("") };
    for (float p : { 0.25f, 0.5f, 0.75f })
        for (float q : { std::nextafter (p, 0.0f), std::nextafter (p, 1.0f) })
            ps.push_back (q);
    expectEveryFormGivesTheOneValueBits (ps, true);
}

// Each argument against the sine in double precision: within half a float step of it (and a sliver
// for the two double-precision errors), which is the correctly rounded float wherever the two
// don't straddle a rounding midpoint; within one float step of the library's sinf; NaN for the
// non-finite; a zero keeps its sign.
TEST (QUOXSine, FollowsTheExactSineAtTheEdges)
{
    for (float x : edgeArguments())
    {
        const float s = QUOXSine::of (x);
        if (! std::isfinite (x))
        {
            EXPECT_TRUE (std::isnan (s)) << x;
            continue;
        }
        if (x == 0.0f)
        {
            EXPECT_EQ (bitsOf (s), bitsOf (x));
            continue;
        }
        EXPECT_LE (floatStepsBetween (s, std::sin (x)), 1) << x;
        if (std::fabs (x) <= QUOXSine::kReducedBound)
        {
            const double exact = std::sin ((double) x);
            const float a = std::fabs (s);
            const double step = std::max (std::nextafter (a, kInf) - a, a - std::nextafter (a, 0.0f));
            EXPECT_LE (std::fabs ((double) s - exact), step * (0.5 + 1.0e-6)) << x;
        }
    }
}

// A dense sweep over the LFOs' phases (one float in 61 of [0, 1), every quadrant and binade) and
// over arguments of both signs up to beyond the reduced range: every form's bits alike, each within
// one float step of the library's sinf, and within half a float step of the double-precision sine.
TEST (QUOXSine, DenseSweepsAgreeAcrossFormsAndFollowTheLibrary)
{
    std::vector<float> phases;
    for (uint32_t b = 0; b < bitsOf (1.0f); b += 61)
        phases.push_back (dsptest::bitCast<float> (b));
    std::vector<float> args;
    for (float x = 1.0e-6f; x < 4.0e6f; x *= 1.0001f)
        for (float v : { x, -x, x * 0.999f })
            args.push_back (v);
    for (bool turns : { true, false })
    {
        const auto& in = turns ? phases : args;
        std::vector<float> dispatched (in.size()), fourLanes (in.size());
        // Runs of uneven lengths, as blocks come.
        for (size_t at = 0; at < in.size(); at += 1001)
        {
            const int n = (int) std::min<size_t> (1001, in.size() - at);
            if (turns)
            {
                QUOXSine::ofTurnsMany (in.data() + at, dispatched.data() + at, n);
                QUOXSine::ofTurnsManyFourLanes (in.data() + at, fourLanes.data() + at, n);
            }
            else
            {
                QUOXSine::ofMany (in.data() + at, dispatched.data() + at, n);
                QUOXSine::ofManyFourLanes (in.data() + at, fourLanes.data() + at, n);
            }
        }
        int64_t worstSteps = 0;
        double worstOfStep = 0.0;
        float worstAt = 0.0f;
        for (size_t i = 0; i < in.size(); ++i)
        {
            const float x = turns ? (float) (QUOXSine::kTwoPi * (double) in[i]) : in[i];
            const float s = turns ? QUOXSine::ofTurns (in[i]) : QUOXSine::of (in[i]);
            ASSERT_EQ (bitsOf (dispatched[i]), bitsOf (s)) << in[i];
            ASSERT_EQ (bitsOf (fourLanes[i]), bitsOf (s)) << in[i];
            worstSteps = std::max (worstSteps, floatStepsBetween (s, std::sin (x)));
            if (std::fabs (x) <= QUOXSine::kReducedBound && s != 0.0f)
            {
                const float a = std::fabs (s);
                const double step = std::max (std::nextafter (a, kInf) - a, a - std::nextafter (a, 0.0f));
                const double ofStep = std::fabs ((double) s - std::sin ((double) x)) / step;
                if (ofStep > worstOfStep)
                {
                    worstOfStep = ofStep;
                    worstAt = x;
                }
            }
        }
        EXPECT_LE (worstSteps, 1) << (turns ? "phases" : "arguments");
        EXPECT_LE (worstOfStep, 0.5 + 1.0e-6) << (turns ? "phases" : "arguments") << ", at " << worstAt;
    }
}

// A run tells whether every value it wrote is finite: a caller that would only clear the others
// leaves the run as it is on that word. One odd argument at every place of a run (each lane of the
// wide groups, the single vectors and the one-by-one end), on both paths and for both forms.
TEST (QUOXSine, ARunSaysWhetherEveryValueIsFinite)
{
    struct Case
    {
        const char* name;
        float odd;
        bool finite;
    };
    const Case cases[] = {
        { "every argument within the reduced range", 0.3f, true },
        { "a finite argument beyond the reduced range", 3.0e7f, true },
        { "an infinite argument", kInf, false },
        { "a negative infinite argument", -kInf, false },
        { "an argument that is not a number", std::nanf (""), false },
    };
    constexpr int kLength = 45; // a group of 32, two vectors of four and five one by one
    for (const auto& c : cases)
        for (int at = 0; at < kLength; ++at)
            for (bool turns : { true, false })
            {
                std::vector<float> in ((size_t) kLength), out ((size_t) kLength);
                for (int i = 0; i < kLength; ++i)
                    in[(size_t) i] = 0.0213f * (float) i;
                in[(size_t) at] = c.odd;
                const bool dispatched = turns ? QUOXSine::ofTurnsMany (in.data(), out.data(), kLength)
                                              : QUOXSine::ofMany (in.data(), out.data(), kLength);
                const bool fourLanes = turns ? QUOXSine::ofTurnsManyFourLanes (in.data(), out.data(), kLength)
                                             : QUOXSine::ofManyFourLanes (in.data(), out.data(), kLength);
                bool allFinite = true;
                for (float v : out)
                    allFinite = allFinite && std::isfinite (v);
                ASSERT_EQ (allFinite, c.finite) << c.name << " at " << at;
                ASSERT_EQ (dispatched, c.finite) << c.name << " at " << at << (turns ? ", in turns" : "");
                ASSERT_EQ (fourLanes, c.finite) << c.name << " at " << at << (turns ? ", in turns" : "");
            }
    // An empty run writes nothing that is not finite.
    EXPECT_TRUE (QUOXSine::ofTurnsMany (nullptr, nullptr, 0));
}

// Runs whose every argument is +0 or more (as an LFO's phases are) take a shorter way through the
// sign steps. Every lane there must give the one-value form's bits: at the arguments whose sines
// lie nearest a point where the rounding to float changes (found by a search over every float of
// the range; the sine of 9830.39844 in double precision lies on such a point, so the rounding to
// even decides it), and along a sweep. An argument that is not +0 or more (-0 too), beyond the
// reduced range or not finite, at any place of the run, sends its own group the general way and
// leaves the others' bits as they are.
TEST (QUOXSine, RunsOfNonNegativeArgumentsKeepEveryBit)
{
    const std::vector<float> hardAngles = { 0x1.33333p+13f, 0x1.e35bc6p+7f, 0x1.cf9736p+19f, 0x1.9eab2ep-4f, 0x1.e7061ep-2f, 0x1.515766p+12f };
    const std::vector<float> hardPhases = { 0x1.07fc7cp-6f, 0x1.360c8ep-4f, 0x1.560876p-8f, 0x1.560878p-8f, 0x1.751e6cp-14f, 0x1.9537eap-2f };
    struct Odd
    {
        const char* name;
        bool present;
        float value;
    };
    const Odd odds[] = {
        { "none", false, 0.0f },
        { "the reduced range's bound", true, (float) QUOXSine::kReducedBound },
        { "negative zero", true, -0.0f },
        { "the smallest negative float", true, -1.0e-45f },
        { "a negative argument", true, -0.3f },
        { "just beyond the reduced range", true, std::nextafter ((float) QUOXSine::kReducedBound, kInf) },
        { "far beyond it", true, 3.0e7f },
        { "an infinity", true, kInf },
        { "a NaN", true, std::nanf ("") },
        { "a negative NaN", true, -std::nanf ("") },
    };
    constexpr int kLength = 77; // two groups of 32, three vectors of four and one left
    for (bool turns : { false, true })
    {
        const auto& hard = turns ? hardPhases : hardAngles;
        std::vector<float> base ((size_t) kLength);
        for (int i = 0; i < kLength; ++i)
            base[(size_t) i] = i % 2 == 0 ? hard[(size_t) (i / 2) % hard.size()] : (turns ? 0.0131f : 13.7f) * (float) i;
        for (const auto& odd : odds)
            for (int at = 0; at < (odd.present ? kLength : 1); ++at)
            {
                std::vector<float> in = base;
                if (odd.present)
                    in[(size_t) at] = odd.value;
                expectEveryFormGivesTheOneValueBits (in, turns);
                if (::testing::Test::HasFatalFailure())
                {
                    ADD_FAILURE() << odd.name << " at " << at;
                    return;
                }
            }
    }
    // A sweep of arguments from +0 up, across every binade to the reduced range's bound.
    std::vector<float> sweep = { 0.0f, 1.0e-45f };
    for (float x = 1.0e-30f; x <= (float) QUOXSine::kReducedBound; x *= 1.0003f)
        sweep.push_back (x);
    std::vector<float> dispatched (sweep.size());
    QUOXSine::ofMany (sweep.data(), dispatched.data(), (int) sweep.size());
    for (size_t i = 0; i < sweep.size(); ++i)
        ASSERT_EQ (bitsOf (dispatched[i]), bitsOf (QUOXSine::of (sweep[i]))) << sweep[i];
}
