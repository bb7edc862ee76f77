/*
 * Checks how the header names, saves, steps through and reloads presets, using real preset files
 * in a temporary folder. HeaderRig writes the files and indexes them before it opens the editor,
 * so each test starts from a known list. The tests then drive the header by direct calls or by a
 * click, and read the outcome from the processor: the preset data under presetLock, and
 * patchLoadCounter to tell whether a sound was loaded. Loads and scans run in the background, so a
 * test pumps the message loop until they have finished before it checks anything.
 */
#include "QUOXShellTestSupport.h"

#include "gui/shell/QUOXHeaderComponent.h"

#include "../../processor/QUOXTestFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace
{
// An edit that changes nothing. It has to return true from perform(), because the UndoManager
// keeps only actions that succeeded.
struct EditStep : juce::UndoableAction
{
    bool perform() override { return true; }
    bool undo() override { return true; }
};

// An editor over a preset folder of three saved presets.
struct HeaderRig : QUOXShellRig
{
    QUOXTestFolder presets;

    HeaderRig()
    {
        // Every scan reads the settings again: the folder has to be stored there.
        processor->presetRootFolder = presets.get().getFullPathName();
        EXPECT_TRUE (processor->writeSettingsToFile());
        // With Init at index 0 these become programs 1, 2 and 3. The tests below address them by
        // these numbers, so adding or renaming a preset here shifts their expectations.
        for (const auto* name : { "BA Alpha", "LD Beta", "PD Gamma" })
            EXPECT_TRUE (processor->savePatchXMLFile (presets.child (juce::String (name) + ".qmp")));
        // The index is built before the editor opens, so the header finds the three presets from
        // the start.
        rescan();
        openEditor();
    }

    QUOXHeaderComponent& header() { return *frame().headerComponent; }
    void rescan()
    {
        // The index is shared with background scans and loads, so the lock is held for the whole
        // rebuild.
        const juce::ScopedLock lock (processor->presetLock);
        processor->presetData.rescanPresets (processor->presetRootFolder);
    }
    // Returns a copy taken under the lock. A test can keep it as a snapshot and compare it with a
    // later one.
    QUOXPresetElement current()
    {
        const juce::ScopedLock lock (processor->presetLock);
        return processor->presetData.currentPreset;
    }
    // The preset of program n is loaded (as far as the header can tell).
    void makeCurrent (int program)
    {
        // Only currentPreset is replaced: currentProgram, the parameters and patchLoadCounter stay
        // as they are. The entry is dereferenced unchecked, so program must be a valid index, here
        // 0 to 3.
        const juce::ScopedLock lock (processor->presetLock);
        processor->presetData.currentPreset = *processor->presetData.presets[program];
    }
    // The browser shows only the file presets (a filter leaves out Init).
    void filterOutInit()
    {
        const juce::ScopedLock lock (processor->presetLock);
        auto& data = processor->presetData;
        data.searchResult.clear();
        // Starts at 1 to skip Init. The list receives copies, not pointers into presets, so it
        // holds three entries of its own: Alpha, Beta and Gamma.
        for (int i = 1; i < data.presets.size(); ++i)
            data.searchResult.add (new QUOXPresetElement (*data.presets[i]));
    }
};
} // namespace

