#include "QUOXPresetBrowserTestSupport.h"

#include <gtest/gtest.h>

// A rescan asked for while the browser is open walks the folder in the background: the title row
// counts the files, and the trees and the table show the new index once it is in.
TEST (QUOXPresetBrowserScan, TheBrowserShowsTheScanAndThenItsResult)
{
    QUOXPresetBrowserRig rig;
    auto& browser = rig.openBrowser();
    ASSERT_EQ (rig.shownNames().size(), 7);
    // Another preset appears in a new folder.
    {
        rig.processor->editCurrentPreset ([] (QUOXPresetElement& e) {
            e.category = "KB Keys";
            e.name = "Glass Keys";
        });
        const auto file = rig.presetFolder().getChildFile ("Keys/KB Glass Keys.qmp");
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (rig.processor->savePatchXMLFile (file));
    }

    QUOXComboPreset::serveOpenBrowser (rig.frame(), false, true);
    ASSERT_TRUE (rig.processor->isScanningPresets());
    EXPECT_TRUE (browser.statusLabel->getText().startsWith ("Scanning presets ... ")) << browser.statusLabel->getText();
    EXPECT_EQ (rig.shownNames().size(), 7) << "the old list until the new one is in";

    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return rig.shownNames().contains ("Glass Keys") && browser.statusLabel->getText().isEmpty(); }))
        << browser.statusLabel->getText();
    EXPECT_EQ (rig.shownNames().size(), 8);
    EXPECT_NE (findItem (browser.rootItems[0].get(), "Keys"), nullptr) << "the folder tree shows the new folder";
    EXPECT_EQ (QUOXPresetComponent::scanningText (12), "Scanning presets ... 12");
}

// The browser closing while its scan runs leaves the scan to finish on its own.
TEST (QUOXPresetBrowserScan, TheEditorClosesMidScan)
{
    QUOXPresetBrowserRig rig;
    rig.openBrowser();
    QUOXComboPreset::serveOpenBrowser (rig.frame(), false, true);
    ASSERT_TRUE (rig.processor->isScanningPresets());
    rig.editor.reset();
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return ! rig.processor->isScanningPresets(); }));
    EXPECT_EQ (rig.processor->getNumPrograms(), 7);
}
