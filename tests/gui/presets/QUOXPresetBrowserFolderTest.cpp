// The browser and the preset folder on disk: what a reload, a damaged file, a hidden folder and
// the file manager bring, seen through the editor on the desktop.
#include "QUOXPresetBrowserTestSupport.h"

#include "gui/presets/QUOXPresetFolderOpener.h"
#include "gui/presets/QUOXPresetSearch.h"
#include "gui/presets/QUOXPresetStatusLabel.h"

#include "../../processor/QUOXTestFolder.h"
#include "../QUOXPeerMouse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace
{
// The browser of the rig, its editor on the desktop so that clicks reach it through the peer.
QUOXPresetComponent& openOnDesktop (QUOXPresetBrowserRig& rig)
{
    auto& browser = rig.openBrowser();
    rig.editor->setTopLeftPosition (0, 0);
    rig.editor->addToDesktop (0);
    rig.editor->setVisible (true);
    QUOXGuiTest::pump (50);
    return browser;
}

void clickRow (QUOXPresetComponent& browser, const juce::String& name)
{
    const auto& result = browser.processor->presetData.searchResult;
    for (int row = 0; row < result.size(); ++row)
        if (result[row]->name == name)
        {
            auto& table = browser.presetTable->table;
            clickThroughPeer (table, table.getRowPosition (row, true).getCentre().withX (table.getWidth() / 2));
            return;
        }
    ADD_FAILURE() << "no row " << name;
}

bool sortedByName (const juce::StringArray& names)
{
    // Init stays on top; the rest ascend.
    for (int i = 2; i < names.size(); ++i)
        if (names[i - 1].compare (names[i]) > 0)
            return false;
    return true;
}
} // namespace

TEST (QUOXPresetBrowserFolder, ADamagedPresetShowsItsErrorAndTheErrorStays)
{
    QUOXPresetBrowserRig rig;
    // The first 3000 bytes of a good preset.
    const auto damaged = rig.presetFolder().getChildFile ("Leads/LD Lead Broken.qmp");
    const auto good = rig.fileOf (2).loadFileAsString();
    ASSERT_GT (good.getNumBytesAsUTF8(), (size_t) 3000);
    ASSERT_TRUE (damaged.replaceWithData (good.toRawUTF8(), 3000));
    rig.processor->editCurrentPreset ([] (QUOXPresetElement& e) { e = QUOXPresetElement::makeInit(); });
    rig.processor->rescanPresets();
    auto& browser = openOnDesktop (rig);
    rig.processor->setErrorState (13); // an earlier error, already on the status line
    rig.editor->serviceStatusTimer();

    const int program = rig.programOf (damaged);
    ASSERT_GT (program, 0) << "the file is listed";
    const auto& result = rig.processor->presetData.searchResult;
    juce::String shownName;
    for (auto* e : result)
        if (e->presetID == damaged.getFullPathName())
            shownName = e->name;
    clickRow (browser, shownName);
    // The refused file brings the Init patch.
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return rig.processor->getCurrentPreset().isInit && (rig.processor->patchLoadCounter.load() & 1) == 0; }, 60000));
    auto& label = *rig.frame().headerComponent->statusLabel;
    for (int tick = 0; tick < 3; ++tick)
    {
        rig.editor->serviceStatusTimer();
        EXPECT_EQ (label.getText(), "Error state #6 - preset file not readable") << "tick " << tick;
    }
    EXPECT_TRUE (rig.editor->statusIsError);
    EXPECT_GT (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << "the failed load is reported";
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    QUOXGuiTest::pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 60000);
    rig.editor->removeFromDesktop();
}

TEST (QUOXPresetBrowserFolder, AReloadKeepsTheTableSortedByTheColumnItsHeaderShows)
{
    QUOXPresetBrowserRig rig;
    auto& browser = rig.openBrowser();
    browser.presetTable->sortOrderChanged (QUOXPresetSearch::columnName, true);
    ASSERT_TRUE (sortedByName (rig.shownNames()));
    // The rescan's list comes in file order: Kalimba (Pads/IN ...) after Silk (Leads/ST ...).
    rig.frame().headerComponent->reloadPresets();
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return ! rig.processor->isScanningPresets() && (rig.processor->patchLoadCounter.load() & 1) == 0; }, 60000));
    rig.editor->serviceStatusTimer();
    EXPECT_EQ (browser.presetTable->table.getHeader().getSortColumnId(), QUOXPresetSearch::columnName);
    EXPECT_TRUE (sortedByName (rig.shownNames())) << rig.shownNames().joinIntoString ("|");
    EXPECT_EQ (rig.shownNames().size(), 7);
}

