/*
 * Checks the arpeggiator's pattern record: loading a built-in pattern by number, adding steps, and
 * storing to and reading from a value tree. The built-in table is compared with a second copy of
 * the patterns kept here as readable columns. The tree tests first write and read back a good
 * pattern, then feed in damaged trees, each paired with a check of what the record must hold
 * afterwards. Two facts run through them: the step count may be lower than the number of stored
 * steps, which hides the surplus without deleting it, and the changed flag must be raised when the
 * contents are replaced or grown. Tests that look at that flag clear it first.
 */
#include "engine/modulation/CQUOXARPData.h"
#include "engine/modulation/QUOXArpPatternPresets.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// The built-in patterns written out column by column: octaves, semitones, velocities, gates.
struct PatternColumns
{
    // Must equal the loaded record's pattern name to the letter; it also labels failures.
    const char* name;
    // The four strings of a row must hold the same count of numbers: the test takes its length
    // from this one and uses it to index the other three.
    const char* octaves;
    const char* semitones;
    const char* velocities;
    const char* gates;
};

// A row's position is its pattern number, so the order matters: "Default pattern" is 0, "Octaves"
// is 4 and "SEQ Thrills", with 32 steps, is 11. Later tests load patterns by these numbers.
const PatternColumns expectedPatterns[] = {
    { "Default pattern",
      "0 0 1 1",
      "0 0 0 7",
      "127 30 127 60",
      "3 3 3 3" },
    { "Single 75Gate",
      "0",
      "0",
      "127",
      "3" },
    { "Single 50Gate",
      "0",
      "0",
      "127",
      "2" },
    { "Single 25Gate",
      "0",
      "0",
      "127",
      "1" },
    { "Octaves",
      "0 1",
      "0 0",
      "127 127",
      "2 2" },
    { "SEQ RaveChannel",
      "0 0 0 -1 0 0 -1 0 0 0 0 0 1 0 0 0",
      "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
      "110 0 90 110 90 0 110 100 0 0 110 90 100 98 0 90",
      "3 0 3 2 4 3 3 4 3 0 4 3 3 4 0 3" },
    { "SEQ MinorScale",
      "0 0 0 0 0 0 0 1",
      "0 2 3 5 7 8 10 0",
      "127 127 127 127 127 127 127 127",
      "3 3 3 3 3 3 3 3" },
    { "SEQ MajorScale",
      "0 0 0 0 0 0 0 1",
      "0 2 4 5 7 9 11 0",
      "127 127 127 127 127 127 127 127",
      "3 3 3 3 3 3 3 3" },
    { "SEQ Trancer",
      "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
      "8 0 7 0 10 0 7 0 8 0 7 0 3 0 7 0",
      "105 84 112 82 126 94 101 85 67 44 73 55 75 48 83 69",
      "3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3" },
    { "SEQ Chords",
      "-1 0 -2 0 -1 0 0 0 0 0 0 0 0 0 0 0",
      "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
      "100 0 100 0 100 0 63 21 0 100 0 25 60 0 100 100",
      "3 0 2 0 4 3 3 3 0 4 3 3 4 3 3 3" },
    { "SEQ Echoes",
      "0 0 0 0",
      "0 0 0 0",
      "127 100 70 10",
      "3 2 1 1" },
    { "SEQ Thrills",
      "0 0 -1 0 0 -1 0 0 -1 0 0 -1 0 0 -1 0 0 0 -1 0 0 -1 0 0 -1 0 0 -1 0 0 -1 0",
      "10 10 0 10 10 0 10 10 0 3 3 0 2 2 0 0 2 2 0 2 2 0 2 2 0 3 3 0 7 7 0 0",
      "100 100 100 100 100 100 100 100 100 100 100 100 100 100 100 0 100 100 100 100 100 100 100 100 100 100 100 100 100 100 100 0",
      "3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 0 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 0" },
    { "SEQ Trance Hook",
      "0 0 -1 0 0 -1 0 0 -1 0 0 -1 0 0 -1 -1",
      "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
      "100 100 100 100 100 100 100 100 100 100 100 100 100 100 100 100",
      "3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3" },
    { "SEQ Trance Invader",
      "1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
      "0 0 0 8 0 0 7 0 0 10 0 0 3 0 0 10",
      "100 100 80 90 90 70 80 80 90 70 70 90 100 100 90 60",
      "3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3" },
    { "SEQ Minor 7",
      "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
      "0 4 7 11 7 4 0 4 7 11 7 4 0 4 7 11",
      "100 100 80 90 90 70 100 80 90 70 70 90 100 100 90 60",
      "3 2 2 2 2 2 3 2 2 2 2 2 3 2 2 2" },
    { "SEQ Trance Hook Hold",
      "0 0 -1 0 0 -1 0 0 -1 0 0 -1 0 0 -1 -1",
      "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
      "100 100 100 100 100 100 100 100 100 100 100 100 100 100 100 100",
      "4 3 3 3 3 3 4 3 3 4 3 3 4 3 3 3" },
    { "SEQ Trance Invader Hold",
      "1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
      "0 0 0 8 8 0 7 7 0 10 10 0 3 3 0 10",
      "100 100 80 90 90 70 80 80 90 70 70 90 100 100 90 60",
      "4 3 3 4 3 3 4 3 3 4 3 3 4 3 3 3" },
};

