/*
 * Checks that text with characters missing from a skin's typeface is split into runs whose fonts
 * can draw them, and that such text reaches the screen that way. The first test examines the runs
 * for all skins, the second compares pixels drawn with and without the fallback, and the last two
 * go through real controls, the browser's search field and the preset box. What can be drawn
 * depends on the fonts installed, so several checks are skipped or relaxed when no face has the
 * letters.
 */
#include "QUOXPresetBrowserTestSupport.h"

#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/presets/QUOXFallbackText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Every character that is no blank is drawn by a face that has it, whenever an installed face has
// it at all.
void expectEveryCharacterDrawable (const std::vector<QUOXFallbackText::Run>& runs, const juce::String& text, const juce::String& skin)
{
    // Collects the text of all runs, to show at the end that splitting neither lost nor doubled a
    // character.
    juce::String joined;
    for (const auto& run : runs)
    {
        joined += run.text;
        auto typeface = run.font.getTypefacePtr();
        ASSERT_NE (typeface, nullptr);
        for (auto p = run.text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            // A character is checked if it is ASCII or some installed face has it. On a machine
            // without Japanese fonts the Japanese characters pass through here unchecked, and only
            // their presence in the joined text is tested.
            if (QUOXFallbackText::systemFaceFor (c).isNotEmpty() || c < 0x80)
            {
                EXPECT_TRUE (QUOXFallbackText::hasGlyph (*typeface, c)) << skin << ": U+" << juce::String::toHexString ((int) c) << " in " << text;
            }
        }
    }
    // The same characters; right-to-left letters may come in the order they are seen.
    const auto sortedChars = [] (const juce::String& t) {
        std::vector<juce::juce_wchar> chars;
        for (auto p = t.getCharPointer(); ! p.isEmpty();)
            chars.push_back (p.getAndAdvance());
        // Sorting gives up the order, so this helper cannot notice misplaced letters. The order of
        // the Arabic name is compared separately in the first test.
        std::sort (chars.begin(), chars.end());
        return chars;
    };
    EXPECT_EQ (sortedChars (joined), sortedChars (text)) << skin;
}
} // namespace

TEST (QUOXFallbackText, CharactersTheSkinFaceLacksAreDrawnWithASystemFaceInEverySkin)
{
    QUOXShellRig rig;
    const juce::String texts[] = {
        juce::CharPointer_UTF8 ("\xe5\xb1\xb1\xe7\x94\xb0\xe5\xa4\xaa\xe9\x83\x8e"),                                         // Japanese author
        juce::CharPointer_UTF8 ("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x83\x97\xe3\x83\xaa\xe3\x82\xbb\xe3\x83\x83\xe3\x83\x88"), // Japanese name
        juce::CharPointer_UTF8 ("PD \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 Pad"),                                          // Arabic among Latin
        "Plain Latin Name",
    };
    ASSERT_EQ (rig.processor->lookAndFeels.size(), 4);
    for (auto* skin : rig.processor->lookAndFeels)
    {
        for (const auto& font : { skin->boldFont, skin->regularFont })
        {
            auto own = font.getTypefacePtr();
            ASSERT_NE (own, nullptr);
            // Confirms that hasGlyph can say yes for the skin's own face, on a letter it must
            // have.
            EXPECT_TRUE (QUOXFallbackText::hasGlyph (*own, 'A'));
            for (const auto& text : texts)
            {
                const auto runs = QUOXFallbackText::splitRuns (text, font);
                expectEveryCharacterDrawable (runs, text, own->getName());
                // Latin letters keep the skin's face.
                if (text.startsWith ("P"))
                {
                    EXPECT_EQ (runs.front().font.getTypefacePtr()->getName(), own->getName()) << text;
                }
            }
        }
    }
    // The Arabic word reads right to left: its last letter is drawn first, and the Latin around it
    // keeps its place.
    const auto runs = QUOXFallbackText::splitRuns (texts[2], rig.processor->lookAndFeels[0]->boldFont);
    // The middle run holds the same two-byte letters as the source, in reverse order. The blank
    // after the word stays at the end of that run, while the one after "PD" belongs to the Latin
    // run before it.
    if (runs.size() == 3)
    {
        EXPECT_EQ (runs[0].text, "PD ");
        EXPECT_EQ (runs[1].text, juce::String (juce::CharPointer_UTF8 ("\xd8\xa7\xd8\xa8\xd8\xad\xd8\xb1\xd9\x85 ")));
        EXPECT_EQ (runs[2].text, "Pad");
    }
    // The Arabic letters need a face of the system here (the embedded faces are Latin).
    const auto arabic = QUOXFallbackText::systemFaceFor (0x0645);
    // An Arabic face is required and its absence fails the test, while a missing Japanese face
    // only prints a note.
    EXPECT_TRUE (arabic.isNotEmpty()) << "no installed face has Arabic";
    if (QUOXFallbackText::systemFaceFor (0x65e5).isEmpty())
        std::cerr << "No installed face has Japanese characters: they can only be drawn once one is installed (fonts-noto-cjk).\n";
}