TEST (QUOXPresetBrowserFolder, AHiddenFolderIsInTheFolderTreeAndFiltersTheTable)
{
    QUOXPresetBrowserRig rig;
    rig.processor->editCurrentPreset ([] (QUOXPresetElement& e) {
        e.category = "FX Effect";
        e.name = "Secret Noise";
    });
    const auto hidden = rig.presetFolder().getChildFile (".Hidden/FX Effect Secret Noise.qmp");
    ASSERT_TRUE (hidden.getParentDirectory().createDirectory());
    ASSERT_TRUE (rig.processor->savePatchXMLFile (hidden));
    rig.processor->rescanPresets();
    auto& browser = openOnDesktop (rig);
    auto* item = findItem (browser.rootItems[0].get(), ".Hidden");
    ASSERT_NE (item, nullptr) << "the hidden folder is a row of the tree";
    const auto row = item->getItemPosition (false);
    clickThroughPeer (browser.treeViewFiles, { row.getX() + 30, row.getCentreY() });
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return rig.shownNames().size() == 1; }, 60000)) << rig.shownNames().joinIntoString ("|");
    EXPECT_EQ (rig.shownNames()[0], "Secret Noise");
    rig.editor->removeFromDesktop();
}

TEST (QUOXPresetBrowserFolder, ManageOpensTheFolderInTheFileManagerAndRescansWhenTheUserIsBack)
{
    juce::StringArray launched;
    QUOXPresetFolderOpener::setLauncher ([&launched] (const juce::StringArray& command) {
        launched = command;
        return true;
    });
    {
        QUOXPresetBrowserRig rig;
        auto& browser = openOnDesktop (rig);
        auto* folderRow = findItem (browser.rootItems[0].get(), "Presets");
        ASSERT_NE (folderRow, nullptr);
        folderRow->handleMenuResult (1); // "Manage preset files and folders"
        const juce::StringArray expected { "xdg-open", rig.presetFolder().getFullPathName() };
        EXPECT_EQ (launched, expected) << "one argument, the folder itself";
        ASSERT_TRUE (browser.isWaitingForUserReturn());

        // In the file manager the user adds a preset, then comes back to the editor.
        rig.processor->editCurrentPreset ([] (QUOXPresetElement& e) { e.name = "Managed"; });
        ASSERT_TRUE (rig.processor->savePatchXMLFile (rig.presetFolder().getChildFile ("Pads/PD Pad Managed.qmp")));
        juce::Component elsewhere;
        elsewhere.setWantsKeyboardFocus (true);
        elsewhere.setBounds (1500, 900, 100, 100);
        elsewhere.addToDesktop (0);
        elsewhere.setVisible (true);
        elsewhere.toFront (true);
        elsewhere.grabKeyboardFocus();
        ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return elsewhere.hasKeyboardFocus (false) && browser.isUserAway(); }, 60000));
        EXPECT_FALSE (rig.shownNames().contains ("Managed")) << "no rescan while the user is away";

        rig.editor->toFront (true);
        browser.searchText->grabKeyboardFocus();
        EXPECT_TRUE (QUOXGuiTest::pumpUntil ([&] { return rig.shownNames().contains ("Managed"); }, 60000));
        EXPECT_FALSE (browser.isWaitingForUserReturn());
        elsewhere.removeFromDesktop();
        rig.editor->removeFromDesktop();
    }
    QUOXPresetFolderOpener::setLauncher ({});
}

TEST (QUOXPresetBrowserFolder, StatusMessagesAreDrawnWholeBesideTheButtons)
{
    QUOXPresetBrowserRig rig;
    auto& browser = rig.openBrowser();
    const juce::String messages[] = {
        "The preset could not be written: it keeps its old name.",
        "The old preset file could not be removed: it keeps its old name.",
        "The tags could not be written: the preset file is unchanged.",
        "A preset named \"LD Lead A Rather Long Name For A Lead Sound.qmp\" already exists in this folder.",
        "Short.",
    };
    auto& label = *browser.statusLabel;
    EXPECT_FALSE (label.getBounds().intersects (browser.closeButton->getBounds()));
    EXPECT_FALSE (label.getBounds().intersects (browser.clearFilterButton->getBounds()));
    for (const auto& message : messages)
    {
        browser.showStatus (message);
        const auto area = label.getLocalBounds().toFloat().reduced (2.0f, 1.0f);
        auto glyphs = QUOXPresetStatusLabel::layoutText (label.getFont(), message, area);
        EXPECT_EQ (glyphs.getNumGlyphs(), message.length()) << message;
        const auto box = glyphs.getBoundingBox (0, -1, true);
        EXPECT_TRUE (label.getLocalBounds().toFloat().expanded (0.5f).contains (box)) << message << ": " << box.toString();
        EXPECT_GE (glyphs.getGlyph (0).getBounds().getHeight(), QUOXPresetStatusLabel::kMinimumFontHeight * 0.5f);
    }
}