// Turns a column into integers by splitting at spaces, so "0 0 -1" gives 0, 0, -1. The empty last
// argument means that no character counts as a quote.
std::vector<int> numbers (const char* text)
{
    std::vector<int> out;
    for (const auto& token : juce::StringArray::fromTokens (text, " ", ""))
        out.push_back (token.getIntValue());
    return out;
}
} // namespace

TEST (CQUOXARPData, SeventeenBuiltInPatternsMatchTheirSteps)
{
    // Fatal on purpose: the loop runs to the preset count and would read past the end of the
    // expected rows if the two lists differed in length.
    ASSERT_EQ (std::size (expectedPatterns), (size_t) kNumArpPatternPresets);
    for (int p = 0; p < kNumArpPatternPresets; ++p)
    {
        const auto& e = expectedPatterns[p];
        SCOPED_TRACE (e.name);
        CQUOXARPData d;
        // A fresh record for each pattern, so nothing can carry over from the one before.
        d.loadPattern (p);
        const auto oct = numbers (e.octaves), semi = numbers (e.semitones), vel = numbers (e.velocities),
                   gate = numbers (e.gates);
        EXPECT_EQ (d.patternName, juce::String (e.name));
        // Both the count and the vector's size must match before the loop, because the steps are
        // indexed without a bounds check and the two values can differ in this class.
        ASSERT_EQ (d.numSteps, (int) oct.size());
        ASSERT_EQ (d.steps.size(), oct.size());
        for (size_t i = 0; i < oct.size(); ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_EQ (d.steps[i].octave, oct[i]);
            EXPECT_EQ (d.steps[i].semitones, semi[i]);
            EXPECT_EQ (d.steps[i].velocity, vel[i]);
            EXPECT_EQ (d.steps[i].gate, gate[i]);
        }
        // Table entries past the step count stay empty.
        for (int i = StepPatternPresets[p].numSteps; i < kArpPatternPresetMaxSteps; ++i)
            ASSERT_EQ (StepPatternPresets[p].velocities[i] | StepPatternPresets[p].gates[i]
                           | StepPatternPresets[p].octaves[i] | StepPatternPresets[p].semitones[i],
                       0);
    }
}

TEST (CQUOXARPData, NewRecordIsUnnamedAndEmptyUntilPatternZeroIsLoaded)
{
    // A new record has no steps yet already counts as changed, so a reader that polls the flag
    // picks it up once without any load.
    CQUOXARPData d;
    EXPECT_EQ (d.patternName, "unnamed");
    EXPECT_EQ (d.numSteps, 0);
    EXPECT_TRUE (d.steps.empty());
    EXPECT_TRUE (d.changed.load());

    // Cleared so that the flag seen below can come from the load alone.
    d.changed = false;
    d.loadPattern (0);
    EXPECT_EQ (d.patternName, "Default pattern");
    EXPECT_EQ (d.numSteps, 4);
    EXPECT_TRUE (d.changed.load());
}

TEST (CQUOXARPData, LoadPatternIgnoresNumbersOutsideTheList)
{
    CQUOXARPData d;
    d.loadPattern (4);
    // The patterns are numbered 0 to 16, so 17 is the first number past the end. Neither bad call
    // may disturb the two steps loaded from pattern 4.
    d.loadPattern (17);
    d.loadPattern (-1);
    EXPECT_EQ (d.patternName, "Octaves");
    EXPECT_EQ (d.numSteps, 2);
}

TEST (CQUOXARPData, AddStepAfterLoweringTheCountBringsBackHiddenSteps)
{
    CQUOXARPData d;
    d.loadPattern (0);
    // Hides steps 2 and 3 of the default pattern; they stay in the vector.
    d.numSteps = 2;
    d.changed = false;
    // While hidden steps exist, adding raises the count from 2 to 3 and then to 4 and drops the
    // values passed in. That is why the old steps, and not 5s and 6s, are expected below.
    EXPECT_TRUE (d.addStep (5, 5, 5, 1));
    EXPECT_TRUE (d.addStep (6, 6, 6, 1));
    EXPECT_TRUE (d.changed.load());
    EXPECT_EQ (d.numSteps, 4);
    ASSERT_EQ (d.steps.size(), 4u);
    // The fields of a step run octave, semitones, velocity, gate.
    EXPECT_EQ (d.steps[2], (ArpStep { 1, 0, 127, 3 }));
    EXPECT_EQ (d.steps[3], (ArpStep { 1, 7, 60, 3 }));

    // Count and vector size are both 4 again, so this call appends a fifth step with the given
    // values.
    EXPECT_TRUE (d.addStep (2, 3, 4, 1));
    EXPECT_EQ (d.steps[4], (ArpStep { 2, 3, 4, 1 }));
}

