/*
 * Checks how the processor's editor settings pass between memory and the settings file: what a
 * write stores, what a read leaves alone and what a preset rescan takes back. The processor reads
 * the file while it is constructed, without being told the folder, so each test creates its
 * QUOXScopedDataFolder first and has any file it wants picked up at construction written before
 * the processor exists. Expectations then go against the processor's fields, or against a second
 * QUOXSettingsFile read back from disk. Delayed work, such as a write after an edit or a rescan
 * asked for by another thread, runs only once QUOXMessagePump is given time.
 */
#include "QUOXMessagePump.h"
#include "QUOXPatchTestSupport.h"
#include "QUOXScopedDataFolder.h"

#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/shell/QUOXHeaderComponent.h"
#include "processor/QUOXSettingsFile.h"

#include <thread>

using namespace QUOXPatchTestSupport;

namespace
{
// A settings file in which every setting the editor keeps is away from its default.
QUOXSettingsFile editorSettings (const juce::File& dataFolder)
{
    QUOXSettingsFile s;
    s.setDefaultFoldersAndSize (dataFolder);
    s.pluginHeight = 640;
    // The width is derived from the height through kSizeRatio and cut to a whole number, so
    // changing one means changing both.
    s.pluginWidth = (int) (640 * QUOXSettingsFile::kSizeRatio);
    s.skinIndex = 2;
    s.uiFontSize = 1;
    s.wavetableFrequencyMode = 2;
    s.disableOpenGLGFX = true;
    s.mpeMode = 1;
    s.pitchBendRange = 12;
    // Index 2 has to match skinIndex above: the file keeps the sort order of the current skin
    // only, so values put in another slot would be lost in the write.
    s.presetBrowserSortColumn[2] = 5;
    s.presetBrowserSortForward[2] = false;
    // Only entry 1 is off, so a reversed or shifted order would not compare equal after reading.
    s.togglePerspectiveDisplay = { true, false, true, true };
    s.wtEditorDrawMode = 2;
    s.wtEditorGridMode = 6;
    s.wtEditorBinMode = 1;
    s.wtEditorBinEditMode = 5;
    // No test creates this preset. Favourites, stars and banks are kept by path, so they survive a
    // round trip without the file.
    s.favorites = { { "/p/a.qmp", 3 } };
    s.stars = { { "/p/a.qmp", 4 } };
    s.programChangeBanks[1] = { "/p/a.qmp" };
    return s;
}

juce::File settingsFile (const QUOXScopedDataFolder& folder)
{
    return QUOXSettingsFile::getSettingsFile (folder.get());
}

// The throwaway processor is there only to supply the parameter IDs that write() takes.
// ASSERT_TRUE needs a void function and leaves this helper alone: after a failed write the test is
// marked as failed, but the caller carries on.
void writeSettings (const QUOXScopedDataFolder& folder, const QUOXSettingsFile& settings)
{
    QUOXAudioProcessor ids;
    juce::String error;
    ASSERT_TRUE (settings.write (settingsFile (folder), QUOXMidiCCMap::getParameterIDs (ids), error)) << error;
}
} // namespace

TEST (QUOXEditorSettings, NonDefaultEditorModesSurviveASettingsWrite)
{
    QUOXScopedDataFolder folder;
    writeSettings (folder, editorSettings (folder.get()));
    // Taken before the processor exists, so that it is the reference for the processor's own write
    // below.
    const auto before = settingsFile (folder).loadFileAsString();

    QUOXAudioProcessor processor;
    EXPECT_EQ (processor.wtEditorDrawMode, 2);
    EXPECT_EQ (processor.wtEditorGridMode, 6);
    EXPECT_EQ (processor.wtEditorBinMode, 1);
    EXPECT_EQ (processor.wtEditorBinEditMode, 5);
    EXPECT_EQ (processor.togglePerspectiveDisplay, (std::array<bool, 4> { { true, false, true, true } }));
    EXPECT_EQ (processor.lookAndFeels[2]->presetBrowserSortColumn, 5);
    EXPECT_FALSE (processor.lookAndFeels[2]->presetBrowserSortForward);
    EXPECT_EQ (processor.lookAndFeels[0]->presetBrowserSortColumn, -1); // the file holds the current skin's only

    // Nothing has been changed yet, so the write must reproduce the file character for character.
    // That also covers settings with no expectation of their own here, such as uiFontSize and
    // pitchBendRange.
    ASSERT_TRUE (processor.writeSettingsToFile());
    EXPECT_EQ (settingsFile (folder).loadFileAsString(), before);

    // What the editor changes is what the next write stores.
    processor.wtEditorGridMode = 3;
    processor.togglePerspectiveDisplay[1] = true;
    processor.lookAndFeels[2]->presetBrowserSortColumn = 1;
    ASSERT_TRUE (processor.writeSettingsToFile());
    QUOXSettingsFile stored;
    ASSERT_EQ (stored.read (settingsFile (folder), {}), QUOXSettingsFile::ReadStatus::ok);
    EXPECT_EQ (stored.wtEditorGridMode, 3);
    EXPECT_TRUE (stored.togglePerspectiveDisplay[1]);
    EXPECT_EQ (stored.presetBrowserSortColumn[2], 1);
    // Not touched since the first read: a write after some edits must carry the other settings
    // along.
    EXPECT_EQ (stored.wtEditorBinEditMode, 5);
}

