/*
 * Builds throwaway folders of small XML patches, scans them and compares program counts, names and
 * error states. Some tests call the static scan functions, which hand back a result without
 * touching any list; others go through the processor, which also installs what was found. A list
 * begins with Init Patch as program 0, so n patches give n + 1 programs. A background scan
 * delivers its list on the message thread, so those tests have to pump the message loop while they
 * wait.
 */
#include "processor/QUOXAudioProcessor.h"
#include "processor/QUOXPresetData.h"

#include "QUOXMessagePump.h"
#include "QUOXScopedDataFolder.h"
#include "QUOXSpecialEntries.h"
#include "QUOXTestFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// A preset tree of count patches spread over nested folders; every patch is a bare header.
void writePresetTree (const juce::File& root, int count, const juce::String& prefix = "P")
{
    for (int i = 0; i < count; ++i)
    {
        juce::XmlElement patch ("QUOXquillmoth2");
        patch.setAttribute ("PatchVersion", "QUOXQuillmothParamsV2.20000");
        patch.setAttribute ("PatchName", prefix + juce::String (i));
        patch.setAttribute ("PatchCategory", "PD");
        // Patch i goes to Group(i % 7)/Sub(i % 3), so P0 lands in Group0/Sub0 and P10 in
        // Group3/Sub1. From seven patches on, every group folder exists.
        const auto file = root.getChildFile ("Group" + juce::String (i % 7)).getChildFile ("Sub" + juce::String (i % 3)).getChildFile (prefix + juce::String (i) + ".qmp");
        // A failed ASSERT returns from this helper only; the calling test carries on and fails
        // later at its counts.
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (patch.toString()));
    }
}

// The wait pumps the message loop instead of sleeping, because a finished background scan is
// installed from that loop and a blocked thread would hold it up.
bool waitForScan (QUOXAudioProcessor& processor)
{
    return QUOXMessagePump::runUntil ([&processor] { return ! processor.isScanningPresets(); });
}

// A processor whose preset folder is a temporary one (the folder is a setting every scan reads).
struct ScanRig
{
    // Declared before the processor, so it is destroyed after it and the presets exist for as long
    // as the processor does.
    QUOXTestFolder folder;
    std::unique_ptr<QUOXAudioProcessor> processor = std::make_unique<QUOXAudioProcessor>();

    // Changes the setting and saves it, but requests no scan; the test does that next. The
    // processor already exists by now, so its first scan did not use this folder.
    void useFolder (const juce::File& presets)
    {
        processor->presetRootFolder = presets.getFullPathName();
        ASSERT_TRUE (processor->writeSettingsToFile());
    }
};
} // namespace

// A scan that was told to stop returns a result marked incomplete, and installing such a result
// must leave the index alone. The index is filled with 30 patches first, so a partial list would
// show as a count other than 31.
TEST (QUOXPresetScan, AStoppedScanInstallsNothing)
{
    QUOXTestFolder folder;
    writePresetTree (folder.child ("Presets"), 30);
    QUOXPresetData index;
    index.rescanPresets (folder.child ("Presets").getFullPathName());
    ASSERT_EQ (index.getNumPrograms(), 31);

    int checks = 0;
    std::atomic<int> found { 0 };
    auto stopped = QUOXPresetData::scanPresetFolders ("", {}, &found);
    EXPECT_TRUE (stopped->complete) << "an empty folder text is a complete, empty scan";
    // The stop check returns false for its first ten calls and true from the eleventh on, which
    // cuts the walk short of the 30 patches.
    stopped = QUOXPresetData::scanPresetFolders (folder.child ("Presets").getFullPathName(), [&checks] { return ++checks > 10; }, &found);
    EXPECT_FALSE (stopped->complete);
    // How many files were counted before the stop depends on the walk, so only the upper limit is
    // tested.
    EXPECT_LT (found.load(), 30);
    index.installScan (*stopped);
    EXPECT_EQ (index.getNumPrograms(), 31) << "the index stays as it was";
}

