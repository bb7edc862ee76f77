/*
 * Drives the preset browser through the handlers that clicks, drops and menus end in, and checks
 * what arrives in the table, in the processor's index, in the preset files and in the settings
 * file. Most tests build a rig with Init and six presets on disk, open the browser and act on a
 * preset through its full path, which is its ID. Handlers change the index at once, while the
 * settings file follows later and is waited for. Two tests need no browser and run the folder walk
 * on a temporary folder.
 */
#include "QUOXPresetBrowserTestSupport.h"

#include "gui/controls/QUOXConcertinaPanel.h"
#include "gui/presets/QUOXManualRenameEditor.h"
#include "gui/presets/QUOXPresetFileActions.h"
#include "gui/presets/QUOXPresetSearch.h"
#include "gui/presets/QUOXPresetStars.h"
#include "gui/presets/QUOXPresetTreeContents.h"

#include "../../processor/QUOXTestFolder.h"

#include <gtest/gtest.h>

namespace
{
// A drop as the tree items receive it: the text is "table " and the preset's ID. There is no
// source component and the position is zero, so a handler under test has to work from the text
// alone.
juce::DragAndDropTarget::SourceDetails dragOf (const juce::String& description)
{
    return { description, nullptr, {} };
}
} // namespace

// Closing takes the browser out of the concertina but does not destroy it: the preset box still
// owns it, so the search text is there when it opens again.
TEST (QUOXPresetBrowser, OpensFromThePresetBoxOverTheMainAreaAndClosesOnTheNextClick)
{
    QUOXPresetBrowserRig rig;
    auto& browser = rig.openBrowser();
    // Over the upper area of the outer concertina (above the keyboard), held in its slot.
    juce::Component* upper = rig.frame().innerConcertinaPanel.get();
    ASSERT_NE (upper, nullptr);
    EXPECT_EQ (browser.getParentComponent(), upper);
    EXPECT_EQ (browser.getBounds(), upper->getLocalBounds());
    // The panel holds a plain pointer to the browser, so it has to be null again once the browser
    // is closed.
    EXPECT_EQ (rig.frame().concertinaPanel->overlayComponent, &browser);
    EXPECT_EQ (QUOXComboPreset::findOpenBrowser (rig.frame()), &browser);
    EXPECT_EQ (rig.processor->presetData.searchResult.size(), 7) << "Init and the six presets";
    browser.searchText->setText ("silk", true);
    rig.box().closePresetBrowser();
    EXPECT_EQ (QUOXComboPreset::findOpenBrowser (rig.frame()), nullptr);
    EXPECT_EQ (rig.frame().concertinaPanel->overlayComponent, nullptr);
    rig.box().showPopup();
    EXPECT_EQ (rig.box().presetBrowser.get(), &browser) << "the same browser, kept";
    EXPECT_EQ (browser.searchText->getText(), "silk");
}

