/*
 * Checks the multi-segment envelope's data: its built-in shapes, the link between point positions
 * and phase times, the per-segment curve constants, the step-pattern generator and copying.
 * Positions run along an axis from 0 to 1 and the times share out a total T, so normalising
 * derives times from positions while re-timing moves the points to fit the times. Calculating
 * coefficients then turns each segment into a length in samples and a one-line recursion, stored
 * on the point where the segment ends, and publishes a voice's position for display. Changes are
 * announced through flags, which the tests reset before the call under test.
 */
#include "engine/modulation/CQUOXMSEGData.h"

#include "engine/modulation/MSEGTestPoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using namespace quox::test;
// The field order is that of the rows below: decay flag, sustain flag, x, y, curvy.
struct ShapePointCase
{
    bool isDecay, isSustain;
    double x, y;
    float curvy;
};

struct BuiltInShapeCase
{
    const char* name;
    // A pointer to the initialiser, so that one test body can run all three shapes; its argument
    // becomes the record's index.
    void (CQUOXMSEGData::*init) (int);
    ShapePointCase points[4];
    // Index of the sustain point, or -1 for a shape without one.
    int sustainIndex;
};

// The corners of ADSR lie near 1/111 and 11/111, which makes attack, decay and release about 1 :
// 10 : 100. The digits are compared exactly, so shortening a long constant such as
// 0.09909909963607788 would fail the test.
const BuiltInShapeCase builtInShapes[] = {
    { "ADSR", &CQUOXMSEGData::initToADSR,
      { { false, false, 0.0, 0.0, 0.5f },
        { true, false, 0.009009009, 1.0, 0.5f },
        { false, true, 0.09909909963607788, 1.0, 0.2f },
        { false, false, 1.0, 0.0, 0.2f } },
      2 },
    { "Ramp", &CQUOXMSEGData::initToRamp,
      { { false, false, 0.0, 0.0, 0.5f },
        { true, false, 1.0, 1.0, 0.5f },
        { false, true, 1.0, 1.0, 0.5f },
        { false, false, 1.0, 1.0, 0.5f } },
      2 },
    { "ADR", &CQUOXMSEGData::initToADR,
      { { false, false, 0.0, 0.0, 0.5f },
        { true, false, 0.009009009227156639, 1.0, 0.8f },
        { false, false, 0.09909909963607788, 1.0, 0.2f },
        { false, false, 1.0, 0.0, 0.2f } },
      -1 },
};

void PrintTo (const BuiltInShapeCase& c, std::ostream* os)
{
    *os << c.name;
}

class BuiltInShape : public ::testing::TestWithParam<BuiltInShapeCase>
{
};
} // namespace

TEST_P (BuiltInShape, HasItsFourPointsExactly)
{
    const auto& c = GetParam();
    CQUOXMSEGData d;
    // The flags are lowered and one display entry is set, so that the checks at the end see what
    // the initialiser did and not what the constructor left behind.
    d.needsRecalc = 0;
    d.shapeChanged = 0;
    d.positionsChanged = 0;
    d.timesChanged = 0;
    d.displayActive[3] = 1;

    (d.*c.init) (3);

    EXPECT_EQ (d.patternName, juce::String (c.name));
    EXPECT_EQ (d.msegIndex, 3);
    // Fatal, because the loop indexes four points.
    ASSERT_EQ (d.controlPoints.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        const auto& p = d.controlPoints[i];
        SCOPED_TRACE (i);
        EXPECT_EQ (p.isDecay, c.points[i].isDecay);
        EXPECT_EQ (p.isSustain, c.points[i].isSustain);
        EXPECT_FALSE (p.isLoopStart);
        EXPECT_FALSE (p.isMPELift);
        EXPECT_EQ (p.xVal, c.points[i].x); // the shapes already span 0 to 1: normalising moves nothing
        EXPECT_EQ (p.yVal, c.points[i].y);
        EXPECT_EQ (p.curvy, c.points[i].curvy);
        EXPECT_EQ (p.curveStyle, 1);
    }
    EXPECT_EQ (d.sustainIndex, c.sustainIndex);
    EXPECT_EQ (d.loopStartIndex, -1);
    EXPECT_FALSE (d.loopEnabled);
    EXPECT_EQ (d.needsRecalc.load(), 1);
    EXPECT_EQ (d.shapeChanged.load(), 1);
    EXPECT_EQ (d.positionsChanged.load(), 1);
    EXPECT_EQ (d.timesChanged.load(), 1);
    EXPECT_EQ (d.displayActive[3].load(), 0); // display table zeroed
}

INSTANTIATE_TEST_SUITE_P (CQUOXMSEGData, BuiltInShape, ::testing::ValuesIn (builtInShapes),
                          [] (const auto& p) { return std::string (p.param.name); });

// Construction must already have normalised the default shape, with no call from the user.
TEST (CQUOXMSEGData, NewRecordIsNormalisedADSRWithTimesFromThreeMilliseconds)
{
    CQUOXMSEGData d;
    EXPECT_EQ (d.patternName, "ADSR");
    // All external times start at 1 ms, so T = 3 ms is shared out by the x extents.
    const double x1 = 0.009009009, x2 = 0.09909909963607788;
    EXPECT_NEAR (d.attackTime, 3.0 * x1, 1e-12);
    EXPECT_NEAR (d.decayTime, 3.0 * (x2 - x1), 1e-12);
    EXPECT_NEAR (d.releaseTime, 3.0 * (1.0 - x2), 1e-12);
    EXPECT_NEAR (d.attackTime, 0.027, 1e-4);
    EXPECT_NEAR (d.decayTime, 0.27, 1e-3);
    EXPECT_NEAR (d.releaseTime, 2.7, 1e-2);
    // Normalising overwrites the externally set times as well, so they no longer hold the 1 ms
    // they started with.
    EXPECT_EQ (d.m_fAttackTimeExternalSet, d.attackTime);
    EXPECT_EQ (d.m_fReleaseTimeExternalSet, d.releaseTime);
    // Taken from the y value of the sustain point, index 2.
    EXPECT_EQ (d.sustainLevel, 1.0);
    EXPECT_EQ (d.sustainIndex, 2);
}

