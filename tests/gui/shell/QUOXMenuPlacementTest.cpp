// The editor's menus open where the user clicked: real clicks through the X server (xdotool)
// into the editor's window, then the menu window's place on the screen.
#include "../presets/QUOXPresetBrowserTestSupport.h"

#include "gui/panels/QUOXLogoComponent.h"
#include "gui/presets/QUOXComboPreset.h"
#include "gui/presets/QUOXPresetComponent.h"
#include "gui/shell/QUOXHeaderComponent.h"
#include "gui/wavetableviews/QUOXOscilloscope.h"

#include <gtest/gtest.h>

namespace
{
// JUCE opens a popup menu as a desktop window of its own named "menu", so the desktop's top-level
// components are searched, not the editor's children. Returns null while no menu is open. The
// pointer belongs to JUCE and is good only until the menu closes.
juce::Component* findOpenMenu()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isVisible())
            return c;
    return nullptr;
}

// Searches depth first and returns the first match, testing a child before its own children; root
// itself is not tested. Since isShowing() is required, components on hidden tabs are passed over.
// Returns null when nothing matches.
template <typename Wanted>
Wanted* findShowing (juce::Component& root, const std::function<bool (Wanted&)>& accept)
{
    for (auto* child : root.getChildren())
    {
        if (auto* wanted = dynamic_cast<Wanted*> (child); wanted != nullptr && wanted->isShowing() && accept (*wanted))
            return wanted;
        if (auto* found = findShowing<Wanted> (*child, accept))
            return found;
    }
    return nullptr;
}

// The editor at the screen's top-left over a folder of two presets, the browser closed.
struct MenuRig : QUOXShellRig
{
    MenuRig()
    {
        const auto folder = dataFolder.get().getChildFile ("Presets");
        folder.getChildFile ("Leads").createDirectory();
        for (const auto* name : { "Leads/LD One.qmp", "Leads/LD Two.qmp" })
            processor->savePatchXMLFile (folder.getChildFile (name));
        processor->presetRootFolder = folder.getFullPathName();
        processor->rescanPresets();
        // Created after the scan, so the browser has the two presets to list. The rig's editor
        // pointer owns it.
        editor.reset (static_cast<QUOXAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        editor->setSize (1420, 820);
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pump (200);
    }
    // Runs before the base class is torn down, so the window is off the desktop while the editor
    // still exists.
    ~MenuRig() { editor->removeFromDesktop(); }

    QUOXPresetComponent& openBrowser()
    {
        auto& box = *dynamic_cast<QUOXComboPreset*> (frame().headerComponent->c_Preset.get());
        box.showPopup();
        pump (100);
        // Read only after showPopup() and some pumping, when the browser is open and laid out.
        return *box.presetBrowser;
    }
};

struct MenuCase
{
    const char* name;
    const char* button; // xdotool's button: 1 left, 3 right
    // Brings the control on screen and gives the point to click, in screen coordinates.
    std::function<juce::Point<int> (MenuRig&)> prepare;
};

// fx and fy are fractions of the size, counted from the top left: in a control 200 pixels wide at
// x = 50, an fx of 0.8 gives 50 + 160 = 210.
juce::Point<int> pointIn (juce::Component& c, float fx, float fy)
{
    const auto b = c.getScreenBounds();
    return { b.getX() + juce::roundToInt (fx * (float) b.getWidth()), b.getY() + juce::roundToInt (fy * (float) b.getHeight()) };
}

const MenuCase kMenus[] = {
    { "zoom menu of the logo", "1",
      [] (MenuRig& rig) { return pointIn (*rig.frame().logoComponent->c_screenSize, 0.8f, 0.8f); } },
    { "row menu of the preset table", "3",
      [] (MenuRig& rig) {
          auto& table = rig.openBrowser().presetTable->table;
          // Row 1 is the second preset. With false the position leaves out scrolling, which fits
          // as long as the table stands at its top.
          const auto row = table.getRowPosition (1, false);
          return table.getScreenPosition() + juce::Point<int> (table.getWidth() * 3 / 4, row.getCentreY());
      } },
    { "folder menu of the folder tree", "3",
      [] (MenuRig& rig) {
          auto& browser = rig.openBrowser();
          // The result is used unchecked: it relies on the "Leads" folder that MenuRig creates
          // before the scan.
          auto* item = findItem (browser.rootItems[0].get(), "Leads");
          const auto row = item->getItemPosition (false);
          return browser.treeViewFiles.getScreenPosition() + juce::Point<int> (row.getX() + 20, row.getCentreY());
      } },
    { "edit menu of the wavetable editor's view", "3",
      [] (MenuRig& rig) {
          rig.frame().tabbedComponent->setCurrentTabIndex (QUOXQuillmothComponent::tabWTEditor);
          rig.pump (100);
          auto* view = findShowing<QUOXOscilloscope> (rig.frame(), [] (QUOXOscilloscope& v) { return v.isEditorInstance(); });
          // A view that is not found gives a negative point, which stops the test before a click
          // is sent.
          return view != nullptr ? pointIn (*view, 0.7f, 0.6f) : juce::Point<int> (-1, -1);
      } },
};
} // namespace

TEST (QUOXMenuPlacement, EveryMenuOpensAtTheMousePosition)
{
    if (! haveXdotool())
        GTEST_SKIP() << "needs xdotool and a display";
    for (const auto& c : kMenus)
    {
        // Each case gets a fresh editor, so a popup or tab opened for one menu does not cover the
        // control of the next.
        MenuRig rig;
        const auto at = c.prepare (rig);
        ASSERT_GE (at.x, 0) << c.name;
        ASSERT_TRUE (runXdotool ({ "mousemove", juce::String (at.x), juce::String (at.y), "click", c.button })) << c.name;
        // The click travels through the X server, so the menu appears some time after xdotool has
        // returned.
        ASSERT_TRUE (QUOXGuiTest::pumpUntil ([] { return findOpenMenu() != nullptr; }, 60000)) << c.name;
        const auto menu = findOpenMenu()->getScreenBounds();
        // The menu's corner stands at the pointer (a few pixels of border aside).
        EXPECT_TRUE (menu.expanded (8).contains (at)) << c.name << ": menu at " << menu.toString() << ", mouse at " << at.toString();
        juce::PopupMenu::dismissAllActiveMenus();
        // The menu closes asynchronously. If the loop went on at once, the next case could find
        // this old menu and measure it.
        ASSERT_TRUE (QUOXGuiTest::pumpUntil ([] { return findOpenMenu() == nullptr; }, 60000));
    }
}
