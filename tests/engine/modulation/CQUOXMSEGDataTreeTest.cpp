/*
 * Checks that envelope shapes and step patterns survive being written to a juce::ValueTree and
 * read back, both directly and through XML text, and that damaged trees still give something
 * playable. The helpers at the top build a known shape, hand-made trees and the expected fallback
 * results. The plain tests each pin one rule of writing or reading. The table of bad trees drives
 * one parameterised test, which reads each tree, runs that row's own check, then applies common
 * range checks and plays the result through an envelope. The boolean passed to the write and read
 * calls selects the format: true for control points, false for step bars.
 */
#include "engine/modulation/CQUOXMSEGData.h"
#include "engine/modulation/CQUOXMSEGEnvelope.h"

#include "engine/modulation/MSEGTestPoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using namespace quox::test;
// A normalised, unsynced five-point shape with every kind of flag.
void makeCustomShape (CQUOXMSEGData& d)
{
    // A new record already holds control points (a fresh one writes four of them), so without this
    // the five points below would be added to the existing ones.
    d.controlPoints.clear();
    d.addControlPoint (makePoint (0.0, 0.0, 0.5f));
    d.addControlPoint (makePoint (0.125, 1.0, 0.8f, true, false, true));
    d.addControlPoint (makePoint (0.3, 0.7, 0.1f, false, false, false, true, 2));
    d.addControlPoint (makePoint (0.55, 0.5, 0.35f, false, true));
    d.addControlPoint (makePoint (1.0, 0.0, 0.9f, false, false, false, true));
    d.patternName = "Wobble";
    d.env_mode = 1;
    d.m_uTimeBeats = 7;
    d.m_fAttackSteps = 2.0;
    d.m_fDecaySteps = 3.5;
    d.m_fReleaseSteps = 0.25;
    d.m_fAttackTimeExternalSet = 12.5;
    d.m_fDecayTimeExternalSet = 40.0;
    d.m_fReleaseTimeExternalSet = 450.0;
    d.updateSegmentTimes();
    d.normalizeControlPoints();
}

// Pass the record under test as a and the reference as b, because the tolerance for the three
// times is scaled by b's value. With 1e-12 and a release of 450 the allowed error is 4.5e-10,
// while a reference time of 0 would demand an exact match. Levels and positions use the tolerance
// unscaled.
void expectSameShape (const CQUOXMSEGData& a, const CQUOXMSEGData& b, double tolerance)
{
    EXPECT_EQ (a.patternName, b.patternName);
    EXPECT_EQ (a.env_mode, b.env_mode);
    EXPECT_EQ (a.m_bSynch, b.m_bSynch);
    EXPECT_EQ (a.m_uTimeBeats, b.m_uTimeBeats);
    EXPECT_EQ (a.m_fAttackSteps, b.m_fAttackSteps);
    EXPECT_EQ (a.m_fDecaySteps, b.m_fDecaySteps);
    EXPECT_EQ (a.m_fReleaseSteps, b.m_fReleaseSteps);
    EXPECT_NEAR (a.m_fAttackTimeExternalSet, b.m_fAttackTimeExternalSet, tolerance * b.m_fAttackTimeExternalSet);
    EXPECT_NEAR (a.m_fDecayTimeExternalSet, b.m_fDecayTimeExternalSet, tolerance * b.m_fDecayTimeExternalSet);
    EXPECT_NEAR (a.m_fReleaseTimeExternalSet, b.m_fReleaseTimeExternalSet, tolerance * b.m_fReleaseTimeExternalSet);
    EXPECT_NEAR (a.m_fSustainLevelExternalSet, b.m_fSustainLevelExternalSet, tolerance);
    EXPECT_EQ (a.sustainIndex, b.sustainIndex);
    EXPECT_EQ (a.loopStartIndex, b.loopStartIndex);
    EXPECT_EQ (a.loopEnabled, b.loopEnabled);
    // Stops here on a size mismatch, since the loop uses the same index into both lists. It leaves
    // only this helper; the calling test carries on.
    ASSERT_EQ (a.controlPoints.size(), b.controlPoints.size());
    for (size_t i = 0; i < a.controlPoints.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto &p = a.controlPoints[i], &q = b.controlPoints[i];
        EXPECT_EQ (p.isDecay, q.isDecay);
        EXPECT_EQ (p.isSustain, q.isSustain);
        EXPECT_EQ (p.isLoopStart, q.isLoopStart);
        EXPECT_EQ (p.isMPELift, q.isMPELift);
        EXPECT_NEAR (p.xVal, q.xVal, tolerance);
        EXPECT_NEAR (p.yVal, q.yVal, tolerance);
        // Compared exactly even after the trip through text, so the written text has to keep
        // enough digits to give back the same float.
        EXPECT_EQ (p.curvy, q.curvy);
        EXPECT_EQ (p.curveStyle, q.curveStyle);
    }
}