TEST (CQUOXMSEGData, RampIsAllAttackWithEmptyDecayAndReleaseSegments)
{
    CQUOXMSEGData d;
    setTimes (d, 1.0, 1.0, 1.0);
    d.initToRamp (0);
    // Points 1, 2 and 3 all sit at x = 1, so the first segment spans the whole axis and takes all
    // of T = 1 + 1 + 1 ms.
    EXPECT_DOUBLE_EQ (d.attackTime, 3.0);
    EXPECT_EQ (d.decayTime, 0.0);
    EXPECT_EQ (d.releaseTime, 0.0);

    d.calcSegmentCoefficients (48000, 0, 0, 0, 0);
    // A segment's length is kept on its end point, so index 1 describes the segment from point 0
    // to point 1.
    EXPECT_EQ (d.controlPoints[1].segmentLength, 144); // 3 ms at 48 kHz
    for (size_t i : { 2u, 3u })
    {
        // An empty segment gets zeros, as its constants would otherwise be worked out by dividing
        // by its length.
        EXPECT_EQ (d.controlPoints[i].segmentLength, 0);
        EXPECT_EQ (d.controlPoints[i].curveCoefficient, 0.0);
        EXPECT_EQ (d.controlPoints[i].curveOffset, 0.0);
    }
}

TEST (CQUOXMSEGData, NormaliseShiftsToZeroAndStretchesToOne)
{
    CQUOXMSEGData d;
    // The optional arguments after x and y are curvy, then the decay, sustain and loop-start
    // flags. This shape covers 0.2 to 0.6, a span of 0.4.
    setPoints (d, { makePoint (0.2, 0.0), makePoint (0.3, 1.0, 0.5f, true), makePoint (0.4, 0.6, 0.5f, false, true),
                    makePoint (0.6, 0.0) });
    setTimes (d, 10.0, 20.0, 30.0);
    d.timesChanged = 0;
    d.normalizeControlPoints();

    // Each x becomes (x - 0.2) / 0.4, so 0.3 gives 0.25 and 0.4 gives 0.5.
    const double expected[] = { 0.0, 0.25, 0.5, 1.0 };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR (d.controlPoints[i].xVal, expected[i], 1e-15);
    EXPECT_NEAR (d.attackTime, 15.0, 1e-12); // T = 60 ms shared 1/4, 1/4, 1/2
    EXPECT_NEAR (d.decayTime, 15.0, 1e-12);
    EXPECT_NEAR (d.releaseTime, 30.0, 1e-12);
    EXPECT_EQ (d.m_fDecayTimeExternalSet, d.decayTime);
    // Passing through a float turns 0.6 into about 0.60000002, so an exact comparison with the
    // double 0.6 would fail.
    EXPECT_EQ (d.sustainLevel, (double) 0.6f); // the sustain point's level in single precision
    EXPECT_EQ (d.m_fSustainLevelExternalSet, (double) 0.6f);
    EXPECT_EQ (d.timesChanged.load(), 1);
}

TEST (CQUOXMSEGData, NormaliseKeepsNegativeStartAndDoesNotShrinkPastOne)
{
    CQUOXMSEGData d;
    // Reaches beyond the axis at both ends. The exact comparisons below show that no point is
    // shifted or scaled, not even the inner one.
    setPoints (d, { makePoint (-0.2, 0.0), makePoint (0.3, 1.0, 0.5f, true), makePoint (1.5, 0.0) });
    d.normalizeControlPoints();
    EXPECT_EQ (d.controlPoints[0].xVal, -0.2);
    EXPECT_EQ (d.controlPoints[1].xVal, 0.3);
    EXPECT_EQ (d.controlPoints[2].xVal, 1.5);
}

TEST (CQUOXMSEGData, ShapesOfFewerThanThreePointsKeepPointsAndTimes)
{
    CQUOXMSEGData d;
    // Two points cannot hold all the phases, so both directions, positions to times and times to
    // positions, must leave such a shape alone.
    setPoints (d, { makePoint (0.2, 0.0), makePoint (0.5, 1.0, 0.5f, true) });
    setTimes (d, 7.0, 8.0, 9.0);
    d.normalizeControlPoints();
    d.updateSegmentTimes();
    EXPECT_EQ (d.controlPoints[0].xVal, 0.2);
    EXPECT_EQ (d.controlPoints[1].xVal, 0.5);
    EXPECT_EQ (d.attackTime, 7.0);
    EXPECT_EQ (d.decayTime, 8.0);
    EXPECT_EQ (d.releaseTime, 9.0);
}