namespace
{
// Children of this process that ended and were not waited for.
int zombieChildren()
{
    int zombies = 0;
    const auto self = (int) ::getpid();
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        // pid (name) state ppid ...; a file of /proc tells no size, so it is read to its end.
        std::ifstream in (entry.getFile().getChildFile ("stat").getFullPathName().toStdString());
        std::string line;
        std::getline (in, line);
        const auto close = line.rfind (')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields (line.substr (close + 1));
        std::string state;
        int parent = 0;
        if (fields >> state >> parent && state == "Z" && parent == self)
            ++zombies;
    }
    return zombies;
}

// A stand-in for the desktop's opener first on PATH: it notes its arguments, one line a call.
struct FakeOpener
{
    QUOXTestFolder bin;
    juce::File log = bin.child ("calls.txt");
    juce::String oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});

    FakeOpener()
    {
        const auto script = bin.child ("xdg-open");
        EXPECT_TRUE (script.replaceWithText ("#!/bin/sh\necho \"$# $1\" >> '" + log.getFullPathName() + "'\n", false, false, "\n"));
        EXPECT_TRUE (script.setExecutePermission (true));
        ::setenv ("PATH", (bin.get().getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    }
    ~FakeOpener() { ::setenv ("PATH", oldPath.toRawUTF8(), 1); }
    juce::StringArray calls() const { return juce::StringArray::fromLines (log.loadFileAsString().trimEnd()); }
};
} // namespace

// The menu and the user's return to the window go by the X server's keyboard focus, which another
// window on the same server would take (and close the menu): the suite runs with the tests that need
// the focus to themselves.
TEST (QUOXFolderMenuFocus, EveryManageStartsTheFileManagerOnceAndLeavesNoProcessBehind)
{
    ASSERT_TRUE (QUOXGuiTest::closeLeftoverModals (QUOXGuiTest::pumpUntil));
    FakeOpener opener;
    QUOXPresetBrowserRig rig;
    auto& browser = openOnDesktop (rig);
    // The file manager's window, which takes the focus when it opens.
    juce::Component fileManager;
    fileManager.setWantsKeyboardFocus (true);
    fileManager.setBounds (1500, 900, 100, 100);
    const auto expected = "1 " + rig.presetFolder().getFullPathName();
    juce::String launches;
    for (int use = 1; use <= 6; ++use)
    {
        SCOPED_TRACE (use);
        // The user comes back with a right-click on the folder row (the window manager gives the
        // window the focus as the click comes): the browser rescans and rebuilds its trees while
        // the menu shows.
        rig.editor->toFront (true);
        browser.treeViewFiles.grabKeyboardFocus();
        auto* folderRow = findItem (browser.rootItems[0].get(), "Presets");
        ASSERT_NE (folderRow, nullptr);
        const auto row = folderRow->getItemPosition (false);
        clickThroughPeer (browser.treeViewFiles, { row.getX() + 30, row.getCentreY() },
                          juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
        ASSERT_TRUE (QUOXGuiTest::pumpUntil ([] { return QUOXGuiTest::findMenuItem ("Manage preset files and folders") != nullptr; }, 60000));
        ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return ! rig.processor->isScanningPresets() && ! rig.processor->presetData.treesNeedRebuild; }, 60000));
        ASSERT_TRUE (QUOXGuiTest::chooseMenuItem ("Manage preset files and folders"));
        ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return opener.calls().size() >= use; }, 60000)) << "launched " << opener.calls().size() << " times";
        EXPECT_EQ (opener.calls().size(), use);
        EXPECT_EQ (opener.calls()[use - 1], expected) << "the folder is the one argument";
        EXPECT_TRUE (QUOXGuiTest::pumpUntil ([] { return zombieChildren() == 0; }, 60000)) << "an opener that ended was not waited for";

        fileManager.addToDesktop (0);
        fileManager.setVisible (true);
        fileManager.toFront (true);
        fileManager.grabKeyboardFocus();
        ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return fileManager.hasKeyboardFocus (false) && browser.isUserAway(); }, 60000));
    }
    fileManager.removeFromDesktop();
    rig.editor->removeFromDesktop();
}