// Runs search texts and tree selections, alone and combined, through one browser and compares the
// names left in the table.
TEST (QUOXPresetBrowser, TypingAndTreeSelectionsFilterTheTable)
{
    struct Case
    {
        const char* search;
        const char* category; // a category tree row to select, or empty
        const char* author;
        const char* folder;
        const char* expected; // names, sorted by name
    };
    // Comma and # both part the search into terms, and a preset has to match each of them:
    // "wide#ann" leaves Saw Lead. Separators without a term filter nothing. Selections narrow the
    // search further: "bright" alone would also find Rubber, but Leads holds just Saw Lead and
    // Silk, so Saw Lead remains.
    const Case cases[] = {
        { "", "", "", "", "Deep Sub|Init Patch|Kalimba|Rubber|Saw Lead|Silk|Warm Air" },
        { "dark, mono", "", "", "", "Deep Sub" },
        { "wide#ann", "", "", "", "Saw Lead" },
        { " ,,## ", "", "", "", "Deep Sub|Init Patch|Kalimba|Rubber|Saw Lead|Silk|Warm Air" },
        { "", "ST String", "", "", "Silk" }, // not Instrument, whose text holds "st" too
        { "", "IN Instrument", "", "", "Kalimba" },
        { "", "", "Bob", "", "Rubber|Warm Air" },
        { "", "BA Bass", "Ann", "", "Deep Sub" },
        { "", "", "", "Pads", "Kalimba|Warm Air" },
        { "bright", "", "", "Leads", "Saw Lead" },
    };
    QUOXPresetBrowserRig rig;
    auto& browser = rig.openBrowser();
    for (const auto& c : cases)
    {
        // The cases share one browser, so the filter of the case before has to go first.
        browser.clearBrowserFilter();
        // The number is the tree's place in rootItems: 0 for folders, 1 for categories, 2 for
        // authors. Place 3, the tags, is used by the tag tests below.
        for (const auto& [tree, name] : { std::pair { 1, c.category }, std::pair { 2, c.author }, std::pair { 0, c.folder } })
            if (juce::String (name).isNotEmpty())
            {
                auto* item = findItem (browser.rootItems[(size_t) tree].get(), name);
                ASSERT_NE (item, nullptr) << name;
                // The notification is what makes the item filter the table; a silent selection
                // would merely mark the row.
                item->setSelected (true, false, juce::sendNotification);
            }
        // The field reports a changed text through a posted message, as it does for typing.
        browser.searchText->setText (c.search, true);
        QUOXGuiTest::pump (20);
        auto names = rig.shownNames();
        // Sorted here so that the expected names do not depend on the sort the table happens to
        // have.
        names.sort (false);
        EXPECT_EQ (names.joinIntoString ("|"), c.expected) << c.search << " " << c.category << " " << c.author << " " << c.folder;
    }
}

// Init stays in row 0 even when the names descend, where it would otherwise stand between Kalimba
// and Rubber.
TEST (QUOXPresetBrowser, SortingKeepsInitFirstAndStoresTheSortInTheSettingsFile)
{
    QUOXPresetBrowserRig rig;
    auto& browser = rig.openBrowser();
    auto& table = *browser.presetTable;
    table.sortOrderChanged (QUOXPresetSearch::columnName, false);
    EXPECT_EQ (rig.shownNames().joinIntoString ("|"), "Init Patch|Warm Air|Silk|Saw Lead|Rubber|Kalimba|Deep Sub");
    // A click on the Author title.
    table.table.getHeader().setSortColumnId (QUOXPresetSearch::columnAuthor, true);
    // The header reports a new sort column through an asynchronous update, so the table is sorted
    // after messages have run.
    QUOXGuiTest::pump (30);
    EXPECT_EQ (rig.shownNames().joinIntoString ("|"), "Init Patch|Deep Sub|Saw Lead|Rubber|Warm Air|Kalimba|Silk") << "ties by name";
    // The second sort has to replace the first in the file: 3 is the ID of the Author column. The
    // direction is read right after without another wait, so both values must arrive in the same
    // write.
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&rig] { return rig.settingsText().contains ("PresetBrowserSortColumn=\"3\""); }));
    EXPECT_TRUE (rig.settingsText().contains ("PresetBrowserSortForward=\"X\""));
}

TEST (QUOXPresetBrowser, StarsByClickReachTheIndexAndTheSettingsFile)
{
    QUOXPresetBrowserRig rig;
    rig.openBrowser();
    const auto id = rig.fileOf (2).getFullPathName();
    // A cell of its own, not one of the table's, with a known width of 120 so that the x positions
    // below have fixed results.
    QUOXPresetStars cell (rig.box().presetBrowser.get(), id, 0);
    cell.setSize (120, 20);
    struct Case
    {
        float x;
        int stars;
    };
    // The left edge gives no stars, the last pixel of the cell gives all five, and 45 lies between
    // with two.
    for (const auto& c : { Case { 5.0f, 0 }, Case { 45.0f, 2 }, Case { 119.0f, 5 } })
    {
        // The event is made by hand in the cell's own coordinates, so no window or real pointer is
        // involved.
        const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), { c.x, 10.0f }, {}, 1.0f, 0, 0, 0, 0, &cell, &cell,
                                      juce::Time::getCurrentTime(), { c.x, 10.0f }, juce::Time::getCurrentTime(), 1, false);
        cell.mouseDown (press);
        EXPECT_EQ (rig.processor->presetData.stars[id], c.stars) << c.x;
    }
    EXPECT_EQ (QUOXPresetStars::starsAt (130, 120), -1) << "beyond the cell";
    // Stars are stored under the preset's path, so the file name turning up in the settings text
    // shows that the entry was written.
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return rig.settingsText().contains ("Saw Lead"); }));
}