TEST (CQUOXMSEGData, ShapeCollapsedOntoOneXStaysFiniteAndKeepsItsTimes)
{
    // Every point at x 0: stretching and sharing out would divide by zero.
    CQUOXMSEGData d;
    setPoints (d, { makePoint (0.0, 0.0), makePoint (0.0, 1.0, 0.5f, true), makePoint (0.0, 0.5, 0.5f, false, true),
                    makePoint (0.0, 0.0) });
    setTimes (d, 5.0, 6.0, 7.0);
    d.normalizeControlPoints();
    for (const auto& p : d.controlPoints)
        EXPECT_EQ (p.xVal, 0.0);
    // With no extent to share out, the times that were set are the only usable ones and must
    // survive.
    EXPECT_EQ (d.attackTime, 5.0);
    EXPECT_EQ (d.decayTime, 6.0);
    EXPECT_EQ (d.releaseTime, 7.0);

    // Re-timing spreads such a shape out again.
    d.updateSegmentTimes();
    // 5 + 6 + 7 ms: the attack ends at 5/18 and the decay at 11/18.
    const double total = 18.0;
    EXPECT_NEAR (d.controlPoints[1].xVal, 5.0 / total, 1e-6);
    EXPECT_NEAR (d.controlPoints[2].xVal, 11.0 / total, 1e-6);
    // The last point must be exactly 1, not merely close to it, so that the shape still fills the
    // axis.
    EXPECT_EQ (d.controlPoints[3].xVal, 1.0);
    for (const auto& p : d.controlPoints)
        EXPECT_TRUE (std::isfinite (p.xVal));
}

TEST (CQUOXMSEGData, UpdateSegmentTimesGivesEachPhaseItsShareAndNormaliseReadsItBack)
{
    CQUOXMSEGData d;
    setTimes (d, 10.0, 100.0, 1000.0);
    d.updateSegmentTimes();
    const double total = 1110.0;
    // The attack ends at 10/1110 and the decay at (10 + 100)/1110; the release takes the rest.
    EXPECT_NEAR (d.controlPoints[0].xVal, 0.0, 1e-15);
    EXPECT_NEAR (d.controlPoints[1].xVal, 10.0 / total, 1e-12);
    EXPECT_NEAR (d.controlPoints[2].xVal, 110.0 / total, 1e-12);
    EXPECT_EQ (d.controlPoints[3].xVal, 1.0);
    // Re-timing copies the set times over exactly instead of recomputing them from the moved
    // points.
    EXPECT_EQ (d.attackTime, 10.0);
    EXPECT_EQ (d.decayTime, 100.0);
    EXPECT_EQ (d.releaseTime, 1000.0);

    // The way back derives the times from the positions, so they match within rounding and no
    // longer to the last bit.
    d.normalizeControlPoints();
    EXPECT_NEAR (d.attackTime, 10.0, 1e-6);
    EXPECT_NEAR (d.decayTime, 100.0, 1e-6);
    EXPECT_NEAR (d.releaseTime, 1000.0, 1e-6);
}

TEST (CQUOXMSEGData, UpdateSegmentTimesKeepsInnerPointsInProportion)
{
    CQUOXMSEGData d;
    // The second and fourth points bound the decay phase, from 0.1 to 0.5, and the point at 0.3
    // lies halfway between them.
    setPoints (d, { makePoint (0.0, 0.0), makePoint (0.1, 1.0, 0.5f, true), makePoint (0.3, 0.7),
                    makePoint (0.5, 0.5, 0.5f, false, true), makePoint (1.0, 0.0) });
    setTimes (d, 100.0, 300.0, 600.0);
    d.updateSegmentTimes();
    // The decay phase shrinks from 0.4 to 0.3 of the axis; its inner point stays halfway through it.
    const double expected[] = { 0.0, 0.1, 0.25, 0.4, 1.0 };
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR (d.controlPoints[i].xVal, expected[i], 1e-6) << i; // single-precision first pass
}

TEST (CQUOXMSEGData, UpdateSegmentTimesLeavesHugeShapesWhereTheyAre)
{
    CQUOXMSEGData d;
    std::vector<MSEGControlPoint> points;
    // A thousand evenly spaced points, with the attack ending at point 1 and the sustain at point
    // 500.
    for (int i = 0; i < 1000; ++i)
        points.push_back (makePoint (i / 999.0, (i % 2) ? 1.0 : 0.0, 0.5f, i == 1, i == 500));
    setPoints (d, points);
    setTimes (d, 11.0, 22.0, 33.0);
    // Zeroed after the times are set, so the values checked at the end must have been copied by
    // the call itself.
    d.attackTime = d.decayTime = d.releaseTime = 0.0;
    d.updateSegmentTimes();
    // The positions must be untouched to the last bit although the phase times are still taken
    // over.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (d.controlPoints[(size_t) i].xVal, i / 999.0);
    EXPECT_EQ (d.attackTime, 11.0);
    EXPECT_EQ (d.decayTime, 22.0);
    EXPECT_EQ (d.releaseTime, 33.0);
}

TEST (CQUOXMSEGData, StepsSettersFollowTheTempoAndTheBeatDivision)
{
    struct Case
    {
        double bpm;
        // Position in a list of beat divisions. The cases show 10 as a whole beat, 7 as a quarter
        // of one and 5 as a ninth; outside the list the time is 0.
        int timeBeats;
        double steps;
        // Milliseconds per beat * steps * division. At 90 bpm a beat is 666.67 ms and a quarter of
        // it 166.67 ms. The casts repeat the points where the result is narrowed to single
        // precision, which the exact comparison depends on.
        double expectedMs;
    };
    const Case cases[] = {
        { 120.0, 10, 2.0, 1000.0 },                                             // 2 beats of 500 ms
        { 2.0, 10, 1.0, 500.0 },                                                // below 3 bpm: 500 ms per beat
        { 0.0, 10, 1.0, 500.0 },                                                // no tempo
        { std::nan (""), 10, 1.0, 500.0 },                                      // unreadable tempo
        { 120.0, 5, 3.0, (double) (float) (500.0 * 3.0 * 0.1111111119389534) }, // 1/9 in single precision
        { 90.0, 7, 1.0, (double) (float) ((double) (float) (60000.0 / 90.0) * 0.25) },
        { 120.0, 19, 4.0, 0.0 },  // beyond the list
        { 120.0, -1, 4.0, 0.0 },  // before the list
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.timeBeats);
        CQUOXMSEGData d;
        d.m_uTimeBeats = c.timeBeats;
        d.setAttackSteps (c.bpm, c.steps);
        // The step count is stored even where the division is out of range and the time comes out
        // as 0.
        EXPECT_EQ (d.m_fAttackSteps, c.steps);
        EXPECT_EQ (d.m_fAttackTimeExternalSet, c.expectedMs);
        // The working time follows at once, without a separate re-timing call.
        EXPECT_EQ (d.attackTime, c.expectedMs);
    }
}

