/*
 * Drives the open preset browser through its tree rows, table and key handler, calling the
 * handlers directly in place of mouse and menu input, and checks the index, the rows and the
 * painted result. The rows are a snapshot: after a test changes favorites or banks in the index,
 * the trees must be rebuilt and the rows looked up again. The last test puts special file system
 * entries among the presets to check what a scan accepts.
 */
#include "QUOXPresetBrowserTestSupport.h"

#include "gui/lookandfeel/QUOXLookAndFeel.h"

#include "../../processor/QUOXSpecialEntries.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace
{
// The first column of the row picture in which any channel is above the background's.
int firstInkColumn (QUOXValueTreeItem& item, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        // The inner scope ends the Graphics object before the pixels are read, so that pending
        // drawing is finished.
        juce::Graphics g (image);
        item.paintItem (g, width, height);
    }
    // Columns are the outer loop, so the first hit is the leftmost one. Alpha of 40 or less does
    // not count as ink, and a row without ink gives -1.
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (image.getPixelAt (x, y).getAlpha() > 40)
                return x;
    return -1;
}
} // namespace

TEST (QUOXPresetTree, RowsShowCountsIconsAndMappingTexts)
{
    QUOXPresetBrowserRig rig;
    auto& browser = rig.openBrowser();
    auto& index = rig.processor->presetData;
    const auto id = rig.fileOf (4).getFullPathName();
    index.addPresetToFavorites (id, 1);
    // The second path belongs to no preset, yet its row must keep its place and show dashes,
    // because the row number is the position in the bank.
    index.programChangeBanks[0] = { id, "/gone.qmp" };
    browser.rebuildPresetTrees();

    auto* bankA = findItem (browser.rootItems[0].get(), "Bank A");
    ASSERT_NE (bankA, nullptr);
    ASSERT_EQ (bankA->getNumSubItems(), 2);
    EXPECT_EQ (bankA->getSubItem (0)->getUniqueName(), "0: PD Pad Warm Air");
    EXPECT_EQ (bankA->getSubItem (1)->getUniqueName(), "1: ---");
    EXPECT_EQ (browser.rootItems[1]->getNumSubItems(), 28);
    EXPECT_EQ (findItem (browser.rootItems[0].get(), "Presets")->getNumSubItems(), 3) << "Bass, Leads, Pads";

    // The "Stars" and folder rows start their text after a 10-pixel icon; others at 4 pixels.
    rig.processor->pluginWidth = rig.processor->pluginDefaultWidth;
    EXPECT_LE (firstInkColumn (*findItem (browser.rootItems[0].get(), "Favorites 1"), 200, 20), 6);
    EXPECT_LE (firstInkColumn (*findItem (browser.rootItems[0].get(), "Stars"), 200, 20), 1) << "the star icon";
    EXPECT_TRUE (findItem (browser.rootItems[0].get(), "Favorites 2")->getOwnerView() == &browser.treeViewFiles);
    EXPECT_FALSE (browser.rootItems[0]->canBeSelected());
}

TEST (QUOXPresetTree, MenuCommandsClearAGroupAndDeleteSelectedMappingsLastFirst)
{
    QUOXPresetBrowserRig rig;
    auto& browser = rig.openBrowser();
    auto& index = rig.processor->presetData;
    // Groups count from 0 in the index and from 1 in the rows, so group 0 is Favorites 1. Preset 1
    // goes into two groups, to show that clearing one leaves the other.
    index.addPresetToFavorites (rig.fileOf (0).getFullPathName(), 0);
    index.addPresetToFavorites (rig.fileOf (1).getFullPathName(), 0);
    index.addPresetToFavorites (rig.fileOf (1).getFullPathName(), 2);
    for (int i = 0; i < 6; ++i)
        index.programChangeBanks[2].add (rig.fileOf (i).getFullPathName());
    browser.rebuildPresetTrees();

    findItem (browser.rootItems[0].get(), "Favorites 1")->handleMenuResult (1);
    EXPECT_EQ (index.favoritesCount[0], 0);
    EXPECT_EQ (index.favoritesCount[2], 1) << "other groups stay";

    auto* bankC = findItem (browser.rootItems[0].get(), "Bank C");
    ASSERT_EQ (bankC->getNumSubItems(), 6);
    bankC->getSubItem (2)->setSelected (true, true, juce::dontSendNotification);
    // The second argument, false here, keeps row 2 selected beside row 5.
    bankC->getSubItem (5)->setSelected (true, false, juce::dontSendNotification);
    dynamic_cast<QUOXValueTreeItem*> (bankC->getSubItem (5))->handleMenuResult (1);
    ASSERT_EQ (index.programChangeBanks[2].size(), 4);
    // Entries 0 to 5 lose 5 and 2, leaving 0, 1, 3, 4. Removing 2 first would shift 5 down to 4,
    // and the second removal would miss it.
    EXPECT_EQ (index.programChangeBanks[2][2], rig.fileOf (3).getFullPathName());
    EXPECT_EQ (index.programChangeBanks[2][3], rig.fileOf (4).getFullPathName()) << "the former entry 4 is program 3";
    EXPECT_TRUE (index.treesNeedRebuild);
    // What the editor timer does with the raised flags: the open browser's trees are rebuilt.
    EXPECT_TRUE (rig.processor->presetBrowserNeedsRefresh.load());
    rig.frame().servePresetBrowser (true, false);
    EXPECT_EQ (findItem (browser.rootItems[0].get(), "Bank C")->getNumSubItems(), 4);
    EXPECT_FALSE (index.treesNeedRebuild);
}