// Names count from one or from A, indexes from zero: "Favorites 3" is list 2 and "Bank B" is bank
// 1.
TEST (QUOXPresetBrowser, DropsOnFavouritesAndBanksMapPresetsUpToProgram127)
{
    QUOXPresetBrowserRig rig;
    auto& browser = rig.openBrowser();
    auto& index = rig.processor->presetData;
    const auto id = rig.fileOf (0).getFullPathName();
    auto* favourites = findItem (browser.rootItems[0].get(), "Favorites 3");
    ASSERT_NE (favourites, nullptr);
    favourites->itemDropped (dragOf ("table " + id), 0);
    favourites->itemDropped (dragOf ("table " + id), 0);
    EXPECT_EQ (index.favoritesCount[2], 1) << "stored once";

    // Fills programs 0 to 126 with paths that belong to no preset of the rig. The drop at 127 then
    // takes the last of the 128 programs a MIDI program change can reach.
    for (int i = 0; i < 127; ++i)
        index.programChangeBanks[1].add ("/elsewhere/" + juce::String (i) + ".qmp");
    auto* bankB = findItem (browser.rootItems[0].get(), "Bank B");
    ASSERT_NE (bankB, nullptr);
    bankB->itemDropped (dragOf ("table " + id), 127);
    ASSERT_EQ (index.programChangeBanks[1].size(), 128);
    EXPECT_EQ (index.programChangeBanks[1][127], id);
    // Bank and program lead back to the preset's place in the scanned list, not to its place in
    // the bank.
    EXPECT_EQ (index.getProgramForProgramChange (1, 127), rig.programOf (rig.fileOf (0)));
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return rig.settingsText().contains ("Deep Sub"); }));
}

TEST (QUOXPresetBrowser, RenameRefusesBadNamesAndKeepsTheOldFileByteForByte)
{
    QUOXPresetBrowserRig rig;
    auto& browser = rig.openBrowser();
    const auto old = rig.fileOf (2);
    // The preset has to be loaded first. A rename is also refused when the current program is
    // another one, and then the cases would pass without their names being looked at.
    ASSERT_TRUE (rig.load (old));
    juce::MemoryBlock before;
    old.loadFileAsData (before);
    struct Case
    {
        juce::String category, name;
    };
    // Covers empty and blank names, path separators in name and category, the names "." and "..",
    // a control character, a name of 201 characters, and two targets that already exist.
    const Case bad[] = {
        { "LD Lead", "" },           { "LD Lead", "   " },       { "LD Lead", "a/b" },        { "../..", "x" },
        { "LD Lead", "..\\x" },      { "LD Lead", "." },         { "LD Lead", ".." },         { "LD Lead", juce::String ("a") + juce::String::charToString (1) },
        { "LD Lead", juce::String::repeatedString ("n", 201) }, { "ST String", "Silk" }, // the target exists: another preset of the folder
        { "LD Lead", "Saw Lead" }, // unchanged: the target is the file itself
    };
    for (const auto& c : bad)
    {
        const auto message = QUOXPresetFileActions::renamePreset (*rig.processor, old.getFullPathName(), c.category, c.name);
        EXPECT_TRUE (message.isNotEmpty()) << c.category << "|" << c.name;
        juce::MemoryBlock after;
        ASSERT_TRUE (old.loadFileAsData (after)) << c.name;
        EXPECT_EQ (after, before) << c.name;
        EXPECT_EQ (rig.processor->getCurrentPreset().presetID, old.getFullPathName());
    }
    // Saw Lead and Silk are the two files of the folder. A third would be a half-finished rename
    // or a leftover temporary file.
    EXPECT_EQ (old.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 2);
    juce::ignoreUnused (browser);
}