TEST (CQUOXMSEGData, StepsSettersIgnoreMissingPhases)
{
    CQUOXMSEGData d;
    // Only the first point is a decay point and there is no sustain point: no attack, no release.
    setPoints (d, { makePoint (0.0, 0.0, 0.5f, true), makePoint (0.5, 1.0), makePoint (1.0, 0.0) });
    // 9 is a marker: a setter that ignores its call leaves it in place, while one that acts
    // replaces it with 2.
    d.m_fAttackSteps = d.m_fDecaySteps = d.m_fReleaseSteps = 9.0;
    d.setAttackSteps (120.0, 2.0);
    d.setReleaseSteps (120.0, 2.0);
    EXPECT_EQ (d.m_fAttackSteps, 9.0);
    EXPECT_EQ (d.m_fReleaseSteps, 9.0);

    // The last decay point is the last point: no decay to set.
    setPoints (d, { makePoint (0.0, 0.0), makePoint (1.0, 1.0, 0.5f, true) });
    d.setDecaySteps (120.0, 2.0);
    EXPECT_EQ (d.m_fDecaySteps, 9.0);
    // An empty shape has no last point to compare with, so the setter must cope before looking for
    // one.
    d.controlPoints.clear();
    d.setDecaySteps (120.0, 2.0);
    EXPECT_EQ (d.m_fDecaySteps, 9.0);

    // ADR and ADSR have an attack phase.
    d.initToADR (0);
    // The positive case: the same call does take effect once the shape has an attack phase.
    d.setAttackSteps (120.0, 2.0);
    EXPECT_EQ (d.m_fAttackSteps, 2.0);
}

//==============================================================================
namespace
{
struct CurveCase
{
    // Bend of the segment: 0.5 is nearly straight, lower values sag below the line and higher ones
    // bulge above it.
    float curvy;
    bool rising;
};

void PrintTo (const CurveCase& c, std::ostream* os)
{
    *os << "curvy " << c.curvy << (c.rising ? " rising" : " falling");
}

class SegmentCurve : public ::testing::TestWithParam<CurveCase>
{
};

// A two-point shape of T = 100 ms played at 1 kHz: one segment of exactly 100 samples.
CQUOXMSEGData twoPointShape (float curvy, bool rising)
{
    CQUOXMSEGData d;
    // The bend is given to the second point, since a segment takes its curve from the point it
    // ends on.
    setPoints (d, { makePoint (0.0, rising ? 0.0 : 1.0), makePoint (1.0, rising ? 1.0 : 0.0, curvy) });
    // Only the sum of the three times counts here, because the single segment spans the whole
    // axis.
    setTimes (d, 0.0, 100.0, 0.0);
    return d;
}
} // namespace

TEST_P (SegmentCurve, ConstantsMatchTheBendAndLandExactlyOnTheEndLevel)
{
    const auto c = GetParam();
    auto d = twoPointShape (c.curvy, c.rising);
    d.calcSegmentCoefficients (1000, 0, 0, 0, 0);
    const auto& end = d.controlPoints[1];
    ASSERT_EQ (end.segmentLength, 100);

    // Widened first so that the exponentials are worked out in double precision, as the comparison
    // to a few last places needs.
    const double cv = (double) c.curvy;
    // t sets how far beyond the 0 to 1 range the exponential's target lies: large is nearly
    // straight, small is sharply bent. Both branches give e^5 at 0.5, so the bend has no jump
    // there, and they fall to e^-15 at 0 and at 1.
    const double t = cv < 0.5 ? std::exp (40.0 * cv - 15.0) : std::exp (25.0 - 40.0 * cv);
    // Chosen so that w to the power of 100, the segment's length, is t / (t + 1). That ratio is
    // what makes the recursion land on the end level after the last sample.
    const double w = std::exp (-std::log ((t + 1.0) / t) / 100.0);
    double coefficient, offset;
    if (cv < 0.5)
    {
        // Below 0.5 it is u + t that is scaled at each step. Rising, it grows from t to t + 1 and
        // u goes from 0 to 1; falling, it shrinks from t + 1 to t and u goes from 1 to 0.
        coefficient = c.rising ? 1.0 / w : w;
        offset = c.rising ? t * (1.0 - w) / w : -t * (1.0 - w);
    }
    else
    {
        // From 0.5 up it is the distance t + 1 - u that is scaled. Rising, it shrinks from t + 1
        // to t; falling, it grows from t to t + 1.
        coefficient = c.rising ? w : 1.0 / w;
        offset = c.rising ? (1.0 - w) * (t + 1.0) : (1.0 - 1.0 / w) * (t + 1.0);
    }
    // Allows a difference of four units in the last place, so the formula may be arranged
    // differently but not approximated.
    EXPECT_DOUBLE_EQ (end.curveCoefficient, coefficient);
    EXPECT_DOUBLE_EQ (end.curveOffset, offset);

    // Running the recursion: rising from 0 to 1, falling from 1 to 0, in exactly 100 steps.
    // Between levels 0 and 1 the player's level is u itself in both directions.
    double u = c.rising ? 0.0 : 1.0;
    double levelAtHalf = 0.0;
    for (int i = 0; i < 100; ++i)
    {
        u = end.curveCoefficient * u + end.curveOffset;
        // i = 49 is the fiftieth step, the middle of the segment.
        if (i == 49)
            levelAtHalf = u;
    }
    // A hundred rounded steps add up small errors, hence a tolerance instead of equality.
    EXPECT_NEAR (u, c.rising ? 1.0 : 0.0, 1e-9);

    // Below 0.5 the segment bends below the straight line, above 0.5 above it.
    if (cv < 0.45)
        EXPECT_LT (levelAtHalf, 0.45);
    else if (cv > 0.55)
        EXPECT_GT (levelAtHalf, 0.55);
    else
        EXPECT_NEAR (levelAtHalf, 0.5, 0.01); // 0.5 is nearly straight (t = e^5)
}

