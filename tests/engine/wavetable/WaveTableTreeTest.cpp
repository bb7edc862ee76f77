/*
 * Checks how a wavetable is stored in a juce::ValueTree and read back. Tables go through
 * writeToValueTree, the tree is inspected, sent through XML or binary, or spoiled on purpose, and
 * readFromValueTree then fills a new table from it. Samples travel as one hex text per position,
 * eight digits for each float, so the checks compare bit patterns where plain float comparison
 * would not do. makeTable supplies difficult values for the writing tests, while validTree gives a
 * small sound tree to the tests that edit one.
 */
#include "engine/wavetable/CQUOXWaveTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr int kN = CQUOXWaveTable::kCycleLength;

// Copying the bytes with memcpy is the well-defined way to reinterpret them; reading a float
// through a cast integer pointer would break the aliasing rules. For example, 0x3f800000 gives
// 1.0f.
float fromBits (std::uint32_t bits)
{
    float f;
    std::memcpy (&f, &bits, sizeof (f));
    return f;
}

std::uint32_t bitsOf (float f)
{
    std::uint32_t bits;
    std::memcpy (&bits, &f, sizeof (bits));
    return bits;
}

// Position 0: a cycle of awkward values (every float class); position 1 left initial; position 2 a sine.
std::unique_ptr<CQUOXWaveTable> makeTable()
{
    auto table = std::make_unique<CQUOXWaveTable> (nullptr);
    table->waveTableName = "Odd Values.wav";
    for (int i = 0; i < 3; ++i)
        table->addPosition();

    std::vector<float> odd ((size_t) kN);
    // The last three are NaNs with particular payload bits. A decimal text form would lose those
    // bits, as it would the sign of a NaN, so they show that the samples are stored as raw words.
    const float specials[] = { 1.0f, -1.0f, 0.0f, -0.0f, 1e-30f, std::numeric_limits<float>::denorm_min(),
                               std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), fromBits (0x7fc00001u), fromBits (0xffbfffffu),
                               fromBits (0x7f800001u) };
    for (int n = 0; n < kN; ++n)
        odd[(size_t) n] = n < 12 ? specials[n] : (float) std::sin (n * 0.37) * 0.9f;
    // The copies of a cycle holding infinities are of no interest here; only the cycle is stored.
    table->positions[0].naiveTable = odd;
    // The cycle was assigned directly, so the flag has to be cleared by hand. An initial position
    // is written without its samples, and the odd values would not reach the tree.
    table->positions[0].isInitial = false;

    // Five whole periods fit the cycle, so the fifth harmonic is the highest one present. The
    // tests below expect maxHarmonics to be 5 for this position.
    std::vector<float> sine ((size_t) kN);
    for (int n = 0; n < kN; ++n)
        sine[(size_t) n] = (float) std::sin (2.0 * M_PI * 5 * n / kN);
    table->setNaiveTable (2, sine, true, CQUOXWaveTable::kFrequencyModeSharp);
    return table;
}

// XML attributes are text, so numbers such as numPositions come back as strings and the reader has
// to convert them.
juce::ValueTree throughXml (const juce::ValueTree& tree)
{
    const auto text = tree.toXmlString();
    return juce::ValueTree::fromXml (text);
}

// Unlike XML, the binary form keeps the type of each property, so an integer returns as an
// integer.
juce::ValueTree throughBinary (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return juce::ValueTree::readFromData (out.getData(), out.getDataSize());
}

juce::String hexWords (const std::vector<std::uint32_t>& words)
{
    juce::String text;
    // toHexString drops leading zeros, so each word is padded to eight digits: 0x0da24260 gives
    // "da24260" and becomes "0da24260". Without the padding every later sample would shift by one
    // digit.
    for (auto w : words)
        text << juce::String::toHexString ((int) w).paddedLeft ('0', 8);
    return text;
}

// A valid two-position tree as the writer makes it, for the bad-tree cases to break.
juce::ValueTree validTree()
{
    CQUOXWaveTable table (nullptr);
    table.addPosition();
    table.addPosition();
    std::vector<float> cycle ((size_t) kN, 0.25f);
    // Only position 1 gets a cycle. Position 0 stays initial and its child has no naiveTable text,
    // which is why the cases that damage the text work on waveTablePosition1.
    table.setNaiveTable (1, cycle, false, 0);
    juce::ValueTree tree ("oscBank0");
    table.writeToValueTree (tree, nullptr);
    return tree;
}
} // namespace