// Favourites, stars and program mappings are all keyed by the file's path. A rename changes that
// path, so each has to move to the new key, and the loaded preset and its program number with
// them.
TEST (QUOXPresetBrowser, RenameThroughTheDialogCarriesFavouritesStarsAndMappings)
{
    QUOXPresetBrowserRig rig;
    auto& browser = rig.openBrowser();
    auto& index = rig.processor->presetData;
    const auto old = rig.fileOf (2);
    ASSERT_TRUE (rig.load (old));
    index.addPresetToFavorites (old.getFullPathName(), 1);
    index.setPresetStars (old.getFullPathName(), 4);
    index.setProgramMapping (old.getFullPathName(), 2, 0);

    browser.openPresetDialog (true, old.getFullPathName());
    // The call-out box opens asynchronously: find the dialog once it is there.
    QUOXManualRenameEditor* rename = nullptr;
    // Each poll walks the browser's children again, since the box may not exist yet. The null
    // checks keep the first editor found.
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] {
        for (int i = 0; i < browser.getNumChildComponents() && rename == nullptr; ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (browser.getChildComponent (i)))
                for (auto* child : box->getChildren())
                    rename = rename != nullptr ? rename : dynamic_cast<QUOXManualRenameEditor*> (child);
        return rename != nullptr;
    }));
    EXPECT_EQ (rename->categoryBox->getSelectedId(), 14) << "\"LD Lead\" is the text of item 14";
    EXPECT_EQ (rename->nameField->getText(), "Saw Lead");
    rename->nameField->setText ("Bright Saw", false);
    // triggerClick posts the click, so the rename runs later, while the wait below pumps messages.
    rename->okButton->triggerClick();
    const auto target = old.getParentDirectory().getChildFile ("LD Lead Bright Saw.qmp");
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return target.existsAsFile(); }));
    EXPECT_FALSE (old.exists());
    const auto id = target.getFullPathName();
    EXPECT_EQ (rig.processor->getCurrentPreset().presetID, id);
    EXPECT_EQ (rig.processor->getCurrentPreset().number, rig.programOf (target)) << "renumbered by the rescan";
    // The current program is an index into the scanned list, so after the rescan it has to be set
    // to wherever the new file now stands.
    EXPECT_EQ (rig.processor->currentProgram.load(), rig.programOf (target));
    EXPECT_TRUE (target.loadFileAsString().contains ("Bright Saw"));
    EXPECT_EQ (index.favoritesCount[1], 1);
    EXPECT_EQ (index.favorites.count (id), 1u);
    EXPECT_EQ (index.stars[id], 4);
    EXPECT_EQ (index.programChangeBanks[2][0], id);
    EXPECT_EQ (index.getProgramMappingText (2)[0], "0: LD Lead Bright Saw");
    EXPECT_TRUE (rig.shownNames().contains ("Bright Saw"));
    // The old file is "LD Lead Saw Lead.qmp" and the new one "LD Lead Bright Saw.qmp", which does
    // not contain "Saw Lead.qmp". The second condition therefore holds only when no entry with the
    // old path is left.
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return rig.settingsText().contains ("Bright Saw") && ! rig.settingsText().contains ("Saw Lead.qmp"); }));
}

TEST (QUOXPresetBrowser, AnExistingTargetIsRefusedWithAVisibleMessage)
{
    QUOXPresetBrowserRig rig;
    auto& browser = rig.openBrowser();
    const auto old = rig.fileOf (3); // Leads/ST String Silk
    ASSERT_TRUE (rig.load (old));
    const auto other = old.getParentDirectory().getChildFile ("LD Lead Taken.qmp");
    // The content is no preset on purpose: the refusal depends on the file being there, not on
    // whether it could be loaded.
    other.replaceWithText ("not a patch");
    const auto message = QUOXPresetFileActions::renamePreset (*rig.processor, old.getFullPathName(), "LD Lead", "Taken");
    EXPECT_TRUE (message.contains ("already exists"));
    EXPECT_EQ (other.loadFileAsString(), "not a patch");
    EXPECT_TRUE (old.existsAsFile());
    // renamePreset just returns the text; putting it on the status line is the caller's part.
    browser.showStatus (message);
    EXPECT_EQ (browser.statusLabel->getText(), message);
    EXPECT_TRUE (browser.statusLabel->isVisible());
}

