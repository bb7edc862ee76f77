// Typing into "Type in value" as fast as a user does: real clicks and keys through the X server
// (xdotool) into the editor's window, typed while the program runs its message loop, in a window
// of its own (as a host shows the plug-in) and inside a document window (as the standalone
// program does), without and with a window manager.
#include "QUOXShellTestSupport.h"

#include "../QUOXPeerMouse.h"

#include "gui/modulation/QUOXMSEGEditor.h"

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
        // The click follows once the program has seen the pointer arrive over the component. A
        // window just mapped may miss the first motion: the pointer moves again (a pixel aside,
        // then back) until the program sees it, each move a harmless one.
        const auto at = window->getLocalPoint (&c, local);
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) QUOXWaitBound::kHangMs;
        for (int nudge = 0; ! c.isMouseOver (true); ++nudge)
        {
            if (juce::Time::getMillisecondCounter() > deadline
                || ! runXdotool ({ "mousemove", "--window", windowId(), juce::String (at.x + (nudge % 2)), juce::String (at.y) }))
                return false;
            QUOXGuiTest::pumpUntil ([&c] { return c.isMouseOver (true); }, 1000);
        }
        return runXdotool ({ "mousemove", "--window", windowId(), juce::String (at.x), juce::String (at.y), "click", button });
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

// What is typed into: a control under the pointer whose menu has a type-in item.
struct Target
{
    juce::Component* control = nullptr;
    std::function<juce::Point<int>()> at; // where to click, in the control (asked before each try)
    juce::String item;       // the menu item that opens the dialog
    int downs = 1;           // Down presses that reach the item from the menu's top
    const char* texts[2];    // typed in turn
    // Puts the value back before a try, and checks it after one (applied or left as it was).
    std::function<void()> reset;
    std::function<void (const juce::String& typed, bool applied)> check;
};

// Twenty tries typed as soon as the dialog shows, the menu worked by mouse and by keys in turn,
// each try after a box closed by Return, Escape or Cancel: every key lands in the field and
// Return applies all of it.
void typeTwentyTimes (TypingRig& screen, const Target& target)
{
    auto* control = target.control;
    const Close closes[] = { Close::returnKey, Close::escapeKey, Close::returnKey, Close::cancelButton };
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        const juce::String text = target.texts[attempt % 2];
        const bool byKeyboard = (attempt / 2) % 2 == 1;
        const auto close = closes[attempt % 4];
        const auto what = juce::String ("try ") + juce::String (attempt) + (byKeyboard ? ", menu by keys" : ", menu by mouse");
        SCOPED_TRACE (what.toStdString());
        target.reset();

        const auto at = target.at();
        ASSERT_GE (at.x, 0);
        ASSERT_TRUE (screen.clickAt (*control, at, "3"));
        ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return QUOXGuiTest::findMenuItem (target.item) != nullptr; }));
        // The menu takes a click only a quarter of a second after it opened (the framework's rule
        // against the opening click's release), and only on the item under the pointer.
        const auto menuShown = juce::Time::getMillisecondCounter();
        if (byKeyboard)
        {
            juce::StringArray keys { "key" };
            for (int i = 0; i < target.downs; ++i)
                keys.add ("Down");
            keys.add ("Return");
            ASSERT_TRUE (runXdotool (keys));
        }
        else
        {
            auto* item = QUOXGuiTest::findMenuItem (target.item);
            const auto at = item->getScreenBounds().getCentre();
            ASSERT_TRUE (runXdotool ({ "mousemove", juce::String (at.x), juce::String (at.y) }));
            ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] {
                auto* shown = QUOXGuiTest::findMenuItem (target.item);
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
        target.check (text, close == Close::returnKey);
    }
}

template <typename Wanted>
Wanted* findShowing (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* wanted = dynamic_cast<Wanted*> (child); wanted != nullptr && wanted->isShowing())
            return wanted;
        if (auto* found = findShowing<Wanted> (*child))
            return found;
    }
    return nullptr;
}
} // namespace