// After parsing, the properties are strings instead of numbers and booleans, so reading this copy
// also tests the reader's conversion from text.
juce::ValueTree viaPatchText (const juce::ValueTree& tree)
{
    return juce::ValueTree::fromXml (tree.toXmlString());
}

// The count is a var so that callers can pass an int or raw text such as "1e30". No points are
// added here: the count and the children are set independently, which lets a test make them
// disagree.
juce::ValueTree msegTree (const juce::var& count)
{
    juce::ValueTree tree ("msegData0");
    tree.setProperty ("patternName", "bad", nullptr);
    tree.setProperty ("numControlPoints", count, nullptr);
    return tree;
}

// Sets five of the eight properties the writer produces. isDecay, isLoopStart and isMPELift stay
// absent, so a tree built from these points also relies on the reader coping with missing flags.
// Positions are vars so that text like "nan" can be stored.
juce::ValueTree msegPoint (int i, const juce::var& x, const juce::var& y, bool sustain = false)
{
    juce::ValueTree p ("msegPoint" + juce::String (i));
    p.setProperty ("isSustain", sustain, nullptr);
    p.setProperty ("xVal", x, nullptr);
    p.setProperty ("yVal", y, nullptr);
    p.setProperty ("curvy", 0.5, nullptr);
    p.setProperty ("curveStyle", 1, nullptr);
    return p;
}

// With invert present, as by default, the step count is what decides between the tree's own
// pattern and the default one.
juce::ValueTree stepTree (const juce::var& count, bool withInvert = true)
{
    juce::ValueTree tree ("stepSeqData0");
    tree.setProperty ("patternName", "bad steps", nullptr);
    if (withInvert)
        tree.setProperty ("invert", false, nullptr);
    tree.setProperty ("numSteps", count, nullptr);
    return tree;
}

// Recognises the fallback shape. msegTree names its pattern "bad", so finding "ADR" shows that the
// name in the rejected tree was dropped along with its points.
void isADR (const CQUOXMSEGData& d)
{
    EXPECT_EQ (d.patternName, "ADR");
    ASSERT_EQ (d.controlPoints.size(), 4u);
    EXPECT_EQ (d.controlPoints[1].curvy, 0.8f);
}

void isDefaultSteps (const CQUOXMSEGData& d)
{
    EXPECT_EQ (d.patternName, "Default pattern");
    ASSERT_EQ (d.numSteps, 4);
    EXPECT_EQ (d.stepBars[3], 0.4f);
}
} // namespace