TEST (QUOXPresetTree, MappingEntriesMoveAndSwapByDrops)
{
    QUOXPresetBrowserRig rig;
    auto& browser = rig.openBrowser();
    auto& index = rig.processor->presetData;
    index.programChangeBanks[0] = { "p0", "p1", "p2", "p3" };
    index.programChangeBanks[3] = { "q0", "q1" };
    browser.rebuildPresetTrees();
    auto* bankA = findItem (browser.rootItems[0].get(), "Bank A");
    EXPECT_EQ (dynamic_cast<QUOXValueTreeItem*> (bankA->getSubItem (1))->getDragSourceDescription().toString(), "midimappreseta1");
    // A drop on the bank row moves an entry: p1 leaves position 1 and ends up at position 3, with
    // p2 and p3 closing up.
    bankA->itemDropped ({ "midimappreseta1", nullptr, {} }, 3);
    EXPECT_EQ (index.programChangeBanks[0].joinIntoString (","), "p0,p2,p3,p1");
    browser.rebuildPresetTrees();
    auto* bankD = findItem (browser.rootItems[0].get(), "Bank D");
    // A drop on an entry row swaps the two: p0 goes to position 1 of bank D and q1 comes back to
    // bank A. The drag text names bank and position, not the entry.
    dynamic_cast<QUOXValueTreeItem*> (bankD->getSubItem (1))->itemDropped ({ "midimappreseta0", nullptr, {} }, 0);
    EXPECT_EQ (index.programChangeBanks[0][0], "q1");
    EXPECT_EQ (index.programChangeBanks[3][1], "p0");
    findItem (browser.rootItems[0].get(), "Stars")->itemDropped ({ "midimappreseta0", nullptr, {} }, 0);
    EXPECT_EQ (index.programChangeBanks[0][0], "q1") << "the Stars row takes no mapping";
}

TEST (QUOXPresetTree, EscapeAndADoubleClickCloseTheBrowserARowClickLoads)
{
    QUOXPresetBrowserRig rig;
    auto& browser = rig.openBrowser();
    // Escape with Shift is still reported as handled, although nothing closes.
    EXPECT_TRUE (browser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), &browser));
    EXPECT_NE (QUOXComboPreset::findOpenBrowser (rig.frame()), nullptr) << "Escape with a modifier keeps it open";
    browser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), &browser);
    EXPECT_EQ (QUOXComboPreset::findOpenBrowser (rig.frame()), nullptr);

    // The browser reference from before is used again, so the test relies on closing not
    // destroying the browser.
    rig.box().showPopup();
    auto& table = *browser.presetTable;
    int row = -1;
    // The row depends on the current sort order, so it is searched by name.
    for (int r = 0; r < rig.processor->presetData.searchResult.size(); ++r)
        if (rig.processor->presetData.searchResult[r]->name == "Silk")
            row = r;
    ASSERT_GE (row, 0);
    table.selectedRowsChanged (row);
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return rig.processor->getCurrentPreset().name == "Silk"; }));
    table.cellDoubleClicked (row, 7, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0, &table, &table,
                                                       juce::Time(), {}, juce::Time(), 2, false));
    EXPECT_EQ (QUOXComboPreset::findOpenBrowser (rig.frame()), nullptr);
}

TEST (QUOXPresetTree, OnlyRealDirectoriesAreFolderRows)
{
    QUOXPresetBrowserRig rig;
    const auto folder = rig.presetFolder();
    // The socket and the pipe carry the .qmp ending, so the name alone would let them pass as
    // presets.
    ASSERT_TRUE (QUOXSpecialEntries::make (QUOXSpecialEntries::Kind::socket, folder.getChildFile ("sock.qmp")));
    ASSERT_TRUE (QUOXSpecialEntries::make (QUOXSpecialEntries::Kind::pipe, folder.getChildFile ("Pads/fifo.qmp")));
    // A block device node, where this process may make one.
    const bool device = ::mknod (folder.getChildFile ("disk").getFullPathName().toRawUTF8(), S_IFBLK | 0600, ::makedev (7, 0)) == 0;
    // The rig scanned in its constructor, before these entries existed, so a second scan is
    // needed.
    rig.processor->rescanPresets();
    auto& browser = rig.openBrowser();

    juce::StringArray rows;
    auto* presetFolder = findItem (browser.rootItems[0].get(), "Presets");
    ASSERT_NE (presetFolder, nullptr);
    for (int i = 0; i < presetFolder->getNumSubItems(); ++i)
        rows.add (presetFolder->getSubItem (i)->getUniqueName());
    rows.sort (false);
    EXPECT_EQ (rows.joinIntoString ("|"), "Bass|Leads|Pads") << (device ? "with a block device" : "no block device could be made");
    EXPECT_EQ (rig.processor->getNumPrograms(), 7) << "Init and the six presets; no entry is a preset";
}
