/*
 * Makes the arpeggiator editor show a message box in each skin and checks the box's look and feel
 * and button size. Dropping an unreadable file triggers the box, which appears later on the
 * message loop and is then found among the desktop windows. It is saved as a picture and closed
 * with Return before the next skin, since a box left open would be found again in the following
 * round.
 */
#include "QUOXLookAndFeelTestSupport.h"

#include "gui/modulation/QUOXARPEditor.h"

#include "../QUOXGuiTestSupport.h"

using namespace QUOXLookAndFeelTest;

namespace
{
// Returns the first alert window on the desktop, or null, so it serves to wait for both the
// opening and the closing.
juce::AlertWindow* findAlertWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            return alert;
    return nullptr;
}
} // namespace

TEST (QUOXAlertWindow, AMessageBoxOfTheEditorTakesItsSkinAndButtonMetrics)
{
    for (int skinIndex = 0; skinIndex < kNumSkins; ++skinIndex)
    {
        ProcessorFixture fixture;
        auto& p = *fixture.processor;
        // The button size expected below is checked at the default window size.
        p.pluginWidth = p.pluginDefaultWidth;
        p.pluginHeight = p.pluginDefaultHeight;
        auto* skin = p.lookAndFeels[skinIndex];
        QUOXARPEditor editor (&p, &p.engine.m_settingsObject.m_ARPData_changed, &p.engine.m_settingsObject.m_ARPData);
        editor.setLookAndFeel (skin);
        editor.setSize (800, 234);
        editor.addToDesktop (0);
        editor.setVisible (true);

        // A file the arpeggiator cannot read, dropped on it: it says so in a message box.
        editor.filesDropped ({ "/tmp/notes.txt" }, 100, 100);
        juce::AlertWindow* alert = nullptr;
        ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return (alert = findAlertWindow()) != nullptr; }, 60000)) << kSkinNames[skinIndex];
        // Compares addresses, so another instance of the same skin class would not pass.
        EXPECT_EQ (&alert->getLookAndFeel(), static_cast<juce::LookAndFeel*> (skin)) << kSkinNames[skinIndex];
        juce::TextButton* button = nullptr;
        for (auto* child : alert->getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child))
                button = b;
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getWidth(), 168) << kSkinNames[skinIndex];
        EXPECT_EQ (button->getHeight(), 28) << kSkinNames[skinIndex];

        // For looking at: beside the test program, never in the sources.
        const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("lookandfeel-screens");
        folder.createDirectory();
        auto file = folder.getChildFile ("alert-" + juce::String (kSkinNames[skinIndex]) + ".png");
        // JUCE's file stream appends to an existing file, so an old picture would otherwise stay
        // in front of the new one.
        file.deleteFile();
        if (juce::FileOutputStream out (file); out.openedOk())
            juce::PNGImageFormat().writeImageToStream (snapshot (*alert), out);

        // Return in its window closes it, as its one button.
        ASSERT_NE (alert->getPeer(), nullptr);
        alert->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_TRUE (QUOXGuiTest::pumpUntil ([] { return findAlertWindow() == nullptr; }, 60000));
        editor.setLookAndFeel (nullptr);
    }
}
