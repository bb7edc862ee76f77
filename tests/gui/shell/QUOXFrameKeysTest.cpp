// Real key presses through the X server (xdotool) into a window holding the editor: the way the
// standalone program receives them.
#include "QUOXShellTestSupport.h"

#include "gui/shell/QUOXHeaderComponent.h"

#include <gtest/gtest.h>

namespace
{
bool runXdotool (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);
    if (! process.start (command))
        return false;
    process.waitForProcessToFinish (QUOXWaitBound::kHangMs);
    return process.getExitCode() == 0;
}

bool haveXdotool()
{
    return juce::File ("/usr/bin/xdotool").existsAsFile() && std::getenv ("DISPLAY") != nullptr;
}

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
