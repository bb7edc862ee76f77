#include "engine/voice/SharedRampRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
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

enum class Form
{
    next,
    currentAfterStep
};

struct RampCase
{
    int length;
    float current, target;
    int stepsLeft;
    float step;
};

// One step (the shortcuts), powers of two (a multiplication for the division) and lengths that
// are neither, at rest and moving.
const RampCase rampCases[] = {
    { 1, 0.5f, 0.5f, 0, 0.0f }, { 1, 0.2f, 0.5f, 1, 0.3f }, { 4, 0.5f, 0.5f, 0, 0.0f }, { 4, 0.1f, 0.5f, 3, 0.1f },
    { 96, 0.5f, 0.5f, 0, 0.0f }, { 96, 0.1f, 0.6f, 40, 0.005f }, { 88, 0.3f, 0.3f, 0, 0.0f }, { 9, 0.0f, 0.0f, 0, 0.0f },
};

// The values the ramp's own calls give for the targets times scale, and the ramp after them.
std::vector<float> byCalls (Form form, QUOXLinearRamp& r, const std::vector<float>& targets, float scale)
{
    std::vector<float> out;
    for (float t : targets)
    {
        if (form == Form::next)
        {
            r.setTarget (t * scale);
            out.push_back (r.next());
        }
        else
        {
            r.skip (1);
            r.setTarget (t * scale);
            out.push_back (r.current);
        }
    }
    return out;
}

QUOXLinearRamp rampOf (const RampCase& c)
{
    QUOXLinearRamp r;
    r.length = c.length;
    r.current = c.current;
    r.target = c.target;
    r.stepsLeft = c.stepsLeft;
    r.step = c.step;
    return r;
}

void expectSame (const float* got, const std::vector<float>& expected, const QUOXLinearRamp& a, const QUOXLinearRamp& b,
                 const std::string& what)
{
    ASSERT_NE (got, nullptr) << what;
    for (size_t u = 0; u < expected.size(); ++u)
        ASSERT_EQ (bitsOf (got[u]), bitsOf (expected[u])) << what << ", sample " << u;
    EXPECT_EQ (bitsOf (a.current), bitsOf (b.current)) << what;
    EXPECT_EQ (bitsOf (a.target), bitsOf (b.target)) << what;
    EXPECT_EQ (bitsOf (a.step), bitsOf (b.step)) << what;
    EXPECT_EQ (a.stepsLeft, b.stepsLeft) << what;
}
} // namespace

// Each form, scaled or not, gives what the ramp's calls give, for the voice that works the run out
// and for the next voice whose ramp and targets are the same (which takes it over); a voice whose
// ramp stands apart, or whose targets are scaled otherwise, works out its own.
TEST (SharedRampRun, EveryVoiceGetsWhatItsOwnCallsGive)
{
    std::vector<float> targets;
    for (int u = 0; u < 300; ++u)
        targets.push_back (40.0f + 30.0f * std::sin (0.01f * (float) u));
    auto shared = std::make_unique<SharedRampRun>();
    for (const Form form : { Form::next, Form::currentAfterStep })
        for (const float scale : { 1.0f, 0.01f })
            for (const auto& c : rampCases)
            {
                const std::string what = std::string (form == Form::next ? "next" : "current after step") + ", scale "
                                         + std::to_string (scale) + ", length " + std::to_string (c.length) + ", steps left "
                                         + std::to_string (c.stepsLeft);
                auto take = [&] (QUOXLinearRamp& r, float s) {
                    const int n = (int) targets.size();
                    if (form == Form::currentAfterStep)
                        return shared->currentAfterStepOfTargets (r, targets.data(), s, n);
                    return s == 1.0f ? shared->nextOfTargets (r, targets.data(), n)
                                     : shared->nextOfScaledTargets (r, targets.data(), s, n);
                };
                for (int voice = 0; voice < 2; ++voice)
                {
                    QUOXLinearRamp calls = rampOf (c), ran = rampOf (c);
                    const auto expected = byCalls (form, calls, targets, scale);
                    expectSame (take (ran, scale), expected, ran, calls, what + ", voice " + std::to_string (voice));
                }
                QUOXLinearRamp apart = rampOf (c), apartCalls = rampOf (c);
                apart.current = apartCalls.current = c.current + 0.125f;
                const auto expectedApart = byCalls (form, apartCalls, targets, scale);
                expectSame (take (apart, scale), expectedApart, apart, apartCalls, what + ", a ramp apart");
                const float otherScale = scale * 2.0f;
                QUOXLinearRamp other = rampOf (c), otherCalls = rampOf (c);
                const auto expectedOther = byCalls (form, otherCalls, targets, otherScale);
                expectSame (take (other, otherScale), expectedOther, other, otherCalls, what + ", scaled otherwise");
            }
}

// Targets at the address of the last run with its stamp are known; new values there come with a
// new stamp (or none) and are worked out, never taken for the old ones.
TEST (SharedRampRun, ValuesRewrittenInPlaceAreWorkedOutAgain)
{
    auto shared = std::make_unique<SharedRampRun>();
    std::vector<float> targets (200);
    for (size_t u = 0; u < targets.size(); ++u)
        targets[u] = 0.3f + 0.001f * (float) u;
    const int n = (int) targets.size();
    const RampCase c { 96, 0.3f, 0.3f, 0, 0.0f };
    for (const uint64_t newStamp : { (uint64_t) 8, (uint64_t) 0 })
    {
        QUOXLinearRamp first = rampOf (c), firstCalls = rampOf (c);
        const auto expectedFirst = byCalls (Form::next, firstCalls, targets, 0.01f);
        expectSame (shared->nextOfScaledTargets (first, targets.data(), 0.01f, n, 7), expectedFirst, first, firstCalls, "stamp 7");
        QUOXLinearRamp again = rampOf (c);
        expectSame (shared->nextOfScaledTargets (again, targets.data(), 0.01f, n, 7), expectedFirst, again, firstCalls,
                    "stamp 7 again");
        for (auto& t : targets)
            t += 0.125f;
        QUOXLinearRamp moved = rampOf (c), movedCalls = rampOf (c);
        const auto expectedMoved = byCalls (Form::next, movedCalls, targets, 0.01f);
        expectSame (shared->nextOfScaledTargets (moved, targets.data(), 0.01f, n, newStamp), expectedMoved, moved, movedCalls,
                    "rewritten, stamp " + std::to_string (newStamp));
    }
}
