/*
 * Renders the browser without a window and writes the pictures as PNGs, once for each
 * look-and-feel the processor holds. The first test swaps the rig's index for generated presets,
 * filters and sorts them, and compares two pixels of each picture with the skin's theme colours.
 * The second puts long and non-ASCII texts into the index, and its pictures are for the eye. Both
 * set skin and size through showInSkin before taking a snapshot, then pump messages so that the
 * layout is finished.
 */
#include "QUOXPresetBrowserTestSupport.h"
#include "QUOXPresetFixture.h"

#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/presets/QUOXPresetSearch.h"

#include <gtest/gtest.h>

namespace
{
// Into the build tree, beside the test program.
void writeShot (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("presets-shots");
    folder.createDirectory();
    juce::FileOutputStream out (folder.getChildFile (name + ".png"));
    // A JUCE file stream opens an existing file at its end. Without going back to 0 and cutting
    // the rest off, a second run would append its picture behind the old one.
    out.setPosition (0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream (image, out);
}

void showInSkin (QUOXPresetBrowserRig& rig, QUOXPresetComponent& browser, int skin)
{
    rig.editor->setSkin (skin);
    browser.setLookAndFeel (rig.processor->lookAndFeels[skin]);
    // The fixed size keeps the pictures of the skins comparable, whatever size the editor gave the
    // browser.
    browser.setBounds (0, 0, 1420, 653);
}
} // namespace

// The browser over 5,000 presets, filtered by "dark" and sorted by author, in each skin: written
// as PNGs into the build tree for a look, with the tree headers and the selected row probed.
TEST (QUOXPresetBrowserScreenshot, EachSkinOverFiveThousandPresets)
{
    QUOXPresetBrowserRig rig;
    auto& browser = rig.openBrowser();
    auto& index = rig.processor->presetData;
    QUOXPresetFixture::fill (index, 5000);
    index.authors.clear();
    index.tags.clear();
    for (int i = 0; i < 40; ++i)
        index.authors.addIfNotAlreadyThere ("Author " + juce::String (i));
    index.tags.addArray ({ "dark", "bright", "wide", "mono", "soft", "hard", "evolving", "short", "long", "warm", "cold", "80s" });
    // The loaded preset is one that the filter keeps.
    const QUOXPresetElement* loaded = nullptr;
    // There is no break: the null check keeps the first match, and later ones are passed over.
    for (auto* e : index.presets)
        if (loaded == nullptr && e->tags.contains ("dark") && e->author == "Author 3")
            loaded = e;
    ASSERT_NE (loaded, nullptr);
    index.setPresetStars (loaded->presetID, 3);
    index.addPresetToFavorites (loaded->presetID, 0);
    index.programChangeBanks[0] = { loaded->presetID, index.presets[9]->presetID };
    rig.processor->editCurrentPreset ([&] (QUOXPresetElement& e) { e = *loaded; });
    // The index was changed behind the browser's back, so its trees have to be built again.
    browser.rebuildPresetTrees();

    for (int skin = 0; skin < rig.processor->lookAndFeels.size(); ++skin)
    {
        showInSkin (rig, browser, skin);
        // Setting the text with false sends no change message, which is why the filter is applied
        // by hand.
        browser.searchText->setText ("dark", false);
        browser.applyBrowserFilter();
        browser.presetTable->sortOrderChanged (QUOXPresetSearch::columnAuthor, true);
        browser.lookAndFeelChanged();
        ASSERT_GT (index.searchResult.size(), 100);
        EXPECT_LT (index.searchResult.size(), 5001);
        // The first pair compared is rows 1 and 2. Row 0 is left out, as Init takes that place
        // whenever it is listed.
        for (int row = 2; row < index.searchResult.size(); ++row)
            ASSERT_LE (index.searchResult[row - 1]->author.compare (index.searchResult[row]->author), 0) << row;

        QUOXGuiTest::pump (30); // the trees lay their rows out asynchronously
        const auto image = browser.createComponentSnapshot (browser.getLocalBounds(), true, 1.0f);
        writeShot (image, "browser-skin" + juce::String (skin));

        auto* lf = rig.processor->lookAndFeels[skin];
        const auto header = browser.treeHeaders[1]->getBounds();
        // At scale 1.0 a position in the browser is the same pixel in the picture.
        EXPECT_EQ (image.getPixelAt (header.getRight() - 4, header.getCentreY()), lf->findThemeColour (57)) << skin;
        const int selected = browser.presetTable->table.getSelectedRow();
        ASSERT_GE (selected, 0) << "the loaded preset's row stays selected";
        const auto row = browser.presetTable->table.getRowPosition (selected, true);
        const auto table = browser.presetTable->getBounds();
        // The probe sits near the row's top left corner: for a row 24 high, 24 / 8 + 1 puts it 4
        // pixels below the top.
        const auto probe = image.getPixelAt (table.getX() + row.getX() + 2, table.getY() + row.getY() + 1 + row.getHeight() / 8);
        EXPECT_EQ (probe, lf->findThemeColour (97)) << skin;
    }

    // The whole editor with the browser over its upper area.
    rig.frame().resized();
    // Undoes the fixed size from showInSkin, so that the browser fills its slot again.
    browser.setBounds (browser.getParentComponent()->getLocalBounds());
    QUOXGuiTest::pump (30);
    writeShot (rig.frame().createComponentSnapshot (rig.frame().getLocalBounds(), true, 1.0f), "editor-with-browser");
}

// Names in other scripts and a long failure message, in each skin: written as PNGs for a look.
TEST (QUOXPresetBrowserScreenshot, OtherScriptsAndALongMessageInEachSkin)
{
    QUOXPresetBrowserRig rig;
    auto& browser = rig.openBrowser();
    auto& index = rig.processor->presetData;
    // The names change in memory, not in the files. CharPointer_UTF8 is needed because a
    // juce::String made from a plain char pointer expects ASCII.
    index.presets[1]->name = juce::CharPointer_UTF8 ("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x83\x97\xe3\x83\xaa\xe3\x82\xbb\xe3\x83\x83\xe3\x83\x88");
    index.presets[1]->author = juce::CharPointer_UTF8 ("\xe5\xb1\xb1\xe7\x94\xb0\xe5\xa4\xaa\xe9\x83\x8e");
    index.presets[2]->name = juce::CharPointer_UTF8 ("\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 Pad");
    index.presets[3]->name = juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xc3\x86ther \xce\xa9mega");
    browser.applyBrowserFilter();
    for (int skin = 0; skin < rig.processor->lookAndFeels.size(); ++skin)
    {
        showInSkin (rig, browser, skin);
        browser.lookAndFeelChanged();
        browser.showStatus ("A preset named \"LD Lead A Rather Long Name For A Lead Sound.qmp\" already exists in this folder.");
        QUOXGuiTest::pump (30);
        const auto image = browser.createComponentSnapshot (browser.getLocalBounds(), true, 1.0f);
        ASSERT_TRUE (image.isValid());
        writeShot (image, "scripts-skin" + juce::String (skin));
        // The header's preset box with such a name.
        auto& header = *rig.frame().headerComponent;
        // Without a notification the box just shows the text, and no listener takes it for a
        // choice of preset.
        header.c_Preset->setText (index.presets[2]->category + " " + index.presets[2]->name, juce::dontSendNotification);
        header.setBounds (0, 0, 650, 152);
        writeShot (header.createComponentSnapshot (header.getLocalBounds(), true, 1.0f), "scripts-header-skin" + juce::String (skin));
    }
}