// The tree can be entered twice in two ways here: through a link inside it and through a folder
// list that names it twice. Each patch must still be found and counted once.
TEST (QUOXPresetScan, ALinkBackUpTheTreeIsWalkedOnce)
{
    QUOXTestFolder folder;
    const auto presets = folder.child ("Presets");
    writePresetTree (presets, 10);
    // Group1 exists because patch 1 was put there. The link leads back to the root, so a walk with
    // no memory of visited folders would run through Group1/Loop/Group1/Loop and so on.
    ASSERT_EQ (::symlink (presets.getFullPathName().toRawUTF8(), presets.getChildFile ("Group1/Loop").getFullPathName().toRawUTF8()), 0);
    std::atomic<int> found { 0 };
    // A semicolon separates the folders in the text. Listing the root twice would give 20 files if
    // repeats were not dropped.
    const auto files = QUOXPresetData::findPresetFiles (presets.getFullPathName() + ";" + presets.getFullPathName(), {}, &found);
    EXPECT_EQ (files.size(), 10);
    EXPECT_EQ (found.load(), 10);
}

TEST (QUOXPresetScan, ABackgroundScanListsTheTreeOnTheMessageThread)
{
    ScanRig rig;
    writePresetTree (rig.folder.child ("Presets"), 40);
    rig.useFolder (rig.folder.child ("Presets"));
    const int before = rig.processor->getNumPrograms();
    int installed = 0;
    // Cleared first, so that finding it set at the end shows that this scan's install raised it.
    rig.processor->presetBrowserNeedsRefresh = false;
    rig.processor->rescanPresetsInBackground ([&installed] { ++installed; });
    // The message loop has not been pumped since the request, so this check and the next hold
    // however quickly the walk itself finishes.
    EXPECT_TRUE (rig.processor->isScanningPresets());
    EXPECT_EQ (rig.processor->getNumPrograms(), before) << "nothing changes before the message thread installs it";
    ASSERT_TRUE (waitForScan (*rig.processor));
    EXPECT_EQ (installed, 1);
    EXPECT_EQ (rig.processor->getNumPrograms(), 41);
    EXPECT_EQ (rig.processor->presetData.searchResult.size(), 41);
    // The program name is the category followed by the patch name, here PD and P0.
    EXPECT_EQ (rig.processor->getProgramName (1), "PD P0");
    EXPECT_TRUE (rig.processor->presetBrowserNeedsRefresh.load());
    // The progress count is back at zero once the scan is over, not left at 40.
    EXPECT_EQ (rig.processor->getNumPresetFilesScanned(), 0);
}

// Starts a long scan of one folder and then a short one of another, the second either in the
// background or on this thread. Only the second may install its list, whichever walk ends first.
TEST (QUOXPresetScan, ALaterScanSupersedesAnEarlierOne)
{
    struct Case
    {
        const char* name;
        bool laterInBackground;
    };
    for (const auto& c : { Case { "background", true }, Case { "synchronous", false } })
    {
        SCOPED_TRACE (c.name);
        ScanRig rig;
        // With 300 old patches against 5 new ones, the earlier scan is likely to be still at work
        // when the later one starts.
        writePresetTree (rig.folder.child ("Old"), 300, "Old");
        writePresetTree (rig.folder.child ("New"), 5, "New");
        rig.useFolder (rig.folder.child ("Old"));
        int earlier = 0, later = 0;
        rig.processor->rescanPresetsInBackground ([&earlier] { ++earlier; });
        // The setting changes after the first scan was requested, so the two scans are aimed at
        // different folders.
        rig.useFolder (rig.folder.child ("New"));
        if (c.laterInBackground)
            rig.processor->rescanPresetsInBackground ([&later] { ++later; });
        else
            rig.processor->rescanPresets();
        ASSERT_TRUE (waitForScan (*rig.processor));
        // Whatever the earlier job managed meanwhile, it never installs its list.
        QUOXMessagePump::runFor (300);
        // A superseded scan does not run its callback either, so code waiting for that callback
        // must not count on it.
        EXPECT_EQ (earlier, 0);
        // The synchronous rescan takes no callback, so the counter stays at 0 in that case.
        EXPECT_EQ (later, c.laterInBackground ? 1 : 0);
        // Five new patches and Init make 6; the old list would have given 301.
        EXPECT_EQ (rig.processor->getNumPrograms(), 6);
        EXPECT_EQ (rig.processor->getProgramName (1), "PD New0");
    }
}