TEST (QUOXHeaderComponent, ProposedSaveFileIsALegalNameInTheFirstPresetFolder)
{
    // No editor is needed: proposedSaveFile is static and gets all it needs as arguments.
    QUOXTestFolder folder;
    const auto first = folder.child ("first").getFullPathName();
    const auto existing = folder.child ("Existing.qmp");
    // This file has to be on disk: a preset that is not Init keeps its own file only while that
    // file exists. The "gone.qmp" row shows the other case, where a name is put together in the
    // root folder instead.
    existing.replaceWithText ("x");
    // In the rows below, only the first entry of a root list separated by ";" counts. Slashes,
    // tabs and line breaks turn into spaces and a double dot shrinks to one, so "../../etc/passwd"
    // gives ". . etc passwd". With neither category nor name the file is called "Preset".
    struct Case
    {
        juce::String root, category, name;
        bool isInit;
        juce::String presetID;
        juce::File expected;
    } cases[] = {
        { first, "SY", "Init Patch", true, "Init", folder.child ("first/SY Init Patch.qmp") },
        { first + ";/elsewhere", "LD", "Lead", true, "Init", folder.child ("first/LD Lead.qmp") },
        { first, "SY", "../../etc/passwd", true, "", folder.child ("first/SY . . etc passwd.qmp") },
        { first, "S/Y", "a\tb\nc", true, "", folder.child ("first/S Y a b c.qmp") },
        { first, "", "", true, "", folder.child ("first/Preset.qmp") },
        { first, "PD", "Pad", false, existing.getFullPathName(), existing },
        { first, "PD", "Pad", false, folder.child ("gone.qmp").getFullPathName(), folder.child ("first/PD Pad.qmp") },
    };
    for (const auto& c : cases)
    {
        const auto proposed = QUOXHeaderComponent::proposedSaveFile (c.root, c.category, c.name, c.isInit, c.presetID);
        EXPECT_EQ (proposed.getFullPathName(), c.expected.getFullPathName()) << c.name;
        // Guards the rule behind the rows: whatever the name contains, the proposal stays below
        // the test's folder.
        EXPECT_TRUE (proposed.isAChildOf (folder.get())) << c.name;
    }
}

TEST (QUOXHeaderComponent, StepsThroughTheBrowserListWithoutReloadingThePresetPlaying)
{
    HeaderRig rig;
    auto& header = rig.header();
    // Init and the three files; the program numbers below rest on this count.
    ASSERT_EQ (rig.processor->getNumPrograms(), 4);
    rig.filterOutInit();
    rig.makeCurrent (0);
    // On Init, outside the filtered list: "<" would select program 0, the one playing.
    EXPECT_EQ (header.programForStep (-1), -1);
    // Init is not in the filtered list, so a step forward goes to the list's first entry, program
    // 1.
    EXPECT_EQ (header.programForStep (1), 1);

    struct Case
    {
        // All three are plain numbers: current and expected are program numbers, direction is 1 or
        // -1, and an expected -1 means there is nothing to step to.
        int current, direction, expected;
    } cases[] = {
        { 1, 1, 2 }, { 2, 1, 3 }, { 3, 1, -1 }, // no wrap-around at the end
        { 3, -1, 2 }, { 1, -1, -1 },            // nor at the start
    };
    for (const auto& c : cases)
    {
        // Only currentPreset moves here while currentProgram stays, so the differing results show
        // that the position is looked up from the current preset.
        rig.makeCurrent (c.current);
        EXPECT_EQ (header.programForStep (c.direction), c.expected) << c.current << " " << c.direction;
    }
}

TEST (QUOXHeaderComponent, AFailedSaveKeepsTheSoundAndSaysSo)
{
    HeaderRig rig;
    rig.makeCurrent (1);
    // These snapshots are taken before the save attempt, so that any change it leaves behind shows
    // up in the comparisons below.
    const auto before = rig.current();
    const int program = rig.processor->currentProgram.load();
    const int loads = rig.processor->patchLoadCounter.load();
    // A file below a file cannot be written.
    const auto blocked = rig.presets.child ("BA Alpha.qmp").getChildFile ("LD Renamed.qmp");
    // The would-be parent is itself a preset file. Its content is kept to prove that the attempt
    // neither replaced nor truncated it.
    const auto alpha = rig.presets.child ("BA Alpha.qmp").loadFileAsString();
    EXPECT_FALSE (rig.header().completeSave (blocked));
    EXPECT_EQ (rig.presets.child ("BA Alpha.qmp").loadFileAsString(), alpha) << "no file is touched";
    EXPECT_EQ (rig.current().name, before.name) << "the name is not changed by a save that failed";
    EXPECT_EQ (rig.current().presetID, before.presetID);
    EXPECT_EQ (rig.processor->currentProgram.load(), program);
    EXPECT_EQ (rig.processor->patchLoadCounter.load(), loads) << "nothing is reloaded";
    EXPECT_TRUE (rig.processor->showErrorState.load());
    // Called by hand so that the label takes over the processor's error state now, without waiting
    // for a timer.
    rig.editor->serviceStatusTimer();
    // The line gives the system's reason; the tooltip names the file with its whole path.
    const auto reason = juce::String (std::strerror (ENOTDIR));
    EXPECT_EQ (rig.header().statusLabel->getText(), "Error state #5 - preset file not writable (" + reason + ")");
    EXPECT_EQ (rig.header().statusLabel->getTooltip(),
               "Error state #5 - preset file not writable\n" + blocked.getFullPathName() + "\n" + reason);
    EXPECT_FALSE (rig.header().completeSave (juce::File())) << "a cancelled dialog saves nothing";

    // A good save clears the line; an error of another cause names no file.
    ASSERT_TRUE (rig.header().completeSave (rig.presets.child ("LD Kept.qmp")));
    rig.editor->serviceStatusTimer();
    EXPECT_TRUE (rig.header().statusLabel->getText().isEmpty());
    rig.processor->setErrorState (13);
    rig.editor->serviceStatusTimer();
    EXPECT_EQ (rig.header().statusLabel->getText(), "Error state #13 - settings file not readable");
    EXPECT_TRUE (rig.header().statusLabel->getTooltip().isEmpty());
}