INSTANTIATE_TEST_SUITE_P (CQUOXMSEGData, SegmentCurve,
                          ::testing::Values (CurveCase { 0.0f, true }, CurveCase { 0.2f, true }, CurveCase { 0.5f, true },
                                             CurveCase { 0.8f, true }, CurveCase { 1.0f, true }, CurveCase { 0.0f, false },
                                             CurveCase { 0.2f, false }, CurveCase { 0.5f, false }, CurveCase { 0.8f, false },
                                             CurveCase { 1.0f, false }));

TEST (CQUOXMSEGData, StraightCurvyIsNearlyButNotExactlyLinear)
{
    auto d = twoPointShape (0.5f, true);
    d.calcSegmentCoefficients (1000, 0, 0, 0, 0);
    double u = 0.0;
    for (int i = 0; i < 50; ++i)
        u = d.controlPoints[1].curveCoefficient * u + d.controlPoints[1].curveOffset;
    // With t = e^5 the middle comes out near 0.5008, so code that treats 0.5 as a true straight
    // line would give different output.
    EXPECT_NE (u, 0.5);
    EXPECT_NEAR (u, 0.5, 0.01);
}

TEST (CQUOXMSEGData, CoefficientsAreRebuiltOnlyAfterAChangeOrANewRate)
{
    auto d = twoPointShape (0.3f, true);
    d.calcSegmentCoefficients (1000, 0, 0, 0, 0);
    // Building clears the request and remembers the rate; together they decide whether the next
    // call has any work to do.
    EXPECT_EQ (d.needsRecalc.load(), 0);
    EXPECT_EQ (d.lastSampleRate, 1000);

    d.controlPoints[1].segmentLength = 7; // a stale value shows whether a rebuild happened
    d.calcSegmentCoefficients (1000, 0, 0, 0, 0);
    EXPECT_EQ (d.controlPoints[1].segmentLength, 7);

    // The new rate alone forces the rebuild: 100 ms at 2 kHz is 200 samples, and the stale 7 is
    // gone.
    d.calcSegmentCoefficients (2000, 0, 0, 0, 0);
    EXPECT_EQ (d.controlPoints[1].segmentLength, 200);

    // The other trigger: the flag is raised while the rate stays the same.
    d.needsRecalc = 1;
    d.calcSegmentCoefficients (2000, 0, 0, 0, 0);
    EXPECT_EQ (d.needsRecalc.load(), 0);

    // A segment index past the shape asks for a rebuild and shows segment 0.
    d.calcSegmentCoefficients (2000, 5, 3, 10, 2);
    EXPECT_EQ (d.displaySegment[2].load(), 0);
}

TEST (CQUOXMSEGData, CalcPublishesTheVoicesPlayPosition)
{
    auto d = twoPointShape (0.3f, true);
    d.positionsChanged = 0;
    // The arguments after the rate are segment, position, length and display slot. Position 150 is
    // beyond the length of 100.
    d.calcSegmentCoefficients (1000, 0, 150, 100, 4);
    EXPECT_EQ (d.displayActive[4].load(), 1);
    EXPECT_EQ (d.displaySegment[4].load(), 0);
    EXPECT_EQ (d.displayPosition[4].load(), 100); // limited to the length
    EXPECT_EQ (d.displayLength[4].load(), 100);
    EXPECT_EQ (d.positionsChanged.load(), 1);

    // Repeating the call with equal values must not raise the flag, or a display would redraw for
    // a voice that has not moved.
    d.positionsChanged = 0;
    d.calcSegmentCoefficients (1000, 0, 150, 100, 4);
    EXPECT_EQ (d.positionsChanged.load(), 0); // nothing moved

    // A negative position is limited to 0, which is a move from 100 and so raises the flag again.
    d.calcSegmentCoefficients (1000, 0, -5, 100, 4);
    EXPECT_EQ (d.displayPosition[4].load(), 0);
    EXPECT_EQ (d.positionsChanged.load(), 1);

    d.positionsChanged = 0;
    d.calcSegmentCoefficients (1000, 0, 3, -1, 4); // no length: the entry is left alone
    EXPECT_EQ (d.positionsChanged.load(), 0);

    d.calcSegmentCoefficients (1000, 0, 3, 100, 99); // a slot outside the table is ignored
}

TEST (CQUOXMSEGData, ZeroTimeShapeGetsZeroLengthSegmentsWithoutDividing)
{
    auto d = twoPointShape (0.0f, true);
    // T = 0 gives a length of 0 although the points are a full axis apart, unlike the ramp, whose
    // points coincide.
    setTimes (d, 0.0, 0.0, 0.0);
    d.calcSegmentCoefficients (48000, 0, 0, 0, 0);
    EXPECT_EQ (d.controlPoints[1].segmentLength, 0);
    EXPECT_EQ (d.controlPoints[1].curveCoefficient, 0.0);
    EXPECT_EQ (d.controlPoints[1].curveOffset, 0.0);
}