// Destroying the processor during a background scan must neither crash nor let the callback run
// afterwards.
TEST (QUOXPresetScan, TheProcessorGoesMidScan)
{
    ScanRig rig;
    writePresetTree (rig.folder.child ("Presets"), 600);
    rig.useFolder (rig.folder.child ("Presets"));
    bool installed = false;
    rig.processor->rescanPresetsInBackground ([&installed] { installed = true; });
    // Let the walk get going, then the processor goes with the job running or its completion queued.
    QUOXMessagePump::runUntil ([&rig] { return rig.processor->getNumPresetFilesScanned() > 0; });
    rig.processor.reset();
    // A completion queued before the reset gets its chance to run only while the loop is pumped,
    // so this is where a late call into the destroyed processor would show.
    QUOXMessagePump::runFor (300);
    EXPECT_FALSE (installed);
}

namespace
{
using QUOXSpecialEntries::Kind;

void writePatch (const juce::File& file, const juce::String& name)
{
    juce::XmlElement patch ("QUOXquillmoth2");
    patch.setAttribute ("PatchVersion", "QUOXQuillmothParamsV2.20000");
    patch.setAttribute ("PatchName", name);
    patch.setAttribute ("PatchCategory", "PD");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (patch.toString()));
}

// Two patches, one of them a folder down, beside the entries that are no patch files.
void writeTwoPatches (const juce::File& presets)
{
    writePatch (presets.getChildFile ("A.qmp"), "A");
    writePatch (presets.getChildFile ("Sub/B.qmp"), "B");
}

// Gives the bare patch names, such as A, whereas programNames below gives them with the category
// in front, such as PD A.
juce::StringArray namesOf (const juce::OwnedArray<QUOXPresetElement>& presets)
{
    juce::StringArray names;
    for (const auto* element : presets)
        names.add (element->name);
    return names;
}

juce::StringArray programNames (QUOXAudioProcessor& processor)
{
    juce::StringArray names;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        names.add (processor.getProgramName (i));
    return names;
}
} // namespace

// Puts one special entry with a patch file's extension beside a good patch, one kind per round.
// The scan must finish, list the two good patches and report an error only for the unreadable
// file.
TEST (QUOXPresetScan, PipesSocketsDevicesLoopsAndUnreadableFilesArePassedOver)
{
    for (const auto kind : QUOXSpecialEntries::kAll)
    {
        SCOPED_TRACE (QUOXSpecialEntries::nameOf (kind));
        QUOXTestFolder folder;
        const auto presets = folder.child ("Presets");
        writeTwoPatches (presets);
        const auto entry = presets.getChildFile ("Sub/x.qmp");
        ASSERT_TRUE (QUOXSpecialEntries::make (kind, entry));
        // Opening a pipe for reading normally blocks until a writer appears, so the watchdog has
        // to be in place before the scan starts.
        const QUOXSpecialEntries::PipeWatchdog watchdog ({ entry });

        std::unique_ptr<QUOXPresetData::ScanResult> result;
        std::atomic<int> found { 0 };
        // Kept as a lambda so that the same scan can run directly or inside the helper that gives
        // up the right to read everything.
        const auto scan = [&] { result = QUOXPresetData::scanPresetFolders (presets.getFullPathName(), {}, &found); };
        if (kind == Kind::unreadable)
        {
            if (! QUOXSpecialEntries::runWithoutReadOverride (scan))
                continue; // nothing here can make a file unreadable to this process
        }
        else
        {
            scan();
        }
        ASSERT_NE (result, nullptr);
        EXPECT_FALSE (watchdog.hadToFreeAReader()) << "the scan waited on a pipe";
        EXPECT_TRUE (result->complete);
        EXPECT_EQ (namesOf (result->presets).joinIntoString (","), "Init Patch,A,B");
        EXPECT_EQ (result->numFiles, 2);
        // A patch file that cannot be read is reported like one that does not parse; an entry that
        // is no file at all is no patch file and goes unmentioned.
        EXPECT_EQ (result->errorStates, kind == Kind::unreadable ? juce::Array<int> { 6 } : juce::Array<int>());
        // The unreadable file is a regular file with the right extension, so it is counted as
        // found, which makes 3, while numFiles stays at the 2 patches that could be read.
        EXPECT_EQ (found.load(), kind == Kind::unreadable ? 3 : 2);
    }
}