TEST (QUOXEditorSettings, AKeyTheFileLacksLeavesItsSettingAsItIs)
{
    QUOXScopedDataFolder folder;
    QUOXAudioProcessor processor;
    // These values exist only in memory, set after construction. The file written below names none
    // of them, so the read must leave them as they are.
    processor.wtEditorGridMode = 4;
    processor.togglePerspectiveDisplay[3] = true;
    processor.wavRootFolder = "/somewhere/samples";
    processor.mpeMode = 2;
    // Written after construction, so it is the explicit readSettingsFromFile() that meets it. It
    // has two keys, and only those two settings may change.
    settingsFile (folder).replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QUOXQuillmothSettingsV1.000>"
                                           "<Settings PluginHeight=\"700\" WTEditorDrawMode=\"1\"/></QUOXQuillmothSettingsV1.000>\n");
    ASSERT_TRUE (processor.readSettingsFromFile());
    EXPECT_EQ (processor.pluginHeight, 700);
    EXPECT_EQ (processor.wtEditorDrawMode, 1);
    EXPECT_EQ (processor.wtEditorGridMode, 4);
    EXPECT_TRUE (processor.togglePerspectiveDisplay[3]);
    EXPECT_EQ (processor.wavRootFolder, "/somewhere/samples");
    EXPECT_EQ (processor.mpeMode, 2);
}

TEST (QUOXEditorSettings, ARescanTakesBackOnlyThePresetSettings)
{
    QUOXScopedDataFolder folder;
    writeSettings (folder, editorSettings (folder.get()));
    QUOXAudioProcessor processor;
    ASSERT_EQ (processor.skinIndex, 2);

    // Changed in memory, their write not made yet.
    processor.skinIndex = 0;
    processor.wtEditorDrawMode = 1;
    processor.pluginHeight = 900;
    // The root folder counts as an unsaved edit too, although it concerns presets: the rescan must
    // use it and not the stored one.
    processor.presetRootFolder = folder.get().getChildFile ("Other").getFullPathName();
    // Another instance changes the stored stars meanwhile.
    auto shared = editorSettings (folder.get());
    // One changed entry (4 becomes 1) and one new one, so both updating and adding are covered.
    shared.stars = { { "/p/a.qmp", 1 }, { "/p/b.qmp", 5 } };
    // This rewrites the whole file, with skin 2, draw mode 2 and height 640. A rescan that took
    // back everything would put those over the 0, 1 and 900 set above.
    writeSettings (folder, shared);

    processor.rescanPresets();
    EXPECT_EQ (processor.skinIndex, 0);
    EXPECT_EQ (processor.wtEditorDrawMode, 1);
    EXPECT_EQ (processor.pluginHeight, 900);
    EXPECT_EQ (processor.presetRootFolder, folder.get().getChildFile ("Other").getFullPathName());
    EXPECT_EQ (processor.presetData.stars["/p/b.qmp"], 5);
    EXPECT_EQ (processor.presetData.stars["/p/a.qmp"], 1);
}

TEST (QUOXEditorSettings, ARescanKeepsAnEditWhoseDelayedWriteHasNotRun)
{
    QUOXScopedDataFolder folder;
    QUOXAudioProcessor processor;
    // Both edits leave their write to the message loop, which does not run before the rescan. The
    // file knows nothing of them at that point, so taking its lists as they stand would drop the
    // edits.
    processor.presetData.addPresetToFavorites ("/p/new.qmp", 2);
    processor.presetData.setPresetStars ("/p/new.qmp", 3);
    processor.rescanPresets();
    EXPECT_EQ (processor.presetData.favorites.count ("/p/new.qmp"), 1u);
    EXPECT_EQ (processor.presetData.stars["/p/new.qmp"], 3);
    // Bank 2 holds one favourite; a rescan that added the same entry on top of itself would count
    // 2.
    EXPECT_EQ (processor.presetData.favoritesCount[2], 1);

    // And the file holds them once the delayed writes have run.
    QUOXMessagePump::runFor (200);
    QUOXSettingsFile stored;
    ASSERT_EQ (stored.read (settingsFile (folder), {}), QUOXSettingsFile::ReadStatus::ok);
    ASSERT_EQ (stored.favorites.size(), 1u);
    EXPECT_EQ (stored.favorites[0].first, "/p/new.qmp");
    EXPECT_EQ (stored.favorites[0].second, 2);
}