TEST (CQUOXMSEGData, SegmentLengthsSaturateForAbsurdTimes)
{
    auto d = twoPointShape (0.3f, true);
    // 1e15 ms at 48 kHz is 4.8e16 samples, far beyond a 32-bit integer, so the length must be
    // limited before it is converted.
    setTimes (d, 0.0, 1.0e15, 0.0);
    d.calcSegmentCoefficients (48000, 0, 0, 0, 0);
    EXPECT_EQ (d.controlPoints[1].segmentLength, std::numeric_limits<int32_t>::max());
    // The curve constants must stay finite at that length too, since a voice would feed them into
    // its level at each sample.
    EXPECT_TRUE (std::isfinite (d.controlPoints[1].curveCoefficient));
    EXPECT_TRUE (std::isfinite (d.controlPoints[1].curveOffset));
}

//==============================================================================
TEST (CQUOXMSEGDataStepPattern, DefaultPatternWithGlideHasThirteenPoints)
{
    CQUOXMSEGData d;
    // Milliseconds per step, set before the pattern is built because the four steps together give
    // the decay time of 500 ms checked below.
    d.stepLength = 125.0f;
    d.initStepSeqDefaultPattern();
    EXPECT_EQ (d.patternName, "Default pattern");
    EXPECT_EQ (d.numSteps, 4);
    ASSERT_EQ (d.stepBars.size(), 4u);
    // One fifth less per step, starting at 1: (5 - i) / 5 gives 0.8 for i = 1.
    const float bars[] = { 1.0f, 0.8f, 0.6f, 0.4f };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (d.stepBars[i], (float) (5 - (int) i) / 5.0f) << i;
    EXPECT_EQ (d.glide, 25.0f);
    EXPECT_EQ (d.gate, 65.0f);

    // Three points for each of the four steps and one closing point.
    ASSERT_EQ (d.controlPoints.size(), 13u);
    // w is a step's width, a quarter of the axis; g is the glide of 25 percent as a curvy value.
    const float w = 0.25f, g = 0.25f;
    for (int i = 0; i < 4; ++i)
    {
        const auto& rise = d.controlPoints[(size_t) i * 3];
        const auto& top = d.controlPoints[(size_t) i * 3 + 1];
        const auto& gateEnd = d.controlPoints[(size_t) i * 3 + 2];
        const float x0 = (float) i * w;
        // The bar is held for 65 percent of the step, so for step 1 it ends at 1.65 * 0.25 =
        // 0.4125. Worked out in single precision and then widened, as the exact comparison
        // requires.
        const float xg = ((float) i + 0.65f) * w;
        // This point and the next share an x, so the level jumps up to the bar. The glide value
        // here shapes the segment that arrives from the previous step's gate end.
        EXPECT_EQ (rise.xVal, (double) x0);
        EXPECT_EQ (rise.yVal, 0.0);
        EXPECT_EQ (rise.curvy, g);
        EXPECT_EQ (rise.isLoopStart, i == 0);
        EXPECT_EQ (top.xVal, (double) x0);
        EXPECT_EQ (top.yVal, (double) bars[i]);
        EXPECT_EQ (top.curvy, 0.5f);
        EXPECT_EQ (gateEnd.xVal, (double) xg);
        EXPECT_EQ (gateEnd.yVal, (double) bars[i]);
        EXPECT_EQ (gateEnd.curveStyle, 1);
    }
    // Closes the last step's fall at the end of the axis and carries the sustain flag, so the loop
    // runs from point 0 to point 12.
    const auto& last = d.controlPoints.back();
    EXPECT_EQ (last.xVal, 1.0);
    EXPECT_EQ (last.yVal, 0.0);
    EXPECT_EQ (last.curvy, g);
    EXPECT_TRUE (last.isSustain);

    EXPECT_EQ (d.loopStartIndex, 0);
    EXPECT_EQ (d.sustainIndex, 12);
    EXPECT_TRUE (d.loopEnabled);
    // The whole pattern counts as decay, 4 * 125 ms, which leaves attack and release at 0.
    EXPECT_EQ (d.decayTime, 500.0);
    EXPECT_EQ (d.m_fDecayTimeExternalSet, 500.0);
    EXPECT_EQ (d.m_fAttackTimeExternalSet, 0.0);
    EXPECT_EQ (d.m_fReleaseTimeExternalSet, 0.0);
    EXPECT_EQ (d.m_fSustainLevelExternalSet, 0.0);
}

TEST (CQUOXMSEGDataStepPattern, WithoutGlideEveryStepFallsStraightDown)
{
    CQUOXMSEGData d;
    d.initStepSeqDefaultPattern();
    d.updateStepSeqPattern (0.0f, 50.0f);
    // Without glide a fourth point per step drops the level to 0 at the gate end: 4 * 4 + 1 = 17.
    ASSERT_EQ (d.controlPoints.size(), 17u);
    const auto& fall = d.controlPoints[3];
    // Half of the first step: 0.5 * 0.25 = 0.125, the same x as the gate end before it, so the
    // drop is vertical.
    EXPECT_EQ (fall.xVal, (double) (0.5f * 0.25f));
    EXPECT_EQ (fall.yVal, 0.0);
    EXPECT_EQ (d.controlPoints[2].xVal, fall.xVal);
    EXPECT_EQ (d.controlPoints[0].curvy, 0.0f);
}

