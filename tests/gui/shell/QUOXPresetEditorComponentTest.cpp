/*
 * Checks the settings page in both directions: values set in the processor must appear in the
 * controls after updateAll(), and choices made in the controls must reach the processor and the
 * settings file. The rig opens an editor and fetches the page from the frame's tabs. Several tests
 * delete the settings file once the editor is open, so its presence later shows that the page
 * wrote it. The last two tests cover how one control's value box scales with the window.
 */
#include "QUOXShellTestSupport.h"

#include "gui/controls/QUOXComboBox.h"
#include "gui/controls/QUOXDrawableButton.h"
#include "gui/controls/QUOXSlider.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/shell/QUOXPresetEditorComponent.h"
#include "processor/QUOXDataFolder.h"
#include "processor/QUOXSettingsFile.h"

#include "../../processor/QUOXTestFolder.h"

#include <gtest/gtest.h>

namespace
{
juce::File settingsFile()
{
    // Worked out anew at each call, from the data folder in force at that moment.
    return QUOXSettingsFile::getSettingsFile (QUOXDataFolder::getDataFolder());
}

struct SettingsPageRig : QUOXShellRig
{
    // Belongs to the frame, so it is valid only while the editor is open. It stays null if the tab
    // holds another type of page.
    QUOXPresetEditorComponent* page = nullptr;

    SettingsPageRig()
    {
        openEditor();
        page = dynamic_cast<QUOXPresetEditorComponent*> (frame().getPage (QUOXQuillmothComponent::tabPreset));
    }

    // Returns a copy made under the lock, so a check never reads a preset that is being changed.
    QUOXPresetElement current()
    {
        const juce::ScopedLock lock (processor->presetLock);
        return processor->presetData.currentPreset;
    }
    void setCategory (const juce::String& category)
    {
        {
            // The inner block releases the lock before updateAll() runs, so the page does not
            // refresh while the lock is held.
            const juce::ScopedLock lock (processor->presetLock);
            processor->presetData.currentPreset.category = category;
        }
        page->updateAll();
    }
    // A user's choice in a box: the selection with its (asynchronous) notification.
    void choose (juce::ComboBox& box, int index)
    {
        // With sendNotificationSync the box's listeners have run by the time this returns, which
        // lets tests check the effect on the very next line.
        box.setSelectedItemIndex (index, juce::sendNotificationSync);
    }
};
} // namespace

TEST (QUOXPresetEditorComponent, LayoutAtTheDesignSize)
{
    SettingsPageRig rig;
    ASSERT_NE (rig.page, nullptr);
    // At this size the expected bounds are the design's own pixel numbers, with no scaling or
    // rounding in between.
    rig.page->setSize (800, 575);
    EXPECT_EQ (rig.page->c_presetName->getBounds(), juce::Rectangle<int> (135, 36, 243, 14));
    EXPECT_EQ (rig.page->c_iconMaximizeEditor->getBounds(), juce::Rectangle<int> (787, 1, 12, 12));
    EXPECT_EQ (rig.page->c_iconMaximizeEditor->getName(), "c_iconMaximizeEditor");
    EXPECT_EQ (rig.page->captions.size(), 17);
    const auto& skin = rig.processor->getCurrentLookAndFeel();
    // The smaller limit wins: 0.82 * 243 = 199.26 from the width against 1.2 * 14 = 16.8 from the
    // height, so the font is 16.8 times the skin's scale.
    EXPECT_FLOAT_EQ (rig.page->c_presetName->getFont().getHeight(), juce::jmin (0.82f * 243.0f, 1.2f * 14.0f) * skin.fontScale);
}

TEST (QUOXPresetEditorComponent, CategoryShowsTheItemOfItsCode)
{
    SettingsPageRig rig;
    // An empty category shows the first item, and the case of a code does not matter ("sy" finds
    // SY). A code without an item is shown as plain text with nothing selected.
    struct Case
    {
        const char* category;
        const char* shown;
        int selected;
    } cases[] = {
        { "", "AR Arpeggio ", 0 },
        { "BR", "BR Brass ", 3 },
        { "sy", "SY Synth", 23 },
        { "ZZ", "ZZ", -1 },
    };
    for (const auto& c : cases)
    {
        rig.setCategory (c.category);
        EXPECT_EQ (rig.page->c_presetCategoryCombo->getText(), c.shown) << c.category;
        EXPECT_EQ (rig.page->c_presetCategoryCombo->getSelectedItemIndex(), c.selected) << c.category;
    }
    // The item's text is "BR Brass ", yet only its two-letter code may reach the preset.
    rig.choose (*rig.page->c_presetCategoryCombo, 3);
    EXPECT_EQ (rig.current().category, "BR") << "the code, without the item's trailing space";
    EXPECT_EQ (rig.page->c_presetCategoryCombo->getSelectedItemIndex(), 3);
}

