/*
 * Checks which typeface a font name ends up with, by comparing glyph outlines, typeface pointers
 * and rendered pixels. The reference outlines come from the font files on disk, so they don't
 * depend on the lookup under test. Labels are then drawn both through the framework's default
 * look-and-feel and through a skin, and compared with a picture painted by hand. The last test
 * follows the shared default look-and-feel, which exists while at least one processor does and
 * which the label test relies on.
 */
#include "gui/lookandfeel/QUOXFontLookAndFeel.h"
#include "gui/lookandfeel/QUOXSharedDefaultLookAndFeel.h"

#include "QUOXLookAndFeelTestSupport.h"

using namespace QUOXLookAndFeelTest;

namespace
{
    const juce::String kSample ("Quillmoth 0123 WAVE");

    // The outline of the sample text in a typeface, as a comparable text.
    juce::String outlineOf (const juce::Typeface::Ptr& typeface)
    {
        // A missing typeface gives an empty text. Two missing ones would compare equal, which is
        // why callers also check that an outline is not empty.
        if (typeface == nullptr)
            return {};
        juce::Font font (typeface);
        // One fixed height for every outline, so the size of the requested font has no part in the
        // comparison.
        font.setHeight (40.0f);
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, kSample, 0.0f, 40.0f);
        juce::Path path;
        glyphs.createPath (path);
        return path.toString();
    }

    // The reference: the font file in the resources, read from disk and not through the mapping.
    juce::String outlineOfFile (const char* fileName)
    {
        juce::MemoryBlock data;
        juce::File (QUOX_TEST_DATA_DIR).getChildFile ("../../resources/fonts").getChildFile (fileName).loadFileAsData (data);
        return outlineOf (juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize()));
    }
}

TEST (QUOXTypefaces, EachSkinNameResolvesToItsEmbeddedFace)
{
    struct Case { const char* name; const char* file; };
    // The weight is part of the name here: the fonts are requested with the plain style, so "Open
    // Sans Bold" must find the bold file by its name alone. Two names may share a file.
    const Case cases[] = {
        { "Open Sans", "OpenSans-Regular.ttf" },
        { "Open Sans Bold", "OpenSans-Bold.ttf" },
        { "<Sans-Serif>", "OpenSans-Regular.ttf" },
        { "Alte Haas Grotesk", "LiberationSans-Regular.ttf" },
        { "Alte Haas Grotesk Bold", "LiberationSans-Bold.ttf" },
        { "SF UI Display Regular", "InterDisplay-Regular.otf" },
        { "SF UI Display Bold", "InterDisplay-Bold.otf" },
        { "TradeGothic LT", "RobotoCondensed-Regular.ttf" },
        { "TradeGothic LT Bold", "RobotoCondensed-Bold.ttf" },
    };

    // The mapping does not depend on the skin that is asked.
    for (int s : { 0, 2 })
    {
        auto skin = makeSkin (s);
        for (const auto& c : cases)
        {
            const auto expected = outlineOfFile (c.file);
            // Stops before the comparison, where an unreadable font file could otherwise match a
            // failed lookup as two empty texts.
            ASSERT_TRUE (expected.isNotEmpty()) << c.file; // FreeType gives glyphs for every file, OpenType too
            EXPECT_EQ (outlineOf (skin->getTypefaceForFont (juce::Font (c.name, 20.0f, juce::Font::plain))), expected)
                << c.name << " in skin " << s;
        }
    }
}

TEST (QUOXTypefaces, WrongCaseAndUnknownNamesGoToTheFramework)
{
    auto skin = makeSkin (3);
    juce::LookAndFeel_V4 framework;
    const auto openSans = outlineOfFile ("OpenSans-Regular.ttf");
    // The first three differ from embedded names in case alone, the last two match none, so the
    // lookup has to be exact and case-sensitive.
    for (const char* name : { "open sans", "OPEN SANS BOLD", "tradegothic lt", "Code Pro Demo", "Syntax" })
    {
        const juce::Font font (name, 20.0f, juce::Font::plain);
        const auto mapped = outlineOf (skin->getTypefaceForFont (font));
        EXPECT_TRUE (mapped.isNotEmpty()) << name;
        EXPECT_EQ (mapped, outlineOf (framework.getTypefaceForFont (font))) << name;
        // Equality with the framework's answer would prove little if that answer were Open Sans,
        // so the embedded face is ruled out as well.
        EXPECT_NE (mapped, openSans) << name;
    }
}

TEST (QUOXTypefaces, EachFaceIsBuiltOnceAndShared)
{
    auto classic = makeSkin (0);
    auto dark = makeSkin (3);
    const juce::Font font ("TradeGothic LT Bold", 14.0f, juce::Font::plain);
    // Holding the pointer keeps the typeface alive, so equal addresses below mean the same object
    // and not a reused address.
    const auto first = classic->getTypefaceForFont (font);
    EXPECT_EQ (first.get(), classic->getTypefaceForFont (font).get());
    EXPECT_EQ (first.get(), dark->getTypefaceForFont (font).get());
    // "<Sans-Serif>" and "Open Sans" are one file, so one typeface.
    EXPECT_EQ (classic->getTypefaceForFont (juce::Font ("<Sans-Serif>", 12.0f, 0)).get(),
               classic->getTypefaceForFont (juce::Font ("Open Sans", 12.0f, 0)).get());
    // The skin's own fonts hold that typeface.
    EXPECT_EQ (dark->boldFont.getTypefacePtr().get(), first.get());
}

