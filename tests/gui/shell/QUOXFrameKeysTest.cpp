// Real key presses through the X server (xdotool) into a window holding the editor: the way the
// standalone program receives them.
#include "QUOXShellTestSupport.h"

#include "gui/shell/QUOXHeaderComponent.h"

#include <gtest/gtest.h>

namespace
{
struct ClickCounter : juce::Button::Listener
{
    int clicks = 0;
    void buttonClicked (juce::Button*) override { ++clicks; }
};

// The editor on the desktop with the keyboard focus on a component inside the frame.
struct OnScreenEditor
{
    QUOXShellRig rig;
    juce::Component* focusTarget = nullptr;

    OnScreenEditor()
    {
        auto& editor = rig.openEditor();
        editor.setTopLeftPosition (0, 0);
        editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor.setVisible (true);
        QUOXGuiTest::pumpUntil ([&editor] { return editor.isShowing(); });
        focusTarget = rig.frame().getPage (QUOXQuillmothComponent::tabFilter);
        rig.frame().tabbedComponent->setCurrentTabIndex (QUOXQuillmothComponent::tabFilter);
        focusTarget->setWantsKeyboardFocus (true);
        editor.toFront (true);
        focusTarget->grabKeyboardFocus();
        runXdotool ({ "mousemove", "600", "400" });
        // Keys go to the window the X server has focused: wait until it is ours.
        QUOXGuiTest::pumpUntil ([this, &editor] {
            auto* peer = editor.getPeer();
            return peer != nullptr && peer->isFocused() && focusTarget->hasKeyboardFocus (false);
        });
    }
    ~OnScreenEditor() { rig.editor->removeFromDesktop(); }

    // Sends the key through the X server and runs the message loop until `arrived` holds.
    bool key (const juce::String& action, const juce::String& name, const std::function<bool()>& arrived)
    {
        return runXdotool ({ action, name }) && QUOXGuiTest::pumpUntil (arrived);
    }
};
} // namespace

TEST (QUOXFrameKeys, UnusedKeysAreLeftToTheHost)
{
    QUOXShellRig rig;
    rig.openEditor();
    auto& frame = rig.frame();
    // The wavetable editor's page uses Ctrl + letters of its own; on the other pages they are free.
    frame.tabbedComponent->setCurrentTabIndex (QUOXQuillmothComponent::tabFilter);
    for (const auto& key : { juce::KeyPress (juce::KeyPress::pageUpKey), juce::KeyPress (juce::KeyPress::pageDownKey),
                             juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0), juce::KeyPress (juce::KeyPress::F5Key) })
        EXPECT_FALSE (frame.keyPressed (key, &frame)) << key.getTextDescription();
    EXPECT_TRUE (frame.keyPressed (juce::KeyPress ('y'), &frame)) << "a note key of the on-screen keyboard";
    EXPECT_FALSE (frame.keyStateChanged (true, &frame)) << "no note key is down";
}

TEST (QUOXFrameKeys, PageUpAndDownReachThePresetButtonsWithFocusInsideTheFrame)
{
    if (! haveXdotool())
        GTEST_SKIP() << "needs xdotool and a display";
    OnScreenEditor screen;
    ASSERT_TRUE (screen.focusTarget->hasKeyboardFocus (false));
    auto& header = *screen.rig.frame().headerComponent;
    ClickCounter up, down;
    header.c_PresetUp->addListener (&up);
    header.c_PresetDown->addListener (&down);
    EXPECT_TRUE (screen.key ("key", "Prior", [&] { return up.clicks == 1; }));
    EXPECT_TRUE (screen.key ("key", "Next", [&] { return down.clicks == 1; }));
    EXPECT_TRUE (screen.key ("key", "Next", [&] { return down.clicks == 2; }));
    EXPECT_EQ (up.clicks, 1);
    EXPECT_EQ (down.clicks, 2);
    header.c_PresetUp->removeListener (&up);
    header.c_PresetDown->removeListener (&down);
}

TEST (QUOXFrameKeys, NoteKeysPlayTheProcessorKeyboardWithFocusInsideTheFrame)
{
    if (! haveXdotool())
        GTEST_SKIP() << "needs xdotool and a display";
    OnScreenEditor screen;
    auto& state = screen.rig.processor->keyboardState;
    struct Case
    {
        const char* key;
        int note;
    };
    // Both rows of the map from octave 4: the first key and the B that ends each row.
    const Case cases[] = { { "y", 48 }, { "m", 59 }, { "q", 60 }, { "u", 71 } };
    for (const auto& c : cases)
    {
        EXPECT_TRUE (screen.key ("keydown", c.key, [&] { return state.isNoteOnForChannels (0xffff, c.note); })) << c.key;
        EXPECT_TRUE (screen.key ("keyup", c.key, [&] { return ! state.isNoteOnForChannels (0xffff, c.note); })) << c.key;
    }
}

TEST (QUOXFrameKeys, ANoteKeyHeldWhenTheKeysCanNoLongerReachTheFrameIsReleased)
{
    if (! haveXdotool())
        GTEST_SKIP() << "needs xdotool and a display";
    struct Case
    {
        const char* name;
        // Moves the focus away while "q" is held; true when it got there.
        std::function<bool (OnScreenEditor&, juce::Component& elsewhere)> moveFocus;
    };
    const Case cases[] = {
        { "click into a text field",
          [] (OnScreenEditor& screen, juce::Component&) {
              // The preset browser's search field.
              dynamic_cast<juce::ComboBox&> (*screen.rig.frame().headerComponent->c_Preset).showPopup();
              auto* editorField = dynamic_cast<juce::TextEditor*> (
                  QUOXQuillmothComponent::findChildComponentByID (&screen.rig.frame(), "m_searchText"));
              if (editorField == nullptr)
                  return false;
              const auto at = editorField->getScreenBounds().getCentre();
              runXdotool ({ "mousemove", juce::String (at.x), juce::String (at.y), "click", "1" });
              return QUOXGuiTest::pumpUntil ([editorField] { return editorField->hasKeyboardFocus (false); }, 60000);
          } },
        { "another window takes the focus",
          [] (OnScreenEditor&, juce::Component& elsewhere) {
              elsewhere.toFront (true);
              elsewhere.grabKeyboardFocus();
              return QUOXGuiTest::pumpUntil ([&elsewhere] { return elsewhere.hasKeyboardFocus (false); }, 60000);
          } },
    };
    for (const auto& c : cases)
    {
        OnScreenEditor screen;
        juce::Component elsewhere;
        elsewhere.setWantsKeyboardFocus (true);
        elsewhere.setBounds (1500, 900, 100, 100);
        elsewhere.addToDesktop (0);
        elsewhere.setVisible (true);
        auto& state = screen.rig.processor->keyboardState;
        const int note = 60; // "q", an octave above "y"
        runXdotool ({ "keydown", "q" });
        ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return state.isNoteOnForChannels (0xffff, note); }, 60000)) << c.name;
        ASSERT_TRUE (c.moveFocus (screen, elsewhere)) << c.name;
        runXdotool ({ "keyup", "q" });
        EXPECT_TRUE (QUOXGuiTest::pumpUntil ([&] { return ! state.isNoteOnForChannels (0xffff, note); }, 60000)) << c.name;
        elsewhere.removeFromDesktop();
    }
}