TEST (QUOXEditorSettings, AFailedPresetLoadOffTheMessageThreadRescansOnIt)
{
    QUOXScopedDataFolder folder;
    const auto presets = folder.get().getChildFile ("Presets");
    presets.createDirectory();
    {
        // The writer lives in its own scope, so it is gone before the processor under test is
        // constructed.
        QUOXAudioProcessor writer;
        for (const auto* name : { "A", "B" })
        {
            writer.editCurrentPreset ([name] (QUOXPresetElement& p) { p.name = name; });
            ASSERT_TRUE (writer.savePatchXMLFile (presets.getChildFile (juce::String (name) + ".qmp")));
        }
    }
    QUOXAudioProcessor processor;
    processor.presetRootFolder = presets.getFullPathName();
    processor.rescanPresets();
    // Three programs: the init patch at index 0, then A and B. Index 2 is therefore B.
    ASSERT_EQ (processor.getNumPrograms(), 3);
    // Damaged only after the scan, so the list still offers it. The text breaks off inside an
    // attribute and cannot be parsed as XML.
    presets.getChildFile ("B.qmp").replaceWithText ("<QUOXquillmoth2 PatchVersion=");

    // Read before the load starts; taken later, the wait below could miss a load that had already
    // finished.
    const int before = processor.patchLoadCounter.load();
    // Stands in for a host that changes programs from a thread of its own. Joining at once means
    // the checks below do not race with the call.
    std::thread host ([&] { processor.setCurrentProgram (2); });
    host.join();
    EXPECT_EQ (processor.errorState.load(), 6);
    // Not rescanned on the host's thread: the list is the one the browser shows until the message
    // thread rebuilds it.
    EXPECT_EQ (processor.getNumPrograms(), 3);
    ASSERT_TRUE (waitForLoad (processor, before));
    waitForLoaders (processor);
    // The failed load ends in the init patch, not in the preset that was current or in half of B.
    EXPECT_EQ (processor.getCurrentPreset().name, "Init Patch");

    // The rescan drops the unreadable B, leaving the init patch and A. It has to be pumped for, as
    // it runs on the message thread.
    EXPECT_TRUE (QUOXMessagePump::runUntil ([&] { return processor.getNumPrograms() == 2; }));
}

// A settings file with only the size and the skin (a hand-made one, an old one): the three folders
// keep their defaults below the data folder, so the scan finds the presets there, a save goes
// there, and the next write stores the defaults rather than empty folders.
TEST (QUOXEditorSettings, AFileWithoutTheFolderKeysKeepsTheDefaultFolders)
{
    QUOXScopedDataFolder folder;
    const auto presets = folder.get().getChildFile ("Presets");
    {
        QUOXAudioProcessor writer;
        writer.editCurrentPreset ([] (QUOXPresetElement& p) { p.name = "Kept"; });
        ASSERT_TRUE (writer.savePatchXMLFile (presets.getChildFile ("Kept.qmp")));
    }
    settingsFile (folder).replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QUOXQuillmothSettingsV1.000>"
                                           "<Settings PluginHeight=\"700\" Skin=\"1\"/></QUOXQuillmothSettingsV1.000>\n");

    QUOXAudioProcessor processor;
    EXPECT_EQ (processor.pluginHeight, 700);
    EXPECT_EQ (processor.skinIndex, 1);
    EXPECT_EQ (processor.presetRootFolder, QUOXDataFolder::defaultPresetFolder (folder.get()));
    EXPECT_EQ (processor.wavetableRootFolder, QUOXDataFolder::defaultWavetableFolder (folder.get()));
    EXPECT_EQ (processor.wavRootFolder, QUOXDataFolder::defaultWavFolder (folder.get()));
    // The init patch and "Kept", found by the scan at construction: no rescan is asked for here.
    ASSERT_EQ (processor.getNumPrograms(), 2);
    // Only the end is compared, since the program name may have something in front of the preset's
    // name.
    EXPECT_TRUE (processor.getProgramName (1).endsWith ("Kept"));
    EXPECT_EQ (QUOXHeaderComponent::proposedSaveFile (processor.presetRootFolder, "LD", "New", false, {}).getParentDirectory(), presets);

    ASSERT_TRUE (processor.writeSettingsToFile());
    QUOXSettingsFile stored;
    ASSERT_EQ (stored.read (settingsFile (folder), {}), QUOXSettingsFile::ReadStatus::ok);
    EXPECT_EQ (stored.presetRootFolder, QUOXDataFolder::defaultPresetFolder (folder.get()));
    EXPECT_EQ (stored.wavetableRootFolder, QUOXDataFolder::defaultWavetableFolder (folder.get()));
    EXPECT_EQ (stored.wavRootFolder, QUOXDataFolder::defaultWavFolder (folder.get()));
}