TEST (CQUOXARPData, AddStepStopsAtTheMaximum)
{
    CQUOXARPData d;
    for (int i = 0; i < CQUOXARPData::kMaxSteps; ++i)
        ASSERT_TRUE (d.addStep (0, 0, 100, 2));
    // The refused step must change neither the count nor the vector.
    EXPECT_FALSE (d.addStep (0, 0, 100, 2));
    EXPECT_EQ (d.numSteps, CQUOXARPData::kMaxSteps);
    EXPECT_EQ (d.steps.size(), (size_t) CQUOXARPData::kMaxSteps);
}

//==============================================================================
TEST (CQUOXARPDataTree, WriteThenReadGivesTheSamePattern)
{
    CQUOXARPData source;
    // Pattern 11 has 32 steps, so a count of 20 leaves twelve hidden.
    source.loadPattern (11);
    source.patternName = "Mine";
    source.numSteps = 20; // the twelve hidden steps are stored too

    juce::ValueTree tree (CQUOXARPData::kTreeType);
    // A stray property and a stray child show that writing empties the tree first rather than
    // adding to it.
    tree.setProperty ("leftover", 1, nullptr);
    tree.appendChild (juce::ValueTree ("junk"), nullptr);
    source.writeToValueTree (tree);

    EXPECT_FALSE (tree.hasProperty ("leftover"));
    // Checked by position as well as by name, so the order in which properties are written is part
    // of the stored form.
    ASSERT_EQ (tree.getNumProperties(), 2);
    EXPECT_EQ (tree.getPropertyName (0).toString(), "patternName");
    EXPECT_EQ (tree.getPropertyName (1).toString(), "numSteps");
    EXPECT_EQ ((int) tree["numSteps"], 20);
    // One child per stored step, not per counted step: 32 although the count says 20.
    ASSERT_EQ (tree.getNumChildren(), 32);
    const auto first = tree.getChild (0);
    EXPECT_EQ (first.getType().toString(), "arpStep0");
    // In the tree gate comes before velocity, the reverse of the order in the step struct.
    const char* order[] = { "octave", "semitones", "gate", "velocity" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (first.getPropertyName (i).toString(), order[i]);

    // Both in memory and through the patch file's XML text.
    const auto viaXml = juce::ValueTree::fromXml (tree.toXmlString());
    // After the trip through XML the property values come back as text, so reading must cope with
    // strings as well as with numbers.
    const juce::ValueTree* trees[] = { &tree, &viaXml };
    for (const auto* t : trees)
    {
        CQUOXARPData read;
        // Starts from a different, one-step pattern, so that a read that did nothing would fail.
        read.loadPattern (3);
        read.changed = false;
        read.readFromValueTree (*t);
        EXPECT_EQ (read.patternName, "Mine");
        EXPECT_EQ (read.numSteps, 20);
        // The twelve hidden steps are in the tree but are not read back, since reading stops at
        // the count.
        ASSERT_EQ (read.steps.size(), 20u);
        for (size_t i = 0; i < 20; ++i)
            EXPECT_EQ (read.steps[i], source.steps[i]) << i;
        EXPECT_TRUE (read.changed.load());
    }
}

TEST (CQUOXARPDataTree, ReadsOnlyAsManyStepsAsTheCountSays)
{
    juce::ValueTree tree (CQUOXARPData::kTreeType);
    tree.setProperty ("patternName", "three", nullptr);
    tree.setProperty ("numSteps", 3, nullptr);
    // Six children against a count of 3; children 3 to 5 must be ignored.
    for (int i = 0; i < 6; ++i)
    {
        juce::ValueTree step ("arpStep" + juce::String (i));
        step.setProperty ("octave", i, nullptr);
        step.setProperty ("semitones", 2 * i, nullptr);
        step.setProperty ("gate", 2, nullptr);
        step.setProperty ("velocity", 100 + i, nullptr);
        tree.appendChild (step, nullptr);
    }
    CQUOXARPData d;
    d.readFromValueTree (tree);
    ASSERT_EQ (d.steps.size(), 3u);
    // Step 2 was written as octave 2, semitones 2 * 2 = 4, velocity 100 + 2 = 102 and gate 2.
    EXPECT_EQ (d.steps[2], (ArpStep { 2, 4, 102, 2 }));
}

namespace
{
struct BadArpTree
{
    // Becomes the test's name once spaces are turned into underscores, so it must be unique and
    // otherwise hold just letters and digits.
    const char* what;
    std::function<juce::ValueTree()> make;
    std::function<void (const CQUOXARPData&)> check;
};

// Takes a var so that a case can give the count as a number or as text, the form it has after
// loading from XML.
juce::ValueTree arpTree (const juce::var& numSteps)
{
    juce::ValueTree tree (CQUOXARPData::kTreeType);
    tree.setProperty ("patternName", "bad", nullptr);
    tree.setProperty ("numSteps", numSteps, nullptr);
    return tree;
}

// The name is checked too: a rejected tree must not leave its own name "bad" on the default steps.
// A fatal failure here ends this helper but not the calling test.
void isPatternZero (const CQUOXARPData& d)
{
    EXPECT_EQ (d.patternName, "Default pattern");
    EXPECT_EQ (d.numSteps, 4);
    ASSERT_EQ (d.steps.size(), 4u);
    EXPECT_EQ (d.steps[3], (ArpStep { 1, 7, 60, 3 }));
}

// A count that is missing, unreadable, below 1 or above the maximum rejects the whole tree in
// favour of pattern 0. With a usable count the tree is kept, and its steps are repaired one value
// at a time.
const BadArpTree badArpTrees[] = {
    { "not a tree", [] { return juce::ValueTree(); }, isPatternZero },
    { "empty tree", [] { return juce::ValueTree (CQUOXARPData::kTreeType); }, isPatternZero },
    { "zero steps", [] { return arpTree (0); }, isPatternZero },
    { "negative steps", [] { return arpTree (-3); }, isPatternZero },
    { "a billion steps", [] { return arpTree ("1000000000"); }, isPatternZero },
    { "twenty digits", [] { return arpTree ("99999999999999999999"); }, isPatternZero },
    { "one past the maximum", [] { return arpTree (CQUOXARPData::kMaxSteps + 1); }, isPatternZero },
    { "a word", [] { return arpTree ("many"); }, isPatternZero },
    { "not a number", [] { return arpTree ("nan"); }, isPatternZero },
    { "missing step", [] {
          // The count promises two steps but one child follows, and that child lacks semitones and
          // gate. Missing values and the missing step read as 0.
          auto t = arpTree (2);
          juce::ValueTree s ("arpStep0");
          s.setProperty ("octave", 1, nullptr);
          s.setProperty ("velocity", 90, nullptr);
          t.appendChild (s, nullptr);
          return t; },
      [] (const CQUOXARPData& d) {
          EXPECT_EQ (d.patternName, "bad");
          ASSERT_EQ (d.steps.size(), 2u);
          EXPECT_EQ (d.steps[0], (ArpStep { 1, 0, 90, 0 }));
          EXPECT_EQ (d.steps[1], (ArpStep { 0, 0, 0, 0 })); } },
    { "values out of range", [] {
          auto t = arpTree (1);
          juce::ValueTree s ("arpStep0");
          s.setProperty ("octave", "4000000000", nullptr);
          s.setProperty ("semitones", -999, nullptr);
          s.setProperty ("gate", 77, nullptr);
          s.setProperty ("velocity", "inf", nullptr);
          t.appendChild (s, nullptr);
          return t; },
      [] (const CQUOXARPData& d) {
          ASSERT_EQ (d.steps.size(), 1u);
          // Each value is limited to its own range: octave down to 10, semitones up to -127,
          // velocity from infinity to 127, gate from 77 to 4. The octave's text also exceeds a
          // 32-bit integer, so it must not wrap on the way.
          EXPECT_EQ (d.steps[0], (ArpStep { 10, -127, 127, 4 })); } },
};

void PrintTo (const BadArpTree& c, std::ostream* os)
{
    *os << c.what;
}

class ArpBadTree : public ::testing::TestWithParam<BadArpTree>
{
};
} // namespace

TEST_P (ArpBadTree, GivesAPlayablePattern)
{
    CQUOXARPData d;
    // Eight steps are in place beforehand, so falling back to pattern 0 has to replace them, not
    // just leave a new record alone.
    d.loadPattern (7);
    d.readFromValueTree (GetParam().make());
    GetParam().check (d);
    // These bounds hold for every case, whether the tree was rejected or repaired: at least one
    // step, and never a count beyond the steps stored.
    EXPECT_GE (d.numSteps, 1);
    EXPECT_LE (d.numSteps, CQUOXARPData::kMaxSteps);
    EXPECT_GE (d.steps.size(), (size_t) d.numSteps);
    EXPECT_TRUE (d.changed.load());
}

INSTANTIATE_TEST_SUITE_P (CQUOXARPDataTree, ArpBadTree, ::testing::ValuesIn (badArpTrees),
                          [] (const auto& p) { return juce::String (p.param.what).replace (" ", "_").toStdString(); });