TEST (QUOXTypefaces, ABoldStyledCopyOfARegularFontGetsTheBoldFace)
{
    // Fonts made from an embedded face carry its family name; a style change looks that name up again.
    auto dark = makeSkin (3);
    // A copy; changing its style leaves the skin's own font as it was.
    auto bold = dark->regularFont;
    bold.setBold (true);
    EXPECT_EQ (outlineOf (dark->getTypefaceForFont (bold)), outlineOfFile ("RobotoCondensed-Bold.ttf"));
    auto plain = dark->boldFont;
    plain.setBold (false);
    EXPECT_EQ (outlineOf (dark->getTypefaceForFont (plain)), outlineOfFile ("RobotoCondensed-Regular.ttf"));
}

namespace
{
    juce::Image renderLabel (juce::Label& label)
    {
        // Must match the canvas size in renderText, or samePixels fails on the bounds before it
        // looks at a pixel.
        label.setBounds (0, 0, 300, 40);
        return snapshot (label);
    }

    juce::Image renderText (const juce::Font& font, const juce::String& text, juce::BorderSize<int> border, juce::Colour colour)
    {
        auto image = canvas (300, 40);
        juce::Graphics g (image);
        g.setFont (font);
        g.setColour (colour);
        // Repeats the label's layout: the text area is the bounds less the border, left-aligned
        // and centred vertically, without an ellipsis. Any difference here shifts the glyphs and
        // breaks the exact comparison.
        g.drawText (text, border.subtractedFrom (juce::Rectangle<int> (300, 40)), juce::Justification::centredLeft, false);
        return image;
    }
}

TEST (QUOXTypefaces, PlainLabelsUseTheEmbeddedFaces)
{
    ProcessorFixture fixture; // installs the module's font-only default look-and-feel
    ASSERT_NE (QUOXSharedDefaultLookAndFeel::getShared(), nullptr);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), QUOXSharedDefaultLookAndFeel::getShared());

    juce::MemoryBlock data;
    juce::File (QUOX_TEST_DATA_DIR).getChildFile ("../../resources/fonts/OpenSans-Regular.ttf").loadFileAsData (data);
    const auto openSans = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());

    // A label left at the framework's defaults, drawn by the default look-and-feel.
    {
        // It has no parent and no look-and-feel of its own, so it falls back to the default one.
        juce::Label label ({}, "Plain label text");
        label.setJustificationType (juce::Justification::centredLeft);
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        // This font names no typeface, just a height, so the face comes from the default
        // look-and-feel. The reference font below is built straight from the file's data.
        label.setFont (juce::Font (18.0f));
        juce::Font reference (openSans);
        reference.setHeight (18.0f);
        EXPECT_TRUE (samePixels (renderLabel (label), renderText (reference, "Plain label text", label.getBorderSize(), juce::Colours::white)));
    }

    // A plain label drawn through a skin: the skin's regular face at the label font's height.
    {
        auto& dark = *fixture.processor->lookAndFeels[3];
        juce::Label label ({}, "Plain label text");
        label.setLookAndFeel (&dark);
        label.setJustificationType (juce::Justification::centredLeft);
        const auto image = renderLabel (label);
        auto font = dark.getLabelFont (label);
        // Pointer equality shows that the label's font uses the shared embedded face itself and
        // not another copy of it.
        EXPECT_EQ (font.getTypefacePtr().get(), QUOXLookAndFeel::getEmbeddedTypeface ("TradeGothic LT").get());
        // Paints the expected label in the same order as the skin: background, text, then the
        // outline on top. A different order would change the pixels where text and outline
        // overlap.
        EXPECT_TRUE (samePixels (image, [&] {
            auto expected = canvas (300, 40);
            juce::Graphics g (expected);
            g.fillAll (dark.findThemeColour (4));
            g.setFont (font);
            g.setColour (dark.findThemeColour (0));
            g.drawText ("Plain label text", dark.getLabelBorderSize (label).subtractedFrom (juce::Rectangle<int> (300, 40)),
                        juce::Justification::centredLeft, false);
            g.setColour (dark.findThemeColour (2));
            g.drawRect (juce::Rectangle<float> (300.0f, 40.0f), dark.zoomY);
            return expected;
        }()));
        // The label doesn't own the skin, so it lets go of it before the label is destroyed.
        label.setLookAndFeel (nullptr);
    }
}

TEST (QUOXTypefaces, TheSharedDefaultLivesFromTheFirstToTheLastProcessor)
{
    // Holds only if earlier tests have destroyed their processors; one kept in a static would fail
    // this line.
    EXPECT_EQ (QUOXSharedDefaultLookAndFeel::getNumHolders(), 0);
    {
        ProcessorFixture first;
        auto* shared = QUOXSharedDefaultLookAndFeel::getShared();
        ASSERT_NE (shared, nullptr);
        {
            // The second processor gets its own data folder, declared first so that it outlives
            // that processor.
            QUOXScopedDataFolder folder;
            QUOXAudioProcessor second;
            EXPECT_EQ (QUOXSharedDefaultLookAndFeel::getNumHolders(), 2);
            // The second holder gets the object that is already there, so labels drawn by the
            // first keep the same look-and-feel.
            EXPECT_EQ (QUOXSharedDefaultLookAndFeel::getShared(), shared);
        }
        // Still installed for the remaining processor, and never one of its skins.
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);
        // The cast brings both sides to the same base type, so the addresses are comparable.
        for (auto* skin : first.processor->lookAndFeels)
            EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), static_cast<juce::LookAndFeel*> (skin));
    }
    EXPECT_EQ (QUOXSharedDefaultLookAndFeel::getNumHolders(), 0);
    EXPECT_EQ (QUOXSharedDefaultLookAndFeel::getShared(), nullptr);
    // The framework always supplies some default, so the check is on its type: the cast gives null
    // once the font-only one is no longer installed.
    EXPECT_EQ (dynamic_cast<QUOXFontLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}