TEST (CQUOXMSEGDataStepPattern, InvertedLayoutHoldsTheBarAtTheEndOfEachStep)
{
    CQUOXMSEGData d;
    d.initStepSeqDefaultPattern();
    d.invert = true;
    d.updateStepSeqPattern (0.0f, 40.0f);
    // Four points per step and no closing point, because each step already ends at the start of
    // the next.
    ASSERT_EQ (d.controlPoints.size(), 16u);
    // Step 1: low for 60 % of the step, then the bar 0.8 to its end.
    const auto* p = &d.controlPoints[4];
    const float w = 0.25f;
    EXPECT_EQ (p[0].xVal, (double) (1.0f * w));
    EXPECT_EQ (p[0].yVal, 0.0);
    EXPECT_EQ (p[0].curvy, 0.0f);
    // Step 1 starts at 0.25 and jumps at (1 + 0.6) * 0.25 = 0.4, where two points share one x.
    EXPECT_EQ (p[1].xVal, (double) ((1.0f + 0.6f) * w));
    EXPECT_EQ (p[1].yVal, 0.0);
    EXPECT_EQ (p[2].xVal, p[1].xVal);
    EXPECT_EQ (p[2].yVal, (double) 0.8f);
    EXPECT_EQ (p[3].xVal, (double) (2.0f * w));
    EXPECT_EQ (p[3].yVal, (double) 0.8f);
    EXPECT_TRUE (d.controlPoints.back().isSustain);
    // The sustain flag goes to the last bar's end, since there is no closing point to carry it.
    EXPECT_EQ (d.sustainIndex, 15);
    EXPECT_TRUE (d.controlPoints.front().isLoopStart);

    d.updateStepSeqPattern (30.0f, 40.0f);
    // With glide the low corner before the jump is left out, so a step has three points and a
    // curve of 0.3 leads up to the bar.
    ASSERT_EQ (d.controlPoints.size(), 12u);
    EXPECT_EQ (d.controlPoints[1].curvy, 0.3f);
}

TEST (CQUOXMSEGDataStepPattern, ZeroStepsGiveAPatternWithoutSegments)
{
    CQUOXMSEGData d;
    d.stepLength = 100.0f;
    d.setStepSeqNumSteps (0, 0.0f, 50.0f);
    // The normal layout still adds its closing point, so the list is not empty even with no steps.
    ASSERT_EQ (d.controlPoints.size(), 1u); // only the closing point
    EXPECT_TRUE (d.controlPoints[0].isSustain);
    EXPECT_EQ (d.decayTime, 0.0);

    d.invert = true;
    d.updateStepSeqPattern (0.0f, 50.0f);
    // The inverted layout has no closing point, so here the list is truly empty and the sustain
    // index must fall back to -1.
    EXPECT_TRUE (d.controlPoints.empty());
    EXPECT_EQ (d.sustainIndex, -1);
    d.calcSegmentCoefficients (48000, 0, 0, 0, 0); // nothing to build, nothing to divide
}

TEST (CQUOXMSEGDataStepPattern, FewerStepsKeepTheSurplusBars)
{
    CQUOXMSEGData d;
    d.initStepSeqDefaultPattern();
    d.setStepSeqNumSteps (8, 0.0f, 50.0f);
    ASSERT_EQ (d.stepBars.size(), 8u);
    // Recognisable heights in the four bars that are about to be hidden.
    for (size_t i = 4; i < 8; ++i)
        d.stepBars[i] = 0.1f * (float) i;
    d.setStepSeqNumSteps (4, 0.0f, 50.0f);
    // Lowering the count leaves the bars stored and builds points for four steps only: 4 * 4 + 1 =
    // 17.
    EXPECT_EQ (d.stepBars.size(), 8u);
    EXPECT_EQ (d.controlPoints.size(), 17u);
    // Raising the count again must bring back the edited heights, not defaults, and gives 8 * 4 +
    // 1 = 33 points.
    d.setStepSeqNumSteps (8, 0.0f, 50.0f);
    for (size_t i = 4; i < 8; ++i)
        EXPECT_EQ (d.stepBars[i], 0.1f * (float) i);
    EXPECT_EQ (d.controlPoints.size(), 33u);

    d.setStepSeqNumSteps (100000, 0.0f, 50.0f); // limited, never a runaway allocation
    EXPECT_EQ (d.numSteps, CQUOXMSEGData::kMaxSteps);
    // A negative count is taken as 0, so it can never become a huge unsigned size.
    d.setStepSeqNumSteps (-3, 0.0f, 50.0f);
    EXPECT_EQ (d.numSteps, 0);
}

TEST (CQUOXMSEGDataStepPattern, GateAndGlideOutsidePercentKeepPointsInOrder)
{
    CQUOXMSEGData d;
    d.initStepSeqDefaultPattern();
    // Taken literally, a gate of 180 percent would end step 0 at 1.8 * 0.25 = 0.45, beyond the
    // start of step 1 at 0.25, and a glide of 250 would give a curvy of 2.5.
    d.updateStepSeqPattern (250.0f, 180.0f);
    for (size_t i = 1; i < d.controlPoints.size(); ++i)
        EXPECT_GE (d.controlPoints[i].xVal, d.controlPoints[i - 1].xVal) << i;
    for (const auto& p : d.controlPoints)
        EXPECT_LE (p.curvy, 1.0f);
}