// Tags and renames write the patch that is playing. They must be refused whenever that patch and
// the chosen file may not belong together, or one preset's sound would end up in another's file.
TEST (QUOXPresetBrowser, ALoadInFlightOrTheInitPresetIsNeverWrittenByTagsOrRename)
{
    QUOXPresetBrowserRig rig;
    auto& browser = rig.openBrowser();
    const auto first = rig.fileOf (0), second = rig.fileOf (1);
    ASSERT_TRUE (rig.load (first));
    const auto firstText = first.loadFileAsString();
    // The row of the second preset was clicked: its load has not finished.
    rig.processor->currentProgram = rig.programOf (second);
    // Both files are refused: the second is not the patch in the processor yet, and the first is
    // no longer the current program.
    EXPECT_TRUE (QUOXPresetFileActions::storeTags (*rig.processor, second.getFullPathName(), "x").isNotEmpty());
    EXPECT_TRUE (QUOXPresetFileActions::storeTags (*rig.processor, first.getFullPathName(), "x").isNotEmpty());
    EXPECT_TRUE (QUOXPresetFileActions::renamePreset (*rig.processor, first.getFullPathName(), "BA Bass", "Other").isNotEmpty());
    auto* tag = findItem (browser.rootItems[3].get(), "wide");
    ASSERT_NE (tag, nullptr);
    // The same refusal by way of a drop on a tag, which has to leave its reason on the status
    // line.
    tag->itemDropped (dragOf ("table " + second.getFullPathName()), 0);
    EXPECT_EQ (first.loadFileAsString(), firstText);
    EXPECT_TRUE (browser.statusLabel->getText().isNotEmpty());

    rig.processor->editCurrentPreset ([] (QUOXPresetElement& e) { e = QUOXPresetElement::makeInit(); });
    rig.processor->currentProgram = 0;
    // Init has no file behind it. Its ID is the plain word "Init", and a write that took this for
    // a path could create a file of that name.
    EXPECT_TRUE (QUOXPresetFileActions::storeTags (*rig.processor, "Init", "x").isNotEmpty());
    EXPECT_FALSE (rig.presetFolder().getChildFile ("Init").exists());
}

TEST (QUOXPresetBrowser, ATagDropOnTheLoadedPresetRewritesItsFile)
{
    QUOXPresetBrowserRig rig;
    auto& browser = rig.openBrowser();
    const auto file = rig.fileOf (1); // Rubber, "bright"
    ASSERT_TRUE (rig.load (file));
    auto* tag = findItem (browser.rootItems[3].get(), "mono");
    ASSERT_NE (tag, nullptr);
    // Tags are one text parted by spaces: "bright" becomes "bright mono", in the loaded preset and
    // in its file.
    tag->itemDropped (dragOf ("table " + file.getFullPathName()), 0);
    EXPECT_EQ (rig.processor->getCurrentPreset().tags, "bright mono");
    EXPECT_TRUE (file.loadFileAsString().contains ("bright mono"));
    tag->itemDropped (dragOf ("table " + file.getFullPathName()), 0);
    EXPECT_EQ (rig.processor->getCurrentPreset().tags, "bright mono") << "a tag it carries is not added again";
}

TEST (QUOXPresetBrowser, FolderTreeSplitsTheFolderTextAsTheScanDoes)
{
    // A quoted folder keeps the ";" in its name, for the tree as for the scan.
    QUOXTestFolder folder;
    // Outside quotes the ";" parts one folder from the next, so without them this path would be
    // read as two folders.
    const auto odd = folder.get().getChildFile ("Odd;Name");
    ASSERT_TRUE (odd.getChildFile ("Pads").createDirectory());
    const auto text = "\"" + odd.getFullPathName() + "\"";
    EXPECT_EQ (QUOXPresetTreeContents::firstPresetFolder (text), odd);
    const auto folders = QUOXPresetTreeContents::findPresetFolders (text);
    // The list holds the folders below the preset folder, not that folder itself, which leaves
    // Pads alone.
    ASSERT_EQ (folders.size(), 1);
    EXPECT_EQ (folders[0], odd.getChildFile ("Pads"));
}