TEST (QUOXPresetEditorComponent, ShowingValuesWritesNothing)
{
    SettingsPageRig rig;
    // Deleted after the editor has opened, so a file found later can only come from showing the
    // values.
    settingsFile().deleteFile();
    // Set directly in the processor, past the page's controls, so that only updateAll() brings
    // them to the boxes.
    rig.processor->mpeMode = 2;
    rig.processor->skinIndex = 1;
    rig.page->updateAll();
    rig.page->setSize (700, 500);
    // Gives delayed notifications time to arrive. A box that reported its shown value as a user's
    // choice would write the file here.
    rig.pump (80);
    EXPECT_FALSE (settingsFile().exists());
    EXPECT_EQ (rig.page->c_MPEmode->getSelectedItemIndex(), 2);
    EXPECT_EQ (rig.page->c_uiThemeCombo->getSelectedItemIndex(), 1);
    rig.processor->mpeMode = 7;
    rig.page->updateAll();
    EXPECT_EQ (rig.page->c_MPEmode->getSelectedItemIndex(), -1) << "an index without an item shows an empty box";
}

TEST (QUOXPresetEditorComponent, SettingsChoicesAreStoredAndWritten)
{
    SettingsPageRig rig;
    auto& page = *rig.page;
    // Removed so that the first choice has to create it again.
    settingsFile().deleteFile();
    rig.choose (*page.c_MPEmode, 2);
    EXPECT_EQ (rig.processor->mpeMode, 2);
    EXPECT_TRUE (settingsFile().exists());

    rig.choose (*page.c_uiThemeCombo, 0);
    EXPECT_EQ (rig.processor->skinIndex, 0);
    juce::LookAndFeel* classic = rig.processor->lookAndFeels[0];
    // Compared by address: the editor must use the processor's own object for skin 0.
    EXPECT_EQ (&rig.editor->getLookAndFeel(), classic);
    EXPECT_TRUE (settingsFile().loadFileAsString().contains ("Skin=\"0\""));

    rig.choose (*page.c_uiFontSize, 1);
    EXPECT_EQ (rig.processor->uiFontSize, 1);
    for (auto* skin : rig.processor->lookAndFeels)
        EXPECT_FLOAT_EQ (skin->fontScale, 1.2f * skin->baseFontScale);
    rig.choose (*page.c_uiFontSize, 2);
    // The factor applies to the base scale and does not build on the previous choice: after 1.2
    // this gives 0.8 of the base, not 1.2 * 0.8 = 0.96.
    for (auto* skin : rig.processor->lookAndFeels)
        EXPECT_FLOAT_EQ (skin->fontScale, 0.8f * skin->baseFontScale);

    // A new frequency mode hands every bank a table rebuilt in that mode.
    auto& bank = rig.processor->getOscillatorBank (0);
    // Noted before the mode changes, to be compared with the table the bank holds afterwards.
    const auto played = bank.getCurrentWaveTable();
    rig.choose (*page.c_WTmode, 1);
    EXPECT_EQ (rig.processor->getWavetableFrequencyMode(), 1);
    rig.processor->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // One block is processed before the comparison, so the bank is looked at after audio has run
    // in the new mode.
    rig.processor->processBlock (buffer, midi);
    EXPECT_NE (bank.getCurrentWaveTable(), played);

    page.c_disableGFX->setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (rig.processor->disableOpenGLGFX);

    // Half the default size, so that the button has something to reset.
    rig.processor->pluginWidth = 710;
    rig.processor->pluginHeight = 410;
    // triggerClick() only posts the click, so the result is awaited.
    page.c_defaultSize->triggerClick();
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return rig.processor->pluginWidth == 1420; }));
    EXPECT_EQ (rig.editor->getHeight(), 820);
    EXPECT_EQ (page.c_pluginHeight->getText(), "820");
}

TEST (QUOXPresetEditorComponent, PresetFieldsEditTheCurrentPreset)
{
    SettingsPageRig rig;
    auto& page = *rig.page;
    {
        const juce::ScopedLock lock (rig.processor->presetLock);
        // Needs to be non-empty, or the later check that an edit clears it would prove nothing.
        rig.processor->presetData.currentPreset.presetID = "/tmp/some file.qmp";
    }
    // Each field reports its change a little later, as it does after every keystroke.
    page.c_presetName->setText ("Glass Pad", juce::sendNotification);
    // Each field is awaited before the next is set, so a change that never arrives is pinned to
    // its own field.
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return rig.current().name == "Glass Pad"; }));
    page.c_presetAuthor->setText ("Someone", juce::sendNotification);
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return rig.current().author == "Someone"; }));
    page.c_presetTag->setText ("warm,wide", juce::sendNotification);
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return rig.current().tags == "warm,wide"; }));
    const auto preset = rig.current();
    EXPECT_EQ (preset.name, "Glass Pad");
    EXPECT_TRUE (preset.presetID.isEmpty()) << "the edited preset no longer refers to its file";
    EXPECT_EQ (preset.author, "Someone");
    EXPECT_EQ (preset.tags, "warm,wide");
    EXPECT_TRUE (rig.processor->presetBrowserNeedsRefresh.load());
    EXPECT_TRUE (rig.frame().headerComponent != nullptr);

    page.c_presetBendRange->setValue (200.0, juce::sendNotificationSync);
    // 200 lies above the range's upper end and is held at 96.
    EXPECT_EQ (rig.current().mpeBendRange, 96);
    page.c_presetMPE->setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (rig.current().mpePreset);
}