//==============================================================================
TEST (CQUOXMSEGDataTree, MSEGWriteThenReadGivesTheSameShape)
{
    CQUOXMSEGData source;
    makeCustomShape (source);

    juce::ValueTree tree ("msegData2");
    source.writeToValueTree (tree, true);

    // Names are compared by index, so the order in which the writer sets them is checked too.
    // Adding or moving a property means changing this list and the count of 12 together.
    const char* properties[] = { "patternName", "env_mode", "m_bSynch", "m_uTimeBeats", "m_fSustainLevelExternalSet",
                                 "m_fAttackTimeExternalSet", "m_fDecayTimeExternalSet", "m_fReleaseTimeExternalSet",
                                 "m_fAttackSteps", "m_fDecaySteps", "m_fReleaseSteps", "numControlPoints" };
    ASSERT_EQ (tree.getNumProperties(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (tree.getPropertyName (i).toString(), properties[i]);
    ASSERT_EQ (tree.getNumChildren(), 5);
    const char* pointProperties[] = { "isDecay", "isSustain", "isLoopStart", "isMPELift", "xVal", "yVal", "curvy", "curveStyle" };
    for (int c = 0; c < 5; ++c)
    {
        const auto child = tree.getChild (c);
        EXPECT_EQ (child.getType().toString(), "msegPoint" + juce::String (c));
        ASSERT_EQ (child.getNumProperties(), 8);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (child.getPropertyName (i).toString(), pointProperties[i]);
    }

    CQUOXMSEGData read;
    read.readFromValueTree (tree, true, 120.0);
    expectSameShape (read, source, 1e-12);
    // Reading has to raise both flags, even though the shape read equals the one written.
    EXPECT_EQ (read.timesChanged.load(), 1);
    EXPECT_EQ (read.needsRecalc.load(), 1);

    // The patch file keeps every value in text form.
    CQUOXMSEGData fromText;
    fromText.readFromValueTree (viaPatchText (tree), true, 120.0);
    expectSameShape (fromText, source, 1e-12);
}

TEST (CQUOXMSEGDataTree, StepPatternWriteThenReadGivesTheSamePattern)
{
    CQUOXMSEGData source;
    source.initStepSeqDefaultPattern();
    source.patternName = "Stairs";
    source.invert = true;
    source.setStepSeqNumSteps (6, 0.0f, 50.0f);
    // Written straight into the bars after the step count was set, so the source's control points
    // do not follow these two values. That is why the height below is compared with 0.125 and only
    // the number of points with the source.
    source.stepBars[4] = 0.125f;
    source.stepBars[5] = 0.3f;

    juce::ValueTree tree ("stepSeqData1");
    source.writeToValueTree (tree, false);
    ASSERT_EQ (tree.getNumProperties(), 3);
    EXPECT_EQ (tree.getPropertyName (0).toString(), "patternName");
    EXPECT_EQ (tree.getPropertyName (1).toString(), "invert");
    EXPECT_EQ (tree.getPropertyName (2).toString(), "numSteps");
    ASSERT_EQ (tree.getNumChildren(), 6);
    EXPECT_EQ (tree.getChild (5).getType().toString(), "stepSeqStep5");

    for (const auto& t : { tree, viaPatchText (tree) })
    {
        CQUOXMSEGData read;
        // Glide and gate are not among the three stored properties. They are set before the read,
        // because the read rebuilds the points from them, and they match the 0 and 50 given to the
        // source so that the point counts agree.
        read.glide = 0.0f;
        read.gate = 50.0f;
        read.readFromValueTree (t, false, 120.0);
        EXPECT_EQ (read.patternName, "Stairs");
        EXPECT_TRUE (read.invert);
        ASSERT_EQ (read.numSteps, 6);
        ASSERT_EQ (read.stepBars.size(), 6u);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ (read.stepBars[i], source.stepBars[i]) << i;
        // The points are rebuilt from the bars with the record's own glide and gate.
        ASSERT_EQ (read.controlPoints.size(), source.controlPoints.size());
        // Point 18 carries the height of bar 4. Although invert is true it holds 0.125 and not
        // 0.875, so the flag is kept beside the points and not worked into them. The value is
        // exact in binary, which makes plain equality suitable.
        EXPECT_EQ (read.controlPoints[18].yVal, (double) 0.125f);
        // No loop setting is stored for a step pattern, so the read itself has to switch looping
        // on.
        EXPECT_TRUE (read.loopEnabled);
    }
}

TEST (CQUOXMSEGDataTree, WritingReplacesWhateverTheTreeHeld)
{
    juce::ValueTree tree ("msegData0");
    tree.setProperty ("stale", 42, nullptr);
    tree.appendChild (juce::ValueTree ("staleChild"), nullptr);
    CQUOXMSEGData d;
    d.writeToValueTree (tree, false);
    EXPECT_FALSE (tree.hasProperty ("stale"));
    EXPECT_FALSE (tree.getChildWithName ("staleChild").isValid());
    EXPECT_EQ (tree.getNumChildren(), d.numSteps);
    // Writes the other format into the same tree, which must drop the step properties and children
    // from the first write.
    d.writeToValueTree (tree, true);
    EXPECT_FALSE (tree.hasProperty ("invert"));
    EXPECT_EQ (tree.getNumChildren(), 4);
}

TEST (CQUOXMSEGDataTree, MissingSustainLevelComesFromTheLastSustainPoint)
{
    // The sustain level is left out on purpose. Points 1 and 2 are both marked as sustain, with
    // heights 1.0 and 0.5, and the later one decides: index 2, level 0.5.
    auto tree = msegTree (4);
    tree.setProperty ("m_fDecayTimeExternalSet", 100.0, nullptr);
    tree.appendChild (msegPoint (0, 0.0, 0.0), nullptr);
    tree.appendChild (msegPoint (1, 0.2, 1.0, true), nullptr);
    tree.appendChild (msegPoint (2, 0.6, 0.5, true), nullptr);
    tree.appendChild (msegPoint (3, 1.0, 0.0), nullptr);
    CQUOXMSEGData d;
    d.readFromValueTree (tree, true, 120.0);
    EXPECT_EQ (d.sustainIndex, 2);
    EXPECT_EQ (d.sustainLevel, 0.5);
    EXPECT_EQ (d.m_fSustainLevelExternalSet, 0.5);
}

// The stored count decides how many points there are, not the number of children. Points without a
// child stay at position 0 and height 0 with their flags off.
TEST (CQUOXMSEGDataTree, ThreePointsWithOnlyTheFirstChildGiveTwoZeroPoints)
{
    auto tree = msegTree (3);
    tree.appendChild (msegPoint (0, 0.0, 0.75), nullptr);
    CQUOXMSEGData d;
    d.readFromValueTree (tree, true, 120.0);
    ASSERT_EQ (d.controlPoints.size(), 3u);
    EXPECT_EQ (d.controlPoints[0].yVal, 0.75);
    for (size_t i : { 1u, 2u })
    {
        EXPECT_EQ (d.controlPoints[i].xVal, 0.0);
        EXPECT_EQ (d.controlPoints[i].yVal, 0.0);
        EXPECT_FALSE (d.controlPoints[i].isSustain || d.controlPoints[i].isDecay || d.controlPoints[i].isLoopStart);
    }
}

TEST (CQUOXMSEGDataTree, SyncedShapeTakesItsTimesFromTheCurrentTempo)
{
    CQUOXMSEGData source;
    source.initToADSR (0);
    // Set after initToADSR so that the initialisation cannot overwrite the tempo settings.
    source.m_bSynch = true;
    source.m_uTimeBeats = 10; // whole beats
    source.m_fAttackSteps = 1.0;
    source.m_fDecaySteps = 2.0;
    source.m_fReleaseSteps = 4.0;
    juce::ValueTree tree ("msegData0");
    source.writeToValueTree (tree, true);

    CQUOXMSEGData d;
    d.readFromValueTree (tree, true, 60.0); // 1000 ms per beat
    EXPECT_NEAR (d.attackTime, 1000.0, 1e-6);
    EXPECT_NEAR (d.decayTime, 2000.0, 1e-6);
    EXPECT_NEAR (d.releaseTime, 4000.0, 1e-6);
    // The position is the attack's share of the whole length: 1000 / (1000 + 2000 + 4000) = 1/7.
    EXPECT_NEAR (d.controlPoints[1].xVal, 1.0 / 7.0, 1e-6);

    // Without an attack phase only decay and release follow the tempo.
    auto flat = msegTree (3);
    flat.setProperty ("m_bSynch", true, nullptr);
    flat.setProperty ("m_uTimeBeats", 10, nullptr);
    flat.setProperty ("m_fAttackSteps", 1.0, nullptr);
    flat.setProperty ("m_fDecaySteps", 2.0, nullptr);
    // A stored attack time that must not be used. The result has to be 0, neither this 77 nor the
    // 1000 that one step would give at this tempo.
    flat.setProperty ("m_fAttackTimeExternalSet", 77.0, nullptr);
    flat.appendChild (msegPoint (0, 0.0, 0.0), nullptr);
    flat.appendChild (msegPoint (1, 0.5, 1.0), nullptr);
    flat.appendChild (msegPoint (2, 1.0, 0.0), nullptr);
    CQUOXMSEGData e;
    e.readFromValueTree (flat, true, 60.0);
    // The stored step count is kept even though the attack time it would produce is not applied.
    EXPECT_EQ (e.m_fAttackSteps, 1.0);
    EXPECT_EQ (e.attackTime, 0.0);
    EXPECT_NEAR (e.decayTime, 2000.0, 1e-6);
}

TEST (CQUOXMSEGDataTree, StepTreeWithoutInvertGetsTheDefaultPattern)
{
    CQUOXMSEGData d;
    d.readFromValueTree (juce::ValueTree ("stepSeqData0"), false, 120.0);
    isDefaultSteps (d);
    EXPECT_EQ (d.stepBars[0], 1.0f);
    EXPECT_EQ (d.stepBars[1], 0.8f);
    EXPECT_EQ (d.stepBars[2], 0.6f);
}

//==============================================================================
namespace
{
// One row of the table below. The tree is built when the test calls make, so no two cases share a
// tree node, which matters because copies of a ValueTree refer to the same data.
struct BadPatternTree
{
    // Also becomes the test's name once spaces are turned into underscores, so it has to be unique
    // and use only letters, digits, underscores and spaces.
    const char* what;
    bool isMSEG;
    std::function<juce::ValueTree()> make;
    // Holds what is particular to this row. Range and finiteness checks that apply to every row
    // belong in the test body.
    std::function<void (const CQUOXMSEGData&)> check;
};

// Unusable point counts, including 1, fall back to the ADR shape, while 2 is accepted even without
// children. Step counts differ: a word reads as 0 and is kept as an empty pattern, but negative or
// too large counts give the default pattern.
const BadPatternTree badTrees[] = {
    { "mseg not a tree", true, [] { return juce::ValueTree(); }, isADR },
    { "mseg empty tree", true, [] { return juce::ValueTree ("msegData0"); },
      [] (const CQUOXMSEGData& d) { isADR (d); EXPECT_EQ (d.sustainLevel, 0.0); } },
    { "mseg negative count", true, [] { return msegTree (-5); }, isADR },
    { "mseg largest int count", true, [] { return msegTree ("2147483647"); }, isADR },
    { "mseg twenty digit count", true, [] { return msegTree ("99999999999999999999"); }, isADR },
    { "mseg count one past the maximum", true, [] { return msegTree (CQUOXMSEGData::kMaxControlPoints + 1); }, isADR },
    { "mseg count a word", true, [] { return msegTree ("lots"); }, isADR },
    { "mseg count in exponent form", true, [] { return msegTree ("1e30"); }, isADR },
    { "mseg single point", true, [] {
          // The single point is itself valid, so the count alone causes the fallback.
          auto t = msegTree (1);
          t.appendChild (msegPoint (0, 0.5, 0.5), nullptr);
          return t; },
      isADR },
    { "mseg two points without children", true, [] { return msegTree (2); },
      [] (const CQUOXMSEGData& d) { EXPECT_EQ (d.controlPoints.size(), 2u); } },
    { "mseg unreadable positions", true, [] {
          // This row checks only that four points remain. The common checks then require finite
          // positions and heights from 0 to 1, which covers the -4.0 and the infinities.
          auto t = msegTree (4);
          t.appendChild (msegPoint (0, "nan", "nan"), nullptr);
          t.appendChild (msegPoint (1, "inf", 1.0, true), nullptr);
          t.appendChild (msegPoint (2, "-inf", "inf"), nullptr);
          t.appendChild (msegPoint (3, "1e308", -4.0), nullptr);
          return t; },
      [] (const CQUOXMSEGData& d) { EXPECT_EQ (d.controlPoints.size(), 4u); } },
    { "mseg unreadable times", true, [] {
          auto t = msegTree (3);
          t.setProperty ("m_fAttackTimeExternalSet", "nan", nullptr);
          t.setProperty ("m_fDecayTimeExternalSet", -250.0, nullptr);
          t.setProperty ("m_fReleaseTimeExternalSet", "1e400", nullptr);
          t.setProperty ("m_fSustainLevelExternalSet", "inf", nullptr);
          t.setProperty ("m_fAttackSteps", "-inf", nullptr);
          t.appendChild (msegPoint (0, 0.0, 0.0), nullptr);
          t.appendChild (msegPoint (1, 0.5, 1.0, true), nullptr);
          t.appendChild (msegPoint (2, 1.0, 0.0), nullptr);
          return t; },
      [] (const CQUOXMSEGData& d) {
          // Negative and infinite input both end as 0 here. The other unreadable times only have
          // to come out finite, which the common checks test.
          EXPECT_EQ (d.m_fDecayTimeExternalSet, 0.0);
          EXPECT_EQ (d.m_fAttackSteps, 0.0); } },
    { "mseg wild curve", true, [] {
          auto t = msegTree (3);
          t.setProperty ("m_fDecayTimeExternalSet", 10.0, nullptr);
          for (int i = 0; i < 3; ++i)
          {
              // Gives positions 0, 0.5 and 1 with the peak in the middle. The middle curve is
              // infinite and becomes 0.5, while the finite -30 on the outer points is limited to
              // 0.
              auto p = msegPoint (i, i * 0.5, i == 1 ? 1.0 : 0.0);
              p.setProperty ("curvy", i == 1 ? "inf" : "-30", nullptr);
              t.appendChild (p, nullptr);
          }
          return t; },
      [] (const CQUOXMSEGData& d) {
          EXPECT_EQ (d.controlPoints[1].curvy, 0.5f); // unreadable: straight
          EXPECT_EQ (d.controlPoints[2].curvy, 0.0f); } },
    { "mseg synced with a beat division outside the list", true, [] {
          // Combines the fallback, caused by a count of 0, with sync settings that name no known
          // division. The fallback shape must still end up with finite times.
          auto t = msegTree (0);
          t.setProperty ("m_bSynch", true, nullptr);
          t.setProperty ("m_uTimeBeats", -7, nullptr);
          t.setProperty ("m_fDecaySteps", 3.0, nullptr);
          return t; },
      isADR },
    { "steps not a tree", false, [] { return juce::ValueTree(); }, isDefaultSteps },
    { "steps negative count", false, [] { return stepTree (-1); }, isDefaultSteps },
    { "steps a billion", false, [] { return stepTree ("1000000000"); }, isDefaultSteps },
    { "steps one past the maximum", false, [] { return stepTree (CQUOXMSEGData::kMaxSteps + 1); }, isDefaultSteps },
    { "steps count a word", false, [] { return stepTree ("some"); },
      [] (const CQUOXMSEGData& d) { EXPECT_EQ (d.numSteps, 0); } },
    { "steps missing bars", false, [] { return stepTree (3); },
      [] (const CQUOXMSEGData& d) {
          ASSERT_EQ (d.stepBars.size(), 3u);
          EXPECT_EQ (d.stepBars[2], 0.0f); } },
    { "steps unreadable bars", false, [] {
          // Heights outside the range go to the nearest limit, so 5 becomes 1 and -1 becomes 0,
          // whereas "nan" has no nearest limit and becomes 0.
          auto t = stepTree (3);
          const char* bars[] = { "nan", "5", "-1" };
          for (int i = 0; i < 3; ++i)
          {
              juce::ValueTree s ("stepSeqStep" + juce::String (i));
              s.setProperty ("barHeight", bars[i], nullptr);
              t.appendChild (s, nullptr);
          }
          return t; },
      [] (const CQUOXMSEGData& d) {
          ASSERT_EQ (d.stepBars.size(), 3u);
          EXPECT_EQ (d.stepBars[0], 0.0f);
          EXPECT_EQ (d.stepBars[1], 1.0f);
          EXPECT_EQ (d.stepBars[2], 0.0f); } },
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the struct. Failures then show the row's name instead of a dump of its bytes.
void PrintTo (const BadPatternTree& c, std::ostream* os)
{
    *os << c.what;
}

class PatternBadTree : public ::testing::TestWithParam<BadPatternTree>
{
};
} // namespace

TEST_P (PatternBadTree, GivesAFiniteShapeThatPlaysSafely)
{
    const auto& c = GetParam();
    CQUOXMSEGData d;
    // Not one of the stored step properties, so it is given by hand before the read.
    d.stepLength = 20.0f;
    d.readFromValueTree (c.make(), c.isMSEG, 120.0);
    // An ASSERT failing inside the check returns only from the check, so the common checks below
    // still run.
    c.check (d);

    EXPECT_LE (d.controlPoints.size(), (size_t) CQUOXMSEGData::kMaxControlPoints);
    EXPECT_GE (d.numSteps, 0);
    EXPECT_LE (d.numSteps, CQUOXMSEGData::kMaxSteps);
    // The bar list may be longer than the step count but not shorter. For control-point trees the
    // bars are left unconstrained.
    EXPECT_GE (d.stepBars.size(), c.isMSEG ? 0u : (size_t) d.numSteps);
    for (const auto& p : d.controlPoints)
    {
        // Needs its own finiteness test because no range is checked for positions. For heights and
        // curves the range comparisons already fail on NaN.
        EXPECT_TRUE (std::isfinite (p.xVal));
        EXPECT_GE (p.yVal, 0.0);
        EXPECT_LE (p.yVal, 1.0);
        EXPECT_GE (p.curvy, 0.0f);
        EXPECT_LE (p.curvy, 1.0f);
    }
    for (double v : { d.attackTime, d.decayTime, d.releaseTime, d.m_fAttackTimeExternalSet, d.m_fDecayTimeExternalSet,
                      d.m_fReleaseTimeExternalSet, d.sustainLevel, d.m_fSustainLevelExternalSet })
        EXPECT_TRUE (std::isfinite (v));

    // Whatever was read plays: levels stay finite and inside 0 to 1 through note-off.
    MSEGPlayTiming timing;
    // The timing and the record are passed to the player by address, and both are declared before
    // it, so they outlive it.
    timing.sampleRate = 48000;
    CQUOXMSEGEnvelope player;
    player.init (&timing, &d, nullptr, 0);
    player.start();
    std::vector<float> out (4000);
    player.getEnvelopeBlock (out.data(), 0, 2000, false);
    // Falls between two blocks of 2000 samples, about 42 ms each at 48 kHz, so the first half of
    // the buffer is the held note and the second half is what follows note-off.
    player.noteOff (1.0f);
    player.getEnvelopeBlock (out.data(), 2000, 2000, false);
    for (float v : out)
    {
        // ASSERT ends the test at the first bad sample, which avoids up to 4000 repeated failures.
        ASSERT_TRUE (std::isfinite (v));
        ASSERT_GE (v, 0.0f);
        ASSERT_LE (v, 1.0f);
    }
    // Checked after playback, so curve values worked out while playing are covered as well as
    // those left by the read.
    for (const auto& p : d.controlPoints)
    {
        EXPECT_TRUE (std::isfinite (p.curveCoefficient));
        EXPECT_TRUE (std::isfinite (p.curveOffset));
    }
}

// Turns "mseg not a tree" into mseg_not_a_tree, since GoogleTest does not accept spaces in
// parameter names.
INSTANTIATE_TEST_SUITE_P (CQUOXMSEGDataTree, PatternBadTree, ::testing::ValuesIn (badTrees),
                          [] (const auto& p) { return juce::String (p.param.what).replace (" ", "_").toStdString(); });