TEST (QUOXHeaderComponent, AGoodSaveSelectsTheSavedPresetWithoutReloadingIt)
{
    HeaderRig rig;
    // The number a failed preset save reports, as the test above shows. It is set up front so that
    // there is something for the good save to clear.
    rig.processor->setErrorState (5);
    // The UndoManager takes ownership of the step.
    rig.processor->undoManager.perform (new EditStep());
    const int loads = rig.processor->patchLoadCounter.load();
    ASSERT_TRUE (rig.processor->undoManager.canUndo());

    const auto target = rig.presets.child ("SY Bright Keys.qmp");
    ASSERT_TRUE (rig.header().completeSave (target));
    EXPECT_TRUE (target.existsAsFile());
    const auto saved = rig.current();
    EXPECT_EQ (saved.name, "Bright Keys");
    EXPECT_EQ (saved.presetID, target.getFullPathName());
    // currentProgram has to point at the new entry in the rescanned index, not merely hold a
    // number that fits.
    EXPECT_EQ (rig.processor->presetData.presets[rig.processor->currentProgram.load()]->presetID, target.getFullPathName());
    // The four programs from the rig and the newly saved one.
    EXPECT_EQ (rig.processor->getNumPrograms(), 5);
    EXPECT_EQ (rig.processor->patchLoadCounter.load(), loads) << "the sound playing is not loaded again";
    EXPECT_TRUE (rig.processor->undoManager.canUndo()) << "the undo history stays";
    EXPECT_FALSE (rig.processor->showErrorState.load()) << "the good save clears the save error";
    EXPECT_EQ (rig.header().c_Preset->getText(), "SY Bright Keys");
}

TEST (QUOXHeaderComponent, ReloadLoadsTheCurrentPresetAgainFromItsFile)
{
    HeaderRig rig;
    auto& p = *rig.processor;
    auto* volume = p.parameterState.getParameter ("m_fMasterVolumedB");
    ASSERT_NE (volume, nullptr);
    const auto beta = rig.presets.child ("LD Beta.qmp");
    // The file on disk plays at -12 dB.
    volume->setValueNotifyingHost (volume->convertTo0to1 (-12.0f));
    ASSERT_TRUE (p.savePatchXMLFile (beta));
    // The file has been rewritten since the rig's scan, so the index is built again before the
    // program is selected.
    rig.rescan();
    p.setCurrentProgram (2);
    // Both conditions are needed: the number alone could already be 2 while the load is still
    // running, and an odd patchLoadCounter marks a load in progress.
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&p] { return p.getCurrentPreset().number == 2 && (p.patchLoadCounter.load() & 1) == 0; }, 60000));
    ASSERT_EQ (p.getCurrentPreset().presetID, beta.getFullPathName());
    // A knob edit, and a new file in the folder.
    volume->setValueNotifyingHost (volume->convertTo0to1 (0.0f));
    rig.presets.child ("KB Delta.qmp").replaceWithText (rig.presets.child ("BA Alpha.qmp").loadFileAsString());

    // The click goes through the window's peer, which exists only once the editor is on the
    // desktop.
    rig.editor->addToDesktop (0);
    rig.editor->setVisible (true);
    auto& reload = *rig.header().c_ReloadPresets;
    clickThroughPeer (reload, reload.getLocalBounds().getCentre());
    EXPECT_TRUE (QUOXGuiTest::pumpUntil ([&] { return std::abs (QUOXGuiTest::valueOf (p, "m_fMasterVolumedB") + 12.0f) < 0.01f; }, 60000))
        << "the file's volume is heard again, the knob edit is gone";
    // The volume can be back before the scan has ended, so the index is read only when both the
    // scan and the load are finished.
    EXPECT_TRUE (QUOXGuiTest::pumpUntil ([&p] { return ! p.isScanningPresets() && (p.patchLoadCounter.load() & 1) == 0; }, 60000));
    EXPECT_EQ (p.getNumPrograms(), 5) << "the new file is in the index";
    // Compared by path, because a program number need not stay the same when a file joins the
    // index.
    EXPECT_EQ (rig.current().presetID, beta.getFullPathName());
    rig.editor->removeFromDesktop();
}