TEST (QUOXPresetBrowser, FolderTreeUsesTheFirstValidFolderAndABoundedWalk)
{
    QUOXTestFolder folder;
    auto root = folder.get().getChildFile ("Root");
    root.getChildFile ("A/B").createDirectory();
    root.getChildFile (".hidden/C").createDirectory();
    // The link leads back to the root. A walk that followed it would go round in circles and list
    // the same folders again.
    root.getChildFile ("A/loop").createSymbolicLink (root, true);
    auto deep = root.getChildFile ("Deep");
    // A chain a few levels deeper than the walk may go, so that its lower end has to be missing
    // from the result.
    for (int i = 0; i < QUOXPresetTreeContents::kMaxFolderDepth + 3; ++i)
        deep = deep.getChildFile ("d" + juce::String (i));
    deep.createDirectory();
    // The first entry does not exist and is skipped. The blanks, the quotes and the ";" at the end
    // must not get in the way of the second.
    const auto text = "  \"/no/such/folder\" ; " + root.getFullPathName() + ";";
    EXPECT_EQ (QUOXPresetTreeContents::firstPresetFolder (text), root);
    juce::StringArray names;
    for (const auto& f : QUOXPresetTreeContents::findPresetFolders (text))
        names.add (f.getFileName());
    EXPECT_TRUE (names.contains ("A") && names.contains ("B"));
    EXPECT_TRUE (names.contains (".hidden") && names.contains ("C")) << "hidden folders are walked, as the scan walks them";
    EXPECT_FALSE (names.contains ("loop"));
    // The five are A, B, .hidden, C and Deep. Deep is at level 1 and d0 at level 2, so a limit of
    // 4 would add d0, d1 and d2: 5 + 4 - 1 = 8.
    EXPECT_EQ (names.size(), 5 + QUOXPresetTreeContents::kMaxFolderDepth - 1) << names.joinIntoString (",");
    QUOXPresetData index;
    const auto tree = QUOXPresetTreeContents::buildFolderTree (text, index);
    EXPECT_EQ (tree.getChild (0)["name"].toString(), "Root");
    // The folder tree also has rows for favourites and banks beside the preset folder, and they
    // are there even for an empty index.
    EXPECT_EQ (tree.getNumChildren(), 9);
}

TEST (QUOXPresetBrowser, RowMenuAddsToAndRemovesFromFavouritesAndRefusesDialogsForARowStillLoading)
{
    QUOXPresetBrowserRig rig;
    auto& browser = rig.openBrowser();
    auto& index = rig.processor->presetData;
    const auto id = rig.fileOf (5).getFullPathName();
    auto& table = *browser.presetTable;
    // Result 12 adds to favourites list 2 and result 10 to list 0, so a preset can be in several
    // lists at once.
    table.handleRowMenuResult (12, id);
    table.handleRowMenuResult (10, id);
    EXPECT_EQ (index.favoritesCount[2], 1);
    EXPECT_EQ (index.favoritesCount[0], 1);
    // Result 15 takes the preset out of every list, not just the one it was added to last.
    table.handleRowMenuResult (15, id);
    EXPECT_EQ (index.favorites.count (id), 0u);
    EXPECT_EQ (index.favoritesCount[2], 0);
    table.handleRowMenuResult (0, id); // dismissed
    // Init is loaded, not this row: no dialog, a message instead.
    table.handleRowMenuResult (1, id);
    EXPECT_TRUE (browser.statusLabel->getText().isNotEmpty());
    // A call-out box opens asynchronously, so its absence means something only after messages have
    // been pumped.
    QUOXGuiTest::pump (30);
    for (auto* child : browser.getChildren())
        EXPECT_EQ (dynamic_cast<juce::CallOutBox*> (child), nullptr);
}

TEST (QUOXPresetBrowser, ClicksOnThePresetBoxOpenCloseAndReopenTheSameBrowser)
{
    QUOXPresetBrowserRig rig;
    rig.openEditor();
    rig.editor->setVisible (true);
    auto& box = rig.box();
    // Calls the box's handler directly and then pumps, as opening and closing may finish through
    // posted messages.
    const auto click = [&box] {
        const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, {}, 1.0f, 0, 0, 0, 0, &box, &box,
                                      juce::Time::getCurrentTime(), { 5.0f, 5.0f }, juce::Time::getCurrentTime(), 1, false);
        box.mouseDown (press);
        QUOXGuiTest::pump (40);
    };
    click();
    ASSERT_NE (box.presetBrowser, nullptr);
    // The pointer can be compared later because the box keeps the closed browser alive.
    auto* first = box.presetBrowser.get();
    EXPECT_EQ (QUOXComboPreset::findOpenBrowser (rig.frame()), first);
    // Closing by the Close button, then a single click opens it again.
    first->closeButton->triggerClick();
    QUOXGuiTest::pump (40);
    EXPECT_EQ (QUOXComboPreset::findOpenBrowser (rig.frame()), nullptr);
    click();
    EXPECT_EQ (QUOXComboPreset::findOpenBrowser (rig.frame()), first) << "the same browser";
}

