// Typing into "Type in value" as fast as a user does: real clicks and keys through the X server
// (xdotool) into the editor's window, typed while the program runs its message loop, in a window
// of its own (as a host shows the plug-in) and inside a document window (as the standalone
// program does), without and with a window manager.
#include "QUOXShellTestSupport.h"

#include "../QUOXPeerMouse.h"

#include <gtest/gtest.h>

namespace
{
// xdotool running beside the message loop, as a user's hands do beside the program.
struct XdotoolScript
{
    explicit XdotoolScript (const juce::StringArray& arguments)
    {
        juce::StringArray command { "xdotool" };
        command.addArray (arguments);
        started = process.start (command);
    }
    // Runs the message loop until the script has ended.
    bool finish()
    {
        return started && QUOXGuiTest::pumpUntil ([this] { return ! process.isRunning(); }) && process.getExitCode() == 0;
    }
    juce::ChildProcess process;
    bool started = false;
};

// A window manager on the test's display for the test's length, when one is wanted and installed.
struct WindowManager
{
    explicit WindowManager (bool wanted)
    {
        if (wanted && juce::File ("/usr/bin/openbox").existsAsFile())
            running = process.start (juce::StringArray { "openbox", "--sm-disable" }, 0);
    }
    ~WindowManager()
    {
        if (running)
        {
            process.kill();
            process.waitForProcessToFinish (60000);
        }
    }
    juce::ChildProcess process;
    bool running = false;
};

juce::CallOutBox* findBox (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
            return box;
        if (auto* box = findBox (*child))
            return box;
    }
    return nullptr;
}

juce::Component* childNamed (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == name)
            return child;
    return nullptr;
}

// What the box's field last held: followed through every change, so that it is known after a
// close by Escape or Cancel too.
struct FieldRecord : juce::TextEditor::Listener
{
    juce::String text;
    void follow (juce::TextEditor& field)
    {
        text = field.getText();
        field.addListener (this);
    }
    void textEditorTextChanged (juce::TextEditor& field) override { text = field.getText(); }
};

enum class Host
{
    ownWindow,     // the plug-in's editor in a window of its own
    documentWindow // the editor inside a document window, as the standalone program shows it
};

struct Setting
{
    const char* name;
    Host host;
    bool windowManager;
};

// The editor on the desktop in the chosen window, with the keyboard focus inside it.
struct TypingRig
{
    explicit TypingRig (const Setting& s) : wm (s.windowManager)
    {
        auto& editor = rig.openEditor();
        if (s.host == Host::documentWindow)
        {
            document = std::make_unique<juce::DocumentWindow> ("Quillmoth2", juce::Colours::black, juce::DocumentWindow::allButtons);
            document->setUsingNativeTitleBar (true);
            document->setContentNonOwned (&editor, true);
            document->setTopLeftPosition (60, 80);
            document->setVisible (true);
            window = document.get();
        }
        else
        {
            editor.setTopLeftPosition (60, 80);
            editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor.setVisible (true);
            window = &editor;
        }
        window->toFront (true);
    }
    ~TypingRig()
    {
        if (document != nullptr)
            document->clearContentComponent();
        else
            rig.editor->removeFromDesktop();
        document.reset();
    }

    // The window's X id, for clicks at points of the window whatever frame a window manager gave it.
    juce::String windowId() const
    {
        return juce::String ((juce::int64) (juce::pointer_sized_int) window->getPeer()->getNativeHandle());
    }
    bool clickAt (juce::Component& c, juce::Point<int> local, const char* button)
    {
        // The click follows once the program has seen the pointer arrive over the component.
        const auto at = window->getLocalPoint (&c, local);
        return runXdotool ({ "mousemove", "--window", windowId(), juce::String (at.x), juce::String (at.y) })
               && QUOXGuiTest::pumpUntil ([&c] { return c.isMouseOver (true); }) && runXdotool ({ "click", button });
    }
    // On screen and focused: asked for until the server has mapped the window (and a window
    // manager has framed it, which moves it under the clicks aimed at it).
    bool ready()
    {
        auto* peer = window->getPeer();
        if (peer == nullptr || ! window->isShowing() || (wm.running && peer->getFrameSize().getTop() <= 0))
            return false;
        if (! peer->isFocused())
            window->toFront (true);
        return peer->isFocused();
    }

    WindowManager wm;
    QUOXShellRig rig;
    std::unique_ptr<juce::DocumentWindow> document;
    juce::Component* window = nullptr;
};

enum class Close
{
    returnKey,
    escapeKey,
    cancelButton
};
} // namespace