TEST (QUOXHeaderComponent, ReloadAfterThePresetFileWentKeepsTheSound)
{
    HeaderRig rig;
    auto& p = *rig.processor;
    p.setCurrentProgram (2);
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&p] { return p.getCurrentPreset().number == 2 && (p.patchLoadCounter.load() & 1) == 0; }, 60000));
    auto* volume = p.parameterState.getParameter ("m_fMasterVolumedB");
    // An unsaved edit serves as a marker: any load would replace the -3 dB.
    volume->setValueNotifyingHost (volume->convertTo0to1 (-3.0f));
    const int loads = p.patchLoadCounter.load();
    ASSERT_TRUE (rig.presets.child ("LD Beta.qmp").deleteFile());

    rig.header().reloadPresets();
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&p] { return ! p.isScanningPresets(); }, 60000));
    // Gives messages posted at the end of the scan time to run. Without it a late load could slip
    // past the checks below.
    QUOXGuiTest::pump (50);
    // Init and the two files that are left.
    EXPECT_EQ (p.getNumPrograms(), 3);
    EXPECT_EQ (p.patchLoadCounter.load(), loads) << "nothing is loaded";
    EXPECT_NEAR (QUOXGuiTest::valueOf (p, "m_fMasterVolumedB"), -3.0f, 0.01f);
    EXPECT_TRUE (p.presetBrowserNeedsRefresh.load());
}

// A program loaded on a loader thread, with no audio running (a stopped host, a program without an
// audio device): the knobs show the loaded values as soon as the editor hears of the load, not a
// poll later.
TEST (QUOXHeaderComponent, KnobsShowAProgramLoadedWithoutAudioAtOnce)
{
    HeaderRig rig;
    auto& p = *rig.processor;
    auto* volume = p.parameterState.getParameter ("m_fMasterVolumedB");
    ASSERT_NE (volume, nullptr);
    volume->setValueNotifyingHost (volume->convertTo0to1 (-12.0f));
    ASSERT_TRUE (p.savePatchXMLFile (rig.presets.child ("LD Beta.qmp")));
    rig.rescan();
    // Moves the knob away from the saved -12 dB, so that showing -12 later can only come from the
    // load.
    volume->setValueNotifyingHost (volume->convertTo0to1 (0.0f));
    // On screen: the editor's timers run only while it shows.
    rig.editor->addToDesktop (0);
    rig.editor->setVisible (true);
    auto* knob = dynamic_cast<juce::Slider*> (QUOXQuillmothComponent::findChildComponentByID (&rig.frame(), "m_fMasterVolumedB"));
    ASSERT_NE (knob, nullptr);
    // The knob has to stand at 0 dB first; one still showing -12 from the edit above would pass
    // the final check without any load.
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return std::abs (knob->getValue()) < 0.01; }));

    p.setCurrentProgram (2);
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&p] { return p.getCurrentPreset().number == 2 && (p.patchLoadCounter.load() & 1) == 0; }, 60000));
    // Once the flag clears, the knob is read with no further pumping, so an update that came only
    // with a later poll would fail. No audio block is processed anywhere in this test.
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&p] { return ! p.presetChanged.load(); }));
    EXPECT_NEAR (knob->getValue(), -12.0, 0.01);
    rig.editor->removeFromDesktop();
}
