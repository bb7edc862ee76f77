// Text carets blink only in the editor that has the keyboard focus: unfocused editors keep no
// timer of their own, and the blinking moves with the focus.
#include "gui/lookandfeel/QUOXFocusedCaret.h"
#include "gui/lookandfeel/QUOXFontLookAndFeel.h"
#include "tests/gui/QUOXGuiTestSupport.h"
#include "tests/gui/QUOXPeerMouse.h"
#include "tests/gui/lookandfeel/QUOXLookAndFeelTestSupport.h"

namespace
{
// Searches depth first, beginning with the component itself, because a text editor keeps its caret
// inside nested children. Returns null if the look and feel made some other kind of caret.
QUOXFocusedCaret* caretOf (juce::Component& c)
{
    if (auto* caret = dynamic_cast<QUOXFocusedCaret*> (&c))
        return caret;
    for (auto* child : c.getChildren())
        if (auto* caret = caretOf (*child))
            return caret;
    return nullptr;
}
} // namespace

TEST (QUOXFocusedCaret, OnlyTheFocusedEditorsCaretBlinksInTheSkinsAndTheModuleDefault)
{
    auto skin = QUOXLookAndFeelTest::makeSkin (0);
    QUOXFontLookAndFeel moduleDefault;
    // Runs the same steps for a full skin and for the plain font look and feel, as each has to
    // supply this caret by itself.
    for (juce::LookAndFeel* lookAndFeel : { static_cast<juce::LookAndFeel*> (skin.get()), static_cast<juce::LookAndFeel*> (&moduleDefault) })
    {
        juce::Component content;
        content.setLookAndFeel (lookAndFeel);
        content.setSize (300, 100);
        juce::TextEditor first, second;
        for (auto* editor : { &first, &second })
            content.addAndMakeVisible (editor);
        first.setBounds (10, 10, 200, 24);
        second.setBounds (10, 50, 200, 24);
        first.setText ("first");
        second.setText ("second");
        // Keyboard focus needs a real window, so the content gets one before focus is asked for.
        QUOXGuiTest::PeerWindow window (content, 300, 100);

        auto* a = caretOf (first);
        auto* b = caretOf (second);
        ASSERT_NE (a, nullptr);
        ASSERT_NE (b, nullptr);
        EXPECT_FALSE (a->isBlinking());
        EXPECT_FALSE (b->isBlinking());
        EXPECT_FALSE (a->isVisible());

        window.window.toFront (true);
        first.grabKeyboardFocus();
        ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return first.hasKeyboardFocus (false); }, 60000));
        EXPECT_TRUE (a->isBlinking());
        EXPECT_TRUE (a->isVisible()) << "a placed caret shows at once";
        EXPECT_FALSE (b->isBlinking());

        // Moving the focus must do both halves: stop and hide the first caret, and start the
        // second.
        second.grabKeyboardFocus();
        ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return second.hasKeyboardFocus (false); }, 60000));
        EXPECT_FALSE (a->isBlinking());
        EXPECT_FALSE (a->isVisible());
        EXPECT_TRUE (b->isBlinking());
        // Blinking switches visibility on and off, so the test waits for a hidden moment instead
        // of checking visibility at one instant. The focus stays put, so only the blink can hide
        // it.
        EXPECT_TRUE (QUOXGuiTest::pumpUntil ([&] { return ! b->isVisible(); }, 60000)) << "and it blinks";
        content.setLookAndFeel (nullptr);
    }
}