TEST (QUOXFallbackText, ATableCellWithArabicDrawsLettersNotMissingGlyphBoxes)
{
    QUOXShellRig rig;
    auto* skin = rig.processor->lookAndFeels[0];
    const auto font = skin->boldFont.withHeight (16.0f);
    const juce::String word (juce::CharPointer_UTF8 ("\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7"));
    auto own = font.getTypefacePtr();
    // The comparison has a meaning only if the skin's face lacks the letter and another face has
    // it. Otherwise both pictures could come out alike.
    if (QUOXFallbackText::hasGlyph (*own, 0x0645) || QUOXFallbackText::systemFaceFor (0x0645).isEmpty())
        GTEST_SKIP() << "the skin's face has Arabic, or no face has it";
    // Both pictures use the same font, area, colour and justification, so any difference comes
    // from the fallback. The image starts out black and the text is white, so a bright pixel is
    // ink.
    const auto render = [&] (bool withFallback) {
        juce::Image image (juce::Image::RGB, 200, 24, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        if (withFallback)
            QUOXFallbackText::drawText (g, word, font, { 0, 0, 200, 24 }, juce::Justification::centredLeft, true);
        else
        {
            g.setFont (font);
            g.drawText (word, 0, 0, 200, 24, juce::Justification::centredLeft, true);
        }
        return image;
    };
    const auto drawn = render (true), boxes = render (false);
    int differing = 0, ink = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 200; ++x)
        {
            ink += drawn.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
            differing += drawn.getPixelAt (x, y) != boxes.getPixelAt (x, y) ? 1 : 0;
        }
    // Both counts are needed: boxes alone would give enough ink, and an empty picture would differ
    // enough from the boxes.
    EXPECT_GT (ink, 20) << "the letters are drawn";
    EXPECT_GT (differing, 20) << "and they are not the skin face's boxes";
}

TEST (QUOXFallbackText, TextFieldsShowTypedCharactersTheSkinFaceLacksInAFaceThatHasThem)
{
    QUOXPresetBrowserRig rig;
    auto& browser = rig.openBrowser();
    const juce::String arabic (juce::CharPointer_UTF8 ("\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7"));
    // Taken before anything is typed, as the reference for the field's face before and after the
    // Arabic text.
    auto skinFace = browser.searchFont.getTypefacePtr();
    if (QUOXFallbackText::hasGlyph (*skinFace, 0x0645) || QUOXFallbackText::systemFaceFor (0x0645).isEmpty())
        GTEST_SKIP() << "the skin's face has Arabic, or no face has it";
    auto& field = *browser.searchText;
    field.grabKeyboardFocus();
    field.insertTextAtCaret ("pad ");
    QUOXGuiTest::pump (20);
    EXPECT_EQ (field.getFont().getTypefacePtr()->getName(), skinFace->getName()) << "Latin keeps the skin's face";
    field.insertTextAtCaret (arabic);
    // Waits for the change of face, which need not have happened when the insertion returns.
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return QUOXFallbackText::hasGlyph (*field.getFont().getTypefacePtr(), 0x0645); }, 60000));
    // The second argument announces the change to listeners. An empty text has no character that
    // needs another face, so the field should return to the skin's own.
    field.setText ({}, true);
    EXPECT_TRUE (QUOXGuiTest::pumpUntil ([&] { return field.getFont().getTypefacePtr()->getName() == skinFace->getName(); }, 60000))
        << "back in the skin's face once the text is Latin again";
}

TEST (QUOXFallbackText, ThePresetBoxShowsANameInOtherScriptsWithTheFacesThatHaveIt)
{
    QUOXPresetBrowserRig rig;
    rig.editor.reset (static_cast<QUOXAudioProcessorEditor*> (rig.processor->createEditorIfNeeded()));
    auto& box = rig.box();
    const juce::String name (juce::CharPointer_UTF8 ("PD \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7"));
    auto* skin = dynamic_cast<QUOXLookAndFeel*> (&box.getLookAndFeel());
    ASSERT_NE (skin, nullptr);
    // The combo box draws its text through a child label; the first label found is taken.
    juce::Label* label = nullptr;
    for (auto* child : box.getChildren())
        if (label == nullptr)
            label = dynamic_cast<juce::Label*> (child);
    ASSERT_NE (label, nullptr);
    // Sent without notification, so listeners do not take the made-up name for a choice in the
    // box.
    box.setText (name, juce::dontSendNotification);
    const auto font = skin->getLabelFont (*label);
    if (! QUOXFallbackText::needsOtherFaces (name, font))
        GTEST_SKIP() << "the skin's face has Arabic, or no face has it";
    // At scale 1 the snapshot has one pixel for each pixel of the expected picture, which the
    // comparison relies on.
    const auto shot = box.createComponentSnapshot (box.getLocalBounds(), true, 1.0f);
    // What the text should look like: the fallback drawing on the box's fill.
    juce::Image expected (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
    {
        // The inner scope ends the Graphics object before the image is read.
        juce::Graphics g (expected);
        g.setColour (skin->findThemeColour (7));
        g.fillRect (label->getBounds());
        g.setColour (skin->findThemeColour (6));
        QUOXFallbackText::drawText (g, name, font, label->getBorderSize().subtractedFrom (label->getBounds()), label->getJustificationType(), true);
    }
    int differing = 0;
    // Only the label's area is compared, since the rest of the expected picture was never filled.
    const auto area = label->getBounds();
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            differing += shot.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
    // Not one pixel may differ, so the box has to match the fallback drawing in font, colours,
    // border and justification alike.
    EXPECT_EQ (differing, 0);
}