class QUOXTypeInKeys : public ::testing::TestWithParam<Setting>
{
protected:
    // The editor on screen and focused, or the reason the test cannot run.
    std::unique_ptr<TypingRig> openScreen()
    {
        if (! haveXdotool())
        {
            skipReason = "needs xdotool and a display";
            return nullptr;
        }
        EXPECT_TRUE (QUOXGuiTest::closeLeftoverModals (QUOXGuiTest::pumpUntil));
        auto screen = std::make_unique<TypingRig> (GetParam());
        if (GetParam().windowManager && ! screen->wm.running)
        {
            skipReason = "needs openbox";
            return nullptr;
        }
        EXPECT_TRUE (QUOXGuiTest::pumpUntil ([&] { return screen->ready(); }));
        return screen;
    }
    std::string skipReason;
};

TEST_P (QUOXTypeInKeys, KeysTypedAsSoonAsTheValueDialogShowsAllLandInTheField)
{
    auto screen = openScreen();
    if (screen == nullptr)
        GTEST_SKIP() << skipReason;
    auto& processor = *screen->rig.processor;
    Target volume;
    volume.control = QUOXQuillmothComponent::findChildComponentByID (&screen->rig.frame(), "m_fMasterVolumedB");
    ASSERT_NE (volume.control, nullptr);
    volume.at = [&volume] { return volume.control->getLocalBounds().getCentre(); };
    volume.item = "Type in value";
    volume.downs = 1; // the first item that can be chosen
    volume.texts[0] = "-3";
    volume.texts[1] = "12";
    volume.reset = [&] { processor.setParameterText ("m_fMasterVolumedB", "0", false); };
    volume.check = [&] (const juce::String& typed, bool applied) {
        EXPECT_NEAR (QUOXGuiTest::valueOf (processor, "m_fMasterVolumedB"), applied ? typed.getFloatValue() : 0.0f, 1e-3f);
    };
    typeTwentyTimes (*screen, volume);
}

TEST_P (QUOXTypeInKeys, KeysTypedAsSoonAsTheMSEGPointDialogShowsAllLandInTheField)
{
    auto screen = openScreen();
    if (screen == nullptr)
        GTEST_SKIP() << skipReason;
    screen->rig.frame().tabbedComponent->setCurrentTabIndex (QUOXQuillmothComponent::tabLFOMsegEnv);
    QUOXMSEGEditor* mseg = nullptr;
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return (mseg = findShowing<QUOXMSEGEditor> (screen->rig.frame())) != nullptr; }));
    Target point;
    point.control = mseg;
    // The first control point past the start, found where the editor's own hit test finds it (a
    // typed y value moves it).
    point.at = [mseg] {
        for (int x = 0; x < mseg->getWidth(); x += 2)
            for (int y = 0; y < mseg->getHeight(); y += 2)
                if (const auto hit = mseg->findHit ((float) x, (float) y, 1.0f); hit.index == 1 && ! hit.isSegment)
                    return juce::Point<int> (x, y);
        return juce::Point<int> (-1, -1);
    };
    point.item = "Type in y value";
    point.downs = 3; // past "Delete control point" and "Type in x value"
    point.texts[0] = "0.25";
    point.texts[1] = "0.75";
    point.reset = [] {};
    point.check = [] (const juce::String&, bool) {};
    typeTwentyTimes (*screen, point);
}

INSTANTIATE_TEST_SUITE_P (Windows, QUOXTypeInKeys,
                          ::testing::Values (Setting { "PlugInWindow", Host::ownWindow, false }, Setting { "StandaloneWindow", Host::documentWindow, false },
                                             Setting { "PlugInWindowManaged", Host::ownWindow, true },
                                             Setting { "StandaloneWindowManaged", Host::documentWindow, true }),
                          [] (const auto& info) { return std::string (info.param.name); });