// On a case-sensitive file system these are two files, and loading, Reload, Save and the row
// selection all have to tell them apart by the exact path.
TEST (QUOXPresetBrowser, TwoFilesWhoseNamesDifferOnlyInCaseAreTwoPresets)
{
    QUOXPresetBrowserRig rig;
    auto& p = *rig.processor;
    auto* volume = p.parameterState.getParameter ("m_fMasterVolumedB");
    const auto leads = rig.presetFolder().getChildFile ("Leads");
    const auto upper = leads.getChildFile ("LD Case.qmp"), lower = leads.getChildFile ("LD case.qmp");
    // The same name in the files, told apart by their volume.
    p.editCurrentPreset ([] (QUOXPresetElement& e) {
        e.category = "LD Lead";
        e.name = "Case";
    });
    // Parameters take values from 0 to 1, so the decibels are converted first. Each save stores
    // the volume of that moment: -6 in the upper-case file, -18 in the lower-case one.
    volume->setValueNotifyingHost (volume->convertTo0to1 (-6.0f));
    ASSERT_TRUE (p.savePatchXMLFile (upper));
    volume->setValueNotifyingHost (volume->convertTo0to1 (-18.0f));
    ASSERT_TRUE (p.savePatchXMLFile (lower));
    p.rescanPresets();
    ASSERT_TRUE (rig.load (upper));
    ASSERT_NEAR (QUOXGuiTest::valueOf (p, "m_fMasterVolumedB"), -6.0f, 0.01f);

    auto& browser = rig.openBrowser();
    // The row is found by path, since both presets show the same name.
    int row = -1;
    for (int r = 0; r < p.presetData.searchResult.size(); ++r)
        if (p.presetData.searchResult[r]->presetID == lower.getFullPathName())
            row = r;
    ASSERT_GE (row, 0);
    browser.presetTable->table.selectRow (row);
    // The load counter is odd while a patch is being loaded. Waiting for the ID and an even count
    // makes sure that the parameters are in as well.
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return p.getCurrentPreset().presetID == lower.getFullPathName() && (p.patchLoadCounter.load() & 1) == 0; }))
        << "a click on the other file's row loads it";
    EXPECT_NEAR (QUOXGuiTest::valueOf (p, "m_fMasterVolumedB"), -18.0f, 0.01f);

    // Moves the volume away from the stored -18, so that finding -18 again proves that Reload read
    // the file.
    volume->setValueNotifyingHost (volume->convertTo0to1 (0.0f));
    const int loads = p.patchLoadCounter.load();
    rig.frame().headerComponent->reloadPresets();
    // A load raises the counter once at its start and once at its end: from 6, one whole load
    // gives 8.
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return ! p.isScanningPresets() && p.patchLoadCounter.load() >= loads + 2; }));
    EXPECT_EQ (p.getCurrentPreset().presetID, lower.getFullPathName()) << "Reload loads the same file again";
    EXPECT_NEAR (QUOXGuiTest::valueOf (p, "m_fMasterVolumedB"), -18.0f, 0.01f);
    const auto current = p.getCurrentPreset();
    // Category and name are the same in both files, so the path passed last is what decides
    // between them.
    EXPECT_EQ (QUOXHeaderComponent::proposedSaveFile (p.presetRootFolder, current.category, current.name, current.isInit, current.presetID), lower)
        << "Save proposes the file playing";
    browser.selectCurrentPresetRow();
    const int selected = browser.presetTable->table.getSelectedRow();
    ASSERT_GE (selected, 0);
    EXPECT_EQ (p.presetData.searchResult[selected]->presetID, lower.getFullPathName()) << "the browser marks the row of the file playing";
}