TEST (QUOXPresetScan, StartReloadRescanAndProgramStepsNeverWaitOnAPipe)
{
    // Has to come before the processor, whose constructor already scans the preset folder inside
    // the data folder.
    QUOXScopedDataFolder dataFolder;
    const auto presets = dataFolder.get().getChildFile ("Presets");
    writeTwoPatches (presets);
    std::vector<juce::File> pipes;
    for (const auto kind : QUOXSpecialEntries::kAll)
    {
        // Read permission does not stop the root user on this thread; the scan test covers it.
        if (kind == Kind::unreadable)
            continue;
        const auto entry = presets.getChildFile ("Sub/special" + juce::String ((int) kind) + ".qmp");
        ASSERT_TRUE (QUOXSpecialEntries::make (kind, entry)) << QUOXSpecialEntries::nameOf (kind);
        if (kind == Kind::pipe)
            pipes.push_back (entry);
    }
    // B.qmp is an ordinary file at this point but becomes a pipe further down, and the watchdog
    // receives its paths only once, here.
    pipes.push_back (presets.getChildFile ("Sub/B.qmp"));
    const QUOXSpecialEntries::PipeWatchdog watchdog (pipes);

    // Start: the constructor's scan of the default preset folder.
    auto processor = std::make_unique<QUOXAudioProcessor>();
    ASSERT_EQ (processor->presetRootFolder, presets.getFullPathName());
    EXPECT_EQ (programNames (*processor).joinIntoString (","), "SY Init Patch,PD A,PD B");

    // Reload in the background, and a rescan here and now.
    processor->rescanPresetsInBackground();
    ASSERT_TRUE (waitForScan (*processor));
    EXPECT_EQ (programNames (*processor).joinIntoString (","), "SY Init Patch,PD A,PD B");
    processor->rescanPresets();
    EXPECT_EQ (programNames (*processor).joinIntoString (","), "SY Init Patch,PD A,PD B");

    // A listed patch turns into a pipe before the next step reaches it: the step loads nothing,
    // the list is rebuilt without it and Init plays.
    ASSERT_TRUE (presets.getChildFile ("Sub/B.qmp").deleteFile());
    ASSERT_TRUE (QUOXSpecialEntries::make (Kind::pipe, presets.getChildFile ("Sub/B.qmp")));
    // Program 0 is Init, 1 is A and 2 is B, so this step asks for the patch that has just become a
    // pipe.
    processor->setCurrentProgram (2);
    EXPECT_EQ (programNames (*processor).joinIntoString (","), "SY Init Patch,PD A");
    EXPECT_EQ (processor->getCurrentPreset().number, 0);

    // The processor goes first, so that anything it reads until its end is covered by the
    // watchdog's answer.
    processor.reset();
    EXPECT_FALSE (watchdog.hadToFreeAReader()) << "a scan or a load waited on a pipe";
}

TEST (QUOXPresetScan, APresetSavedWithACommentOfAMebibyteOrMoreIsListedAndLoads)
{
    // The lengths lie just below one mebibyte, exactly on it and at three times that size.
    for (const int length : { 1000000, 1048576, 3 * 1048576 })
    {
        SCOPED_TRACE (length);
        ScanRig rig;
        const auto presets = rig.folder.child ("Presets");
        ASSERT_TRUE (presets.createDirectory());
        rig.useFolder (presets);
        auto& p = *rig.processor;
        const auto comment = juce::String::repeatedString ("x", length);
        p.editCurrentPreset ([&comment] (QUOXPresetElement& e) {
            e.category = "PD";
            e.name = "Long Note";
            e.comments = comment;
        });
        const auto file = presets.getChildFile ("PD Long Note.qmp");
        ASSERT_TRUE (p.savePatchXMLFile (file));
        // Puts Init back as the current preset, so the long comment checked below can only have
        // come from the file.
        p.editCurrentPreset ([] (QUOXPresetElement& e) { e = QUOXPresetElement::makeInit(); });

        p.errorState = 0;
        p.rescanPresets();
        ASSERT_EQ (programNames (p).joinIntoString (","), "SY Init Patch,PD Long Note");
        EXPECT_EQ (p.errorState.load(), 0) << "no error state for a file the program saved";
        EXPECT_EQ (p.presetData.presets[1]->comments.length(), length);

        p.setCurrentProgram (1);
        // The new number alone is not enough: the wait also asks for an even load counter, so that
        // the preset is not compared while a load is under way.
        ASSERT_TRUE (QUOXMessagePump::runUntil ([&p] { return p.getCurrentPreset().number == 1 && (p.patchLoadCounter.load() & 1) == 0; }));
        EXPECT_EQ (p.getCurrentPreset().comments, comment);
        EXPECT_EQ (p.errorState.load(), 0);
    }
}