class QUOXTypeInKeys : public ::testing::TestWithParam<Setting>
{
};

// Twenty tries typed as soon as the dialog for "Type in value" shows, the menu worked by mouse and by keys in turn, each try after a box closed by Return,
// Escape or Cancel: every key lands in the field and Return applies all of it.
TEST_P (QUOXTypeInKeys, KeysTypedAsSoonAsTheDialogShowsAllLandInTheField)
{
    if (! haveXdotool())
        GTEST_SKIP() << "needs xdotool and a display";
    ASSERT_TRUE (QUOXGuiTest::closeLeftoverModals (QUOXGuiTest::pumpUntil));
    TypingRig screen (GetParam());
    if (GetParam().windowManager && ! screen.wm.running)
        GTEST_SKIP() << "needs openbox";
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return screen.ready(); }));
    auto& processor = *screen.rig.processor;
    auto* knob = QUOXQuillmothComponent::findChildComponentByID (&screen.rig.frame(), "m_fMasterVolumedB");
    ASSERT_NE (knob, nullptr);

    const Close closes[] = { Close::returnKey, Close::escapeKey, Close::returnKey, Close::cancelButton };
    const char* const texts[] = { "-3", "12" };
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        const juce::String text = texts[attempt % 2];
        const bool byKeyboard = (attempt / 2) % 2 == 1;
        const auto close = closes[attempt % 4];
        const auto what = juce::String ("try ") + juce::String (attempt) + (byKeyboard ? ", menu by keys" : ", menu by mouse");
        SCOPED_TRACE (what.toStdString());
        processor.setParameterText ("m_fMasterVolumedB", "0", false);

        ASSERT_TRUE (screen.clickAt (*knob, knob->getLocalBounds().getCentre(), "3"));
        ASSERT_TRUE (QUOXGuiTest::pumpUntil ([] { return QUOXGuiTest::findMenuItem ("Type in value") != nullptr; }));
        // The menu takes a click only a quarter of a second after it opened (the framework's rule
        // against the opening click's release), and only on the item under the pointer.
        const auto menuShown = juce::Time::getMillisecondCounter();
        if (byKeyboard)
        {
            // The first item that can be chosen is "Type in value".
            ASSERT_TRUE (runXdotool ({ "key", "Down", "Return" }));
        }
        else
        {
            auto* item = QUOXGuiTest::findMenuItem ("Type in value");
            const auto at = item->getScreenBounds().getCentre();
            ASSERT_TRUE (runXdotool ({ "mousemove", juce::String (at.x), juce::String (at.y) }));
            ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] {
                auto* shown = QUOXGuiTest::findMenuItem ("Type in value");
                return shown != nullptr && shown->getAccessibilityHandler()->getCurrentState().isSelected()
                       && juce::Time::getMillisecondCounter() > menuShown + 300;
            }));
            ASSERT_TRUE (runXdotool ({ "click", "1" }));
        }
        // Typed the moment the box is up (a quarter of a second after the click on an idle
        // machine), while the window's focus may still be on its way back.
        ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return findBox (*screen.window) != nullptr; }));
        XdotoolScript typing ({ "type", "--delay", "40", "--", text });
        FieldRecord field;
        auto* dialog = findBox (*screen.window)->getChildComponent (0);
        auto* editor = dynamic_cast<juce::TextEditor*> (childNamed (*dialog, "c_textEditor"));
        ASSERT_NE (editor, nullptr);
        field.follow (*editor);
        ASSERT_TRUE (typing.finish());

        if (close == Close::cancelButton)
        {
            auto* cancel = childNamed (*dialog, "c_Cancel");
            ASSERT_NE (cancel, nullptr);
            ASSERT_TRUE (screen.clickAt (*cancel, cancel->getLocalBounds().getCentre(), "1"));
        }
        else
        {
            ASSERT_TRUE (runXdotool ({ "key", close == Close::returnKey ? "Return" : "Escape" }));
        }
        ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return findBox (*screen.window) == nullptr; }));
        EXPECT_EQ (field.text, text);
        EXPECT_NEAR (QUOXGuiTest::valueOf (processor, "m_fMasterVolumedB"), close == Close::returnKey ? text.getFloatValue() : 0.0f, 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P (Windows, QUOXTypeInKeys,
                          ::testing::Values (Setting { "PlugInWindow", Host::ownWindow, false }, Setting { "StandaloneWindow", Host::documentWindow, false },
                                             Setting { "PlugInWindowManaged", Host::ownWindow, true },
                                             Setting { "StandaloneWindowManaged", Host::documentWindow, true }),
                          [] (const auto& info) { return std::string (info.param.name); });