TEST (WaveTableTree, WritesTheDocumentedForm)
{
    auto table = makeTable();
    juce::ValueTree tree ("oscBank0");
    table->writeToValueTree (tree, nullptr);

    EXPECT_EQ (tree.getType().toString(), "oscBank0");
    ASSERT_EQ (tree.getNumProperties(), 2);
    EXPECT_EQ (tree.getPropertyName (0).toString(), "waveTableName");
    EXPECT_EQ (tree.getPropertyName (1).toString(), "numPositions");
    EXPECT_EQ (tree["waveTableName"].toString(), "Odd Values.wav");
    EXPECT_EQ ((int) tree["numPositions"], 3);
    ASSERT_EQ (tree.getNumChildren(), 3);

    const auto first = tree.getChild (0);
    EXPECT_EQ (first.getType().toString(), "waveTablePosition0");
    // Checked by index, so the order of the properties is fixed as well as their names.
    const char* names[] = { "isInitial", "naiveTable", "maxHarmonics", "numWaveTableFreqs", "wtPos" };
    ASSERT_EQ (first.getNumProperties(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (first.getPropertyName (i).toString(), names[i]);
    const auto text = first["naiveTable"].toString();
    // Eight digits for each of 2048 samples make 16384 characters.
    ASSERT_EQ (text.length(), 16384);
    // Sample n starts at character 8 * n, with the most significant digit first. Characters 32 to
    // 39 are therefore sample 4, the 1e-30f of the special values.
    EXPECT_EQ (text.substring (0, 8), "3f800000");
    EXPECT_EQ (text.substring (8, 16), "bf800000");
    EXPECT_EQ (text.substring (16, 24), "00000000");
    EXPECT_EQ (text.substring (32, 40), "0da24260");

    // An initial position stores no cycle.
    const auto second = tree.getChild (1);
    EXPECT_EQ (second.getType().toString(), "waveTablePosition1");
    EXPECT_TRUE ((bool) second["isInitial"]);
    EXPECT_FALSE (second.hasProperty ("naiveTable"));
    EXPECT_EQ ((int) second["wtPos"], 1);
    EXPECT_EQ ((int) tree.getChild (2)["maxHarmonics"], 5);

    // The written form is kept for the patch writer.
    EXPECT_TRUE (table->lastWrittenTree.isEquivalentTo (tree));
}

TEST (WaveTableTree, RoundTripIsBitExactThroughXmlAndBinary)
{
    auto table = makeTable();
    juce::ValueTree tree ("oscBank2");
    table->writeToValueTree (tree, nullptr);

    for (const auto& stored : { throughXml (tree), throughBinary (tree) })
    {
        CQUOXWaveTable read (nullptr);
        // The sine was built with kFrequencyModeSharp and is read with another mode. The tree
        // written again below must still match, as the mode is not among the stored properties.
        ASSERT_TRUE (read.readFromValueTree (stored, CQUOXWaveTable::kFrequencyModeDull));
        EXPECT_EQ (read.waveTableName, "Odd Values.wav");
        ASSERT_EQ (read.numPositions.load(), 3);
        for (int i = 0; i < 3; ++i)
        {
            const auto& a = table->positions[(size_t) i].naiveTable;
            const auto& b = read.positions[(size_t) i].naiveTable;
            // ASSERT stops at the first sample that differs instead of reporting up to 2048 of
            // them.
            for (int n = 0; n < kN; ++n)
                ASSERT_EQ (bitsOf (a[(size_t) n]), bitsOf (b[(size_t) n])) << "position " << i << " sample " << n;
            EXPECT_EQ (read.positions[(size_t) i].wtPos, i);
            // Every position is regenerated, its copies awaiting their build; a position that was
            // initial stays so, and the next write stores it without samples again.
            EXPECT_EQ (read.positions[(size_t) i].isInitial, table->positions[(size_t) i].isInitial);
            EXPECT_FALSE (read.positions[(size_t) i].needsRegeneration.load());
        }
        const auto& sine = read.positions[2];
        EXPECT_EQ (sine.maxHarmonics, 5);
        ASSERT_EQ (sine.numWaveTableFreqs, 5);
        for (const auto& e : sine.waveTableFreqs)
            EXPECT_EQ (e.needsBuild.load(), 1);
        // The initial position reads back as a silent cycle with its one silent copy.
        EXPECT_EQ (read.positions[1].naiveTable, std::vector<float> ((size_t) kN, 0.0f));
        EXPECT_EQ (read.positions[1].maxHarmonics, 0);
        EXPECT_TRUE (read.positions[1].isInitial);
        // isEquivalentTo compares the type name too, so this tree needs the same name as the first
        // one.
        juce::ValueTree again ("oscBank2");
        read.writeToValueTree (again, nullptr);
        EXPECT_TRUE (again.isEquivalentTo (tree));
    }
}

TEST (WaveTableTree, WritingReplacesAnOlderTable)
{
    auto table = makeTable();
    juce::ValueTree tree ("oscBank1");
    table->writeToValueTree (tree, nullptr);

    CQUOXWaveTable small (nullptr);
    small.addPosition();
    // A property the writer does not know shows that it clears the tree rather than only
    // overwriting its own entries. The two surplus position children of the larger table must go
    // as well.
    tree.setProperty ("leftOver", 1, nullptr);
    small.writeToValueTree (tree, nullptr);
    EXPECT_EQ (tree.getNumProperties(), 2);
    EXPECT_FALSE (tree.hasProperty ("leftOver"));
    ASSERT_EQ (tree.getNumChildren(), 1);
    EXPECT_EQ ((int) tree["numPositions"], 1);
}

TEST (WaveTableTree, UpperCaseDigitsReadAsLowerCase)
{
    auto tree = validTree();
    auto child = tree.getChildWithName ("waveTablePosition1");
    // A ValueTree is a handle to shared data, so setting the property on child changes tree
    // itself. The samples are 0.25f, stored as 3e800000, so there is a letter for the upper case
    // to change.
    child.setProperty ("naiveTable", child["naiveTable"].toString().toUpperCase(), nullptr);
    CQUOXWaveTable read (nullptr);
    ASSERT_TRUE (read.readFromValueTree (tree, 0));
    EXPECT_EQ (read.positions[1].naiveTable[100], 0.25f);
}

// Trees from patch files and host states are outside input: each of these must give a clean false,
// without a crash and without allocating for the claimed sizes.
TEST (WaveTableTree, BadTreesAreRefused)
{
    struct Case
    {
        const char* what;
        // Each function damages one aspect of an otherwise valid tree, so a failure points to the
        // check concerned.
        std::function<void (juce::ValueTree&)> spoil;
    };
    const Case cases[] = {
        { "no positions", [] (juce::ValueTree& t) { t.setProperty ("numPositions", 0, nullptr); } },
        { "negative count", [] (juce::ValueTree& t) { t.setProperty ("numPositions", -3, nullptr); } },
        { "count missing", [] (juce::ValueTree& t) { t.removeProperty ("numPositions", nullptr); } },
        { "count not a number", [] (juce::ValueTree& t) { t.setProperty ("numPositions", "many", nullptr); } },
        { "257 positions", [] (juce::ValueTree& t) { t.setProperty ("numPositions", 257, nullptr); } },
        { "huge count", [] (juce::ValueTree& t) { t.setProperty ("numPositions", 2000000000, nullptr); } },
        { "huge double count", [] (juce::ValueTree& t) { t.setProperty ("numPositions", 1e300, nullptr); } },
        { "more positions claimed than stored", [] (juce::ValueTree& t) { t.setProperty ("numPositions", 3, nullptr); } },
        { "missing first child", [] (juce::ValueTree& t) { t.removeChild (t.getChildWithName ("waveTablePosition0"), nullptr); } },
        { "wrong wtPos", [] (juce::ValueTree& t) { t.getChildWithName ("waveTablePosition1").setProperty ("wtPos", 0, nullptr); } },
        { "wtPos out of range", [] (juce::ValueTree& t) { t.getChildWithName ("waveTablePosition1").setProperty ("wtPos", 1e12, nullptr); } },
        { "short text", [] (juce::ValueTree& t)
          {
              auto c = t.getChildWithName ("waveTablePosition1");
              // Eight digits are exactly one sample. The length stays a multiple of eight, so only
              // a comparison with the full cycle length can notice it.
              c.setProperty ("naiveTable", c["naiveTable"].toString().dropLastCharacters (8), nullptr);
          } },
        { "long text", [] (juce::ValueTree& t)
          {
              auto c = t.getChildWithName ("waveTablePosition1");
              c.setProperty ("naiveTable", c["naiveTable"].toString() + "3f800000", nullptr);
          } },
        { "text missing", [] (juce::ValueTree& t) { t.getChildWithName ("waveTablePosition1").removeProperty ("naiveTable", nullptr); } },
        { "not hex", [] (juce::ValueTree& t)
          {
              auto c = t.getChildWithName ("waveTablePosition1");
              // Character 800 is the first digit of sample 100, and g is the first letter past the
              // hex digits.
              c.setProperty ("naiveTable", c["naiveTable"].toString().replaceSection (800, 1, "g"), nullptr);
          } },
        { "non-ASCII", [] (juce::ValueTree& t)
          {
              auto c = t.getChildWithName ("waveTablePosition1");
              // Two digits give way to one character that takes two bytes in UTF-8. The text has
              // one character less but the same number of bytes, so a check of the byte length
              // alone would let it through.
              c.setProperty ("naiveTable", c["naiveTable"].toString().replaceSection (800, 2, juce::String::fromUTF8 ("\xc3\xa9")), nullptr);
          } },
    };
    for (const auto& c : cases)
    {
        // Built anew for each case, because copies of a ValueTree share their data and the damage
        // would carry over.
        auto tree = validTree();
        c.spoil (tree);
        CQUOXWaveTable read (nullptr);
        EXPECT_FALSE (read.readFromValueTree (tree, 0)) << c.what;
        // A refused read may leave positions behind, but no more than the two that the valid tree
        // holds, whatever count was claimed. The count must also match the vector, so that a loop
        // over numPositions stays inside it.
        EXPECT_LE (read.numPositions.load(), 2) << c.what;
        EXPECT_EQ (read.numPositions.load(), (int) read.positions.size()) << c.what;
        for (const auto& p : read.positions)
            EXPECT_LE (p.numWaveTableFreqs, (int) p.waveTableFreqs.size()) << c.what;
    }
}

TEST (WaveTableTree, WrongWtPosLeavesTheEarlierPositionsRead)
{
    auto table = std::make_unique<CQUOXWaveTable> (nullptr);
    for (int i = 0; i < 3; ++i)
        table->addPosition();
    juce::ValueTree tree ("oscBank3");
    table->writeToValueTree (tree, nullptr);
    // Index 2 is in range for a table of three, so it is the mismatch with the child's own place
    // that has to be noticed.
    tree.getChildWithName ("waveTablePosition1").setProperty ("wtPos", 2, nullptr);

    CQUOXWaveTable read (nullptr);
    EXPECT_FALSE (read.readFromValueTree (tree, 0));
    // A false answer does not mean an untouched table. The three positions exist, position 0 is
    // complete, and position 1, where reading stopped, is still marked for regeneration.
    ASSERT_EQ (read.numPositions.load(), 3);
    EXPECT_FALSE (read.positions[0].needsRegeneration.load());
    EXPECT_TRUE (read.positions[1].needsRegeneration.load());
}

TEST (WaveTableTree, HexWordsOfKnownValues)
{
    auto tree = validTree();
    // The full cycle length is needed even though three samples matter, since a shorter text is
    // refused.
    std::vector<std::uint32_t> words ((size_t) kN, 0u);
    words[0] = 0x3f800000u;
    words[1] = 0xbf800000u;
    words[2] = 0x0da24260u;
    // This text does not come from the writer. A round trip alone would still pass if writer and
    // reader shared a mistake, such as the same wrong digit order.
    tree.getChildWithName ("waveTablePosition1").setProperty ("naiveTable", hexWords (words), nullptr);
    CQUOXWaveTable read (nullptr);
    ASSERT_TRUE (read.readFromValueTree (tree, 0));
    EXPECT_EQ (read.positions[1].naiveTable[0], 1.0f);
    EXPECT_EQ (read.positions[1].naiveTable[1], -1.0f);
    EXPECT_EQ (read.positions[1].naiveTable[2], 1e-30f);
}