TEST (QUOXPresetEditorComponent, ChosenFoldersAreStoredOnlyWhenTheyExist)
{
    SettingsPageRig rig;
    auto& page = *rig.page;
    QUOXTestFolder chosen;
    // The folder in use before any choice; both rejected choices must leave it in the processor
    // and in the text field.
    const auto before = rig.processor->wavetableRootFolder;
    settingsFile().deleteFile();

    // An empty File stands for a cancelled dialog, and the next call passes a folder that does not
    // exist. Both have to be ignored.
    page.applyChosenFolder (*page.c_wavetableFolder, juce::File());
    page.applyChosenFolder (*page.c_wavetableFolder, chosen.child ("missing"));
    EXPECT_EQ (rig.processor->wavetableRootFolder, before);
    EXPECT_FALSE (settingsFile().exists()) << "a cancelled dialog writes nothing";
    EXPECT_EQ (page.c_wavetableFolder->getText(), before);

    page.applyChosenFolder (*page.c_wavetableFolder, chosen.get());
    EXPECT_EQ (rig.processor->wavetableRootFolder, chosen.get().getFullPathName());
    EXPECT_EQ (page.c_wavetableFolder->getText(), chosen.get().getFullPathName());
    EXPECT_TRUE (settingsFile().exists());

    page.applyChosenFolder (*page.c_presetFolder, chosen.get());
    EXPECT_EQ (rig.processor->presetRootFolder, chosen.get().getFullPathName());
    // The count is already down to Init here without any pumping, so the new folder has been
    // indexed by the time the call returns.
    EXPECT_EQ (rig.processor->getNumPrograms(), 1) << "an empty folder leaves the Init preset";
}

// The bend range's value box grows with the window, as its font does: 28 x 20 at the design size.
TEST (QUOXPresetEditorComponent, BendRangeBoxFollowsTheZoom)
{
    SettingsPageRig rig;
    ASSERT_NE (rig.page, nullptr);
    struct Case
    {
        // The box scales with the editor: 710 is half of 1420, so 28 x 20 becomes 14 x 10, and
        // 2840 doubles it to 56 x 40.
        int editorWidth, editorHeight, boxWidth, boxHeight;
    } cases[] = { { 1420, 820, 28, 20 }, { 710, 410, 14, 10 }, { 2840, 1640, 56, 40 } };
    for (const auto& c : cases)
    {
        rig.editor->setSize (c.editorWidth, c.editorHeight);
        rig.frame().tabbedComponent->setCurrentTabIndex (QUOXQuillmothComponent::tabPreset, true);
        EXPECT_EQ (rig.page->c_presetBendRange->getTextBoxWidth(), c.boxWidth) << c.editorWidth;
        EXPECT_EQ (rig.page->c_presetBendRange->getTextBoxHeight(), c.boxHeight) << c.editorWidth;
    }
}

// Opened at a stored 200 %, the frame lays the page out before the window has its size.
TEST (QUOXPresetEditorComponent, BendRangeBoxAtAStoredZoom)
{
    // The order of these declarations matters: locals are destroyed in reverse, so the editor goes
    // before its processor, and the scoped data folder outlives both.
    QUOXScopedDataFolder dataFolder;
    QUOXAudioProcessor processor;
    // Set before createEditor(), so that the editor opens at this size instead of being resized
    // later.
    processor.pluginWidth = 2840;
    processor.pluginHeight = 1640;
    std::unique_ptr<QUOXAudioProcessorEditor> editor (static_cast<QUOXAudioProcessorEditor*> (processor.createEditor()));
    editor->mainFrame->tabbedComponent->setCurrentTabIndex (QUOXQuillmothComponent::tabPreset, true);
    auto* page = dynamic_cast<QUOXPresetEditorComponent*> (editor->mainFrame->getPage (QUOXQuillmothComponent::tabPreset));
    ASSERT_NE (page, nullptr);
    // The window may be held to a smaller screen: the box follows the size it got.
    ASSERT_GT (editor->getWidth(), 1420);
    // Worked from the size the window got: a width of 2130 would be a zoom of 1.5 and give 28 *
    // 1.5 = 42.
    EXPECT_EQ (page->c_presetBendRange->getTextBoxWidth(), juce::roundToInt (28.0 * editor->getWidth() / 1420.0));
    EXPECT_EQ (page->c_presetBendRange->getTextBoxHeight(), juce::roundToInt (20.0 * editor->getHeight() / 820.0));
}