//==============================================================================
TEST (CQUOXMSEGData, CopyTakesEverythingButPositionsChangedAndNeverReallocates)
{
    CQUOXMSEGData source;
    std::vector<MSEGControlPoint> points;
    // Fills the list to its maximum, the hardest case for a copy that must not allocate.
    for (int i = 0; i < CQUOXMSEGData::kMaxControlPoints; ++i)
        points.push_back (makePoint (i / 1023.0, 0.5, 0.3f, i == 1, i == 600, i == 200));
    setPoints (source, points);
    source.stepBars.assign (CQUOXMSEGData::kMaxSteps, 0.7f);
    source.patternName = "copied";
    source.env_mode = 3;
    source.invert = true;
    source.stepSeqIndex = 2;
    source.msegIndex = 4;
    source.m_fAttackSteps = 2.0;
    source.m_fDecaySteps = 3.0;
    source.m_fReleaseSteps = 4.0;
    source.m_bSynch = true;
    source.m_uTimeBeats = 12;
    source.lastSampleRate = 96000;
    setTimes (source, 11.0, 12.0, 13.0);
    source.sustainLevel = source.m_fSustainLevelExternalSet = 0.25;
    source.glide = 10.0f;
    source.gate = 20.0f;
    source.numSteps = 9;
    source.stepLength = 33.0f;
    source.displaySegment[5] = 7;
    source.displayActive[5] = 1;
    // Raised in the source and lowered in the target: the one field whose two values must still
    // differ after the copy.
    source.positionsChanged = 1;

    CQUOXMSEGData target;
    // The vectors' storage addresses before the copy. They stay the same only if the target had
    // already reserved room for the largest shape and number of bars.
    const auto* pointStorage = target.controlPoints.data();
    const auto* barStorage = target.stepBars.data();
    target.positionsChanged = 0;
    target.needsRecalc = 0;
    target.copyDataFrom (source);

    EXPECT_EQ (target.controlPoints.data(), pointStorage);
    EXPECT_EQ (target.stepBars.data(), barStorage);
    ASSERT_EQ (target.controlPoints.size(), points.size());
    EXPECT_EQ (target.controlPoints[600].isSustain, true);
    EXPECT_EQ (target.controlPoints[1023].xVal, 1.0);
    EXPECT_EQ (target.stepBars.size(), (size_t) CQUOXMSEGData::kMaxSteps);
    EXPECT_EQ (target.patternName, "copied");
    EXPECT_EQ (target.env_mode, 3);
    EXPECT_TRUE (target.invert);
    EXPECT_EQ (target.stepSeqIndex, 2);
    EXPECT_EQ (target.msegIndex, 4);
    EXPECT_EQ (target.m_fReleaseSteps, 4.0);
    EXPECT_TRUE (target.m_bSynch);
    EXPECT_EQ (target.m_uTimeBeats, 12);
    EXPECT_EQ (target.lastSampleRate, 96000);
    EXPECT_EQ (target.m_fDecayTimeExternalSet, 12.0);
    EXPECT_EQ (target.releaseTime, 13.0);
    EXPECT_EQ (target.sustainLevel, 0.25);
    EXPECT_EQ (target.glide, 10.0f);
    EXPECT_EQ (target.gate, 20.0f);
    EXPECT_EQ (target.numSteps, 9);
    EXPECT_EQ (target.stepLength, 33.0f);
    // These indexes must match the flags on the copied points, at 600 and 200.
    EXPECT_EQ (target.sustainIndex, 600);
    EXPECT_EQ (target.loopStartIndex, 200);
    EXPECT_TRUE (target.loopEnabled);
    EXPECT_EQ (target.displaySegment[5].load(), 7);
    EXPECT_EQ (target.displayActive[5].load(), 1);
    EXPECT_EQ (target.positionsChanged.load(), 0);
    // The target's own request was cleared above, so the copy must ask for its coefficients to be
    // rebuilt.
    EXPECT_EQ (target.needsRecalc.load(), 1);
    EXPECT_EQ (target.timesChanged.load(), 1);

    // The copy constructor is a separate path and must carry the contents over as well.
    CQUOXMSEGData constructed (source);
    EXPECT_EQ (constructed.controlPoints.size(), points.size());
    EXPECT_EQ (constructed.patternName, "copied");
}

TEST (CQUOXMSEGData, AddControlPointStopsAtTheReservedMaximum)
{
    CQUOXMSEGData d;
    d.controlPoints.clear();
    for (int i = 0; i < CQUOXMSEGData::kMaxControlPoints; ++i)
        ASSERT_TRUE (d.addControlPoint (makePoint (0.0, 0.0)));
    // The refused point carries the sustain flag, so the index check below shows that a refusal
    // leaves no trace there either.
    EXPECT_FALSE (d.addControlPoint (makePoint (1.0, 1.0, 0.5f, false, true)));
    EXPECT_EQ (d.controlPoints.size(), (size_t) CQUOXMSEGData::kMaxControlPoints);
    EXPECT_EQ (d.sustainIndex, -1);
}

TEST (CQUOXMSEGData, FlagIndexesNameTheLastFlaggedPoints)
{
    // Sustain is flagged on points 0 and 2 and loop start on points 0 and 1; in each case the
    // later one wins.
    CQUOXMSEGData d;
    setPoints (d, { makePoint (0.0, 0.0, 0.5f, false, true, true), makePoint (0.3, 1.0, 0.5f, false, false, true),
                    makePoint (0.6, 1.0, 0.5f, false, true), makePoint (1.0, 0.0) });
    EXPECT_EQ (d.loopStartIndex, 1);
    EXPECT_EQ (d.sustainIndex, 2);
    EXPECT_TRUE (d.loopEnabled);
    EXPECT_TRUE (CQUOXMSEGData::hasSustainPoint (d.controlPoints));

    // A sustain flag on the final point does not count, even though point 2 is still flagged: the
    // last flagged point decides, and nothing follows it to release into.
    d.controlPoints.back().isSustain = true;
    EXPECT_FALSE (CQUOXMSEGData::hasSustainPoint (d.controlPoints));
    EXPECT_FALSE (CQUOXMSEGData::hasSustainPoint ({}));
}
