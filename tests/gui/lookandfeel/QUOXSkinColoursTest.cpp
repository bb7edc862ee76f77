/*
 * Compares the colours and fonts the skins report with fixed expectations, partly from a
 * tab-separated file and partly written out in the tests. The file is parsed into rows that hold
 * an id and one ARGB value per skin, and the id's spelling decides which lookup a row is checked
 * through. The other tests take the skins from a processor, which ties the order of its list and
 * its current index to the same values.
 */
#include "QUOXLookAndFeelTestSupport.h"

using namespace QUOXLookAndFeelTest;

namespace
{
    // The id stays text because its prefix still matters to the test: "0x" marks a framework
    // colour id in hex, anything else is a decimal theme index.
    struct GoldenRow
    {
        juce::String id;
        std::array<juce::uint32, kNumSkins> argb;
    };

    // The golden colours, resolved from the skins' tables by a script of their own.
    std::vector<GoldenRow> readGolden()
    {
        const auto file = juce::File (QUOX_TEST_DATA_DIR).getChildFile ("skin_colours.tsv");
        juce::StringArray lines;
        lines.addLines (file.loadFileAsString());
        std::vector<GoldenRow> rows;
        // Starts at 1, so the first line of the file is not taken as a row.
        for (int i = 1; i < lines.size(); ++i)
        {
            const auto cells = juce::StringArray::fromTokens (lines[i], "\t", {});
            // A row needs its id and four colours, five cells in all. Blank or damaged lines drop
            // out here and show up later as a wrong row count.
            if (cells.size() != 1 + kNumSkins)
                continue;
            GoldenRow row { cells[0], {} };
            // The 64-bit parse holds a full eight-digit ARGB value such as ff555555 without
            // touching a sign bit.
            for (int s = 0; s < kNumSkins; ++s)
                row.argb[(size_t) s] = (juce::uint32) cells[1 + s].getHexValue64();
            rows.push_back (row);
        }
        return rows;
    }
}

TEST (QUOXSkinColours, EveryThemeAndMeterColourMatchesTheGoldenTable)
{
    // The count must come to 195. Without this stop a file that can't be read would give no rows,
    // and the row loop would pass without checking a colour.
    const auto golden = readGolden();
    // -1, 0 to 174, 175, 1000 and the seventeen meter ids.
    ASSERT_EQ (golden.size(), 1u + 175u + 2u + 17u);

    for (int s = 0; s < kNumSkins; ++s)
    {
        auto skin = makeSkin (s);
        for (const auto& row : golden)
        {
            const bool meter = row.id.startsWith ("0x");
            const auto actual = meter ? skin->findColour ((int) row.id.getHexValue32())
                                      : skin->findThemeColour (row.id.getIntValue());
            EXPECT_EQ (actual.getARGB(), row.argb[(size_t) s])
                << kSkinNames[s] << " id " << row.id << ": " << actual.toDisplayString (true).toStdString();
        }
        // Far outside the table, in both directions.
        for (int id : { std::numeric_limits<int>::min(), -175, 5000, std::numeric_limits<int>::max() })
            EXPECT_EQ (skin->findThemeColour (id).getARGB(), 0xff555555u) << kSkinNames[s] << " id " << id;
    }
}

TEST (QUOXSkinColours, SwitchingTheSkinIndexRecoloursTheDisplayBackground)
{
    ProcessorFixture fixture;
    auto& processor = *fixture.processor;
    ASSERT_EQ (processor.lookAndFeels.size(), kNumSkins);
    // With a fresh data folder there are no stored settings, so this is the index a new processor
    // starts with.
    EXPECT_EQ (processor.skinIndex, 3);
    EXPECT_EQ (processor.getCurrentLookAndFeel().findThemeColour (61).getARGB(), 0xff000000u);
    // A plain assignment is enough: the current skin is looked up from the index on the next call.
    processor.skinIndex = 1;
    EXPECT_EQ (processor.getCurrentLookAndFeel().findThemeColour (61).getARGB(), 0xffadc9e6u);
    EXPECT_EQ (processor.getCurrentLookAndFeel().findThemeColour (61).getARGB(),
               processor.lookAndFeels[1]->findThemeColour (61).getARGB());
}

TEST (QUOXSkinColours, SkinsAreBuiltInOrderWithTheirFrameworkColours)
{
    ProcessorFixture fixture;
    auto& skins = fixture.processor->lookAndFeels;
    ASSERT_EQ (skins.size(), kNumSkins);

    struct Expected { const char* className; juce::uint32 label, editorBackground, editorText; float scale; };
    const Expected expected[kNumSkins] = {
        { "QUOXLookAndFeelThemeDefault", 0xffe2e2e2, 0xff000d00, 0xff657f87, 0.95f },
        { "QUOXLookAndFeelThemeIce", 0xff3b3b42, 0xffadc9e6, 0xff4c456b, 0.85f },
        { "QUOXLookAndFeelThemeTech", 0xffb8b8b8, 0xff170c0c, 0xffd84631, 0.9f },
        { "QUOXLookAndFeelThemeDark", 0xffe2e2e2, 0xff001100, 0xff4ab095, 0.85f },
    };
    for (int s = 0; s < kNumSkins; ++s)
    {
        auto& skin = *skins[s];
        // typeid on a reference to a polymorphic object names its dynamic type. The text differs
        // between compilers and may be decorated, hence the search for a part of it.
        EXPECT_NE (juce::String (typeid (skin).name()).indexOf (expected[s].className), -1) << s;
        EXPECT_EQ (skin.findColour (juce::Label::textColourId).getARGB(), expected[s].label) << s;
        EXPECT_EQ (skin.findColour (juce::TextEditor::backgroundColourId).getARGB(), expected[s].editorBackground) << s;
        EXPECT_EQ (skin.findColour (juce::TextEditor::textColourId).getARGB(), expected[s].editorText) << s;
        EXPECT_FLOAT_EQ (skin.baseFontScale, expected[s].scale);
        // Equal to the base scale as long as no stored font size multiplies it.
        EXPECT_FLOAT_EQ (skin.fontScale, expected[s].scale);
        EXPECT_EQ (skin.findColour (QUOXLookAndFeel::meterScaleColourId).getAlpha(), 0) << s;
        // Only IceCubes has group colours of its own; the others keep the framework's.
        juce::LookAndFeel_V4 framework;
        // Each comparison must be true for skins 0, 2 and 3 and false for skin 1, so both group
        // colours of IceCubes have to differ from the framework's.
        for (int id : { (int) juce::GroupComponent::outlineColourId, (int) juce::GroupComponent::textColourId })
            EXPECT_EQ (skin.findColour (id) == framework.findColour (id), s != 1) << s;
        // The stored fonts keep height 12 in every skin; the skin's scale, 0.85 for instance, is
        // not worked into them.
        EXPECT_FLOAT_EQ (skin.regularFont.getHeight(), 12.0f);
        EXPECT_FALSE (skin.regularFont.isBold());
        EXPECT_FLOAT_EQ (skin.boldFont.getHeight(), 12.0f);
        EXPECT_TRUE (skin.boldFont.isBold());
    }
    EXPECT_EQ (skins[1]->findColour (juce::GroupComponent::outlineColourId).getARGB(), 0xff555555u);
    EXPECT_EQ (skins[1]->findColour (juce::GroupComponent::textColourId).getARGB(), 0xff000000u);
}
