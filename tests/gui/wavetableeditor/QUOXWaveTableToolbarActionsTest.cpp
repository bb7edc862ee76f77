/*
 * Tests the actions behind the wavetable editor's toolbar: clearing, adding a position, the apply
 * and generate choices, waveform buttons, edit sliders and the walk to a neighbouring wavetable
 * file. Clearing and adding are checked right after the call. Apply options and waveform
 * operations run as jobs, so their tests wait for the done callback before they read the newest
 * table. The file walk is a static function and is tested on temporary folders without an editor.
 */
#include "WaveTableEditTestSupport.h"

#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "processor/QUOXAudioProcessor.h"

#include "../../processor/QUOXMessagePump.h"
#include "../../processor/QUOXScopedDataFolder.h"
#include "../../processor/QUOXSpecialEntries.h"
#include "../../processor/QUOXTestFolder.h"

#include <gtest/gtest.h>

using namespace wtedit;
using RunResult = QUOXWaveTableEditorComponent::RunResult;

namespace
{
struct ActionsFixture
{
    QUOXScopedDataFolder folder;
    QUOXAudioProcessor processor;
    std::unique_ptr<QUOXWaveTableEditorComponent> editor = std::make_unique<QUOXWaveTableEditorComponent> (nullptr, &processor);
    CQUOXOscillatorBank& bank = processor.getOscillatorBank (0);
    std::vector<juce::String> alerts;
    int jobsDone = 0, resets = 0;

    // The callbacks turn what the editor reports into values a test can compare, and alerts are
    // collected as "title: message". They capture this, so the fixture has to stay where it was
    // built.
    ActionsFixture()
    {
        editor->showAlert = [this] (juce::MessageBoxIconType, const juce::String& title, const juce::String& message) {
            alerts.push_back (title + ": " + message);
        };
        editor->onEditorOperationDone = [this] (RunResult) { ++jobsDone; };
        editor->onResetEditSliders = [this] { ++resets; };
    }

    std::shared_ptr<CQUOXWaveTable> newest() const
    {
        auto changed = bank.getChangedWaveTable();
        return changed != nullptr ? changed : bank.getCurrentWaveTable();
    }

    // The count is the total since the fixture was built, not the number of further jobs: the
    // second job of a test is awaited with 2.
    bool waitForJobs (int count) { return QUOXMessagePump::runUntil ([&] { return jobsDone >= count; }); }
};
} // namespace

TEST (QUOXWaveTableToolbarActions, ClearLeavesOneSilentPositionSelected)
{
    ActionsFixture f;
    f.bank.setWaveTable (idTable (5, 3, true, 1, 4));
    f.editor->clearWaveTable();
    auto t = f.newest();
    ASSERT_EQ (t->numPositions.load(), 1);
    EXPECT_EQ (peakOf (cycleAt (*t, 0)), 0.0f);
    EXPECT_EQ (selectionOf (*t), "0");
}

TEST (QUOXWaveTableToolbarActions, AddPositionGoesAfterTheSelectionsEnd)
{
    struct Case
    {
        bool multi;
        int begin, end, current;
        std::vector<float> ids;
        std::string selection;
    };
    // In the first case the range 0..1 is selected with current position 0, and the new position
    // lands at 2, after the end of the range rather than after the current one. In the second case
    // the single position 2 puts it at 3.
    for (const auto& c : std::vector<Case> { { true, 0, 1, 0, { 0, 1, 0, 2 }, "2" }, { false, 0, 0, 2, { 0, 1, 2, 0 }, "3" } })
    {
        ActionsFixture f;
        f.bank.setWaveTable (idTable (3, c.current, c.multi, c.begin, c.end));
        f.editor->addPositionAfterSelection();
        EXPECT_EQ (idsOf (*f.newest()), c.ids);
        EXPECT_EQ (selectionOf (*f.newest()), c.selection);
    }
}

TEST (QUOXWaveTableToolbarActions, ApplyChoicesThatNeedCopiesReportAnEmptyCopyBuffer)
{
    ActionsFixture f;
    f.bank.setWaveTable (makeTable ({ sine (1, 0.5f), sine (2, 0.25f) }));
    for (int index : { 1, 2, 3 })
        EXPECT_FALSE (f.editor->applyOption (index, 0.5));
    ASSERT_EQ (f.alerts.size(), 3u);
    EXPECT_EQ (f.alerts[0], "Nothing copied: The wavetable copy buffer is empty. Use copy function before.");
    // These two choices are refused without an alert: the count at the end of the test is still
    // the three from the options that need a copy.
    EXPECT_FALSE (f.editor->applyOption (8, 0.0));
    EXPECT_FALSE (f.editor->generateOption (15, 0.0));

    // "Normalize (Each)" needs no copy and brings every position to full scale.
    EXPECT_TRUE (f.editor->applyOption (7, 0.0));
    ASSERT_TRUE (f.waitForJobs (1));
    EXPECT_NEAR (peakOf (cycleAt (*f.newest(), 0)), 1.0f, 1.0e-3f);
    // The peaks start at 0.5 and 0.25. One common gain would bring the second only to 0.5, so both
    // at 1 shows that each position gets its own.
    EXPECT_NEAR (peakOf (cycleAt (*f.newest(), 1)), 1.0f, 1.0e-3f);
    EXPECT_EQ (f.alerts.size(), 3u);
}

TEST (QUOXWaveTableToolbarActions, WaveformButtonsAndSlidersNeedASampleRange)
{
    ActionsFixture f;
    f.bank.setWaveTable (makeTable ({ sine (1) }));
    const auto before = f.newest();
    // The editor is given addresses to tell the sliders apart, so two plain variables can stand
    // for two sliders.
    int slider = 0, otherSlider = 0;

    // The view opens on the whole cycle; with no range chosen nothing starts.
    f.editor->sampleRangeStart = f.editor->sampleRangeEnd = 0;
    EXPECT_FALSE (f.editor->startWaveformOperation (33));
    EXPECT_FALSE (f.editor->editSliderMoved (&slider, 0, 0.5));
    // The move counts as a change of slider even though no edit starts without a range.
    EXPECT_EQ (f.resets, 1) << "the first slider moved resets the others";
    EXPECT_TRUE (f.editor->viewsDirty);
    EXPECT_EQ (f.newest(), before);

    // Zeros over samples 0 .. 1023: that half of the cycle is silent, the rest untouched.
    f.editor->sampleRangeStart = 0;
    f.editor->sampleRangeEnd = 1023;
    EXPECT_TRUE (f.editor->startWaveformOperation (33));
    ASSERT_TRUE (f.waitForJobs (1));
    EXPECT_EQ (peakOf (cycleAt (*f.newest(), 0), 0, 1023), 0.0f);
    EXPECT_GT (peakOf (cycleAt (*f.newest(), 0), 1100, 2047), 0.9f);

    EXPECT_TRUE (f.editor->editSliderMoved (&otherSlider, 0, 0.5));
    // Moving the other slider takes over as the last moved one, now with a range set, so this edit
    // starts a job too.
    EXPECT_EQ (f.editor->lastMovedSlider, &otherSlider);
    ASSERT_TRUE (f.waitForJobs (2));
}

TEST (QUOXWaveTableToolbarActions, NeighbourFilesWalkTheFolderSortedAndIgnoringCase)
{
    auto folder = juce::File::createTempFile ("wtwalk");
    folder.createDirectory();
    // Creating "sub/c.aiff" makes the subfolder as well. The mixed case tests both the ordering
    // and the extensions, and notes.txt must not turn up in any result.
    for (auto name : { "b.wav", "A.WAV", "sub/c.aiff", "notes.txt", "d.Wav" })
        folder.getChildFile (name).create();
    auto name = [&] (const juce::File& f) { return f == juce::File() ? juce::String ("-") : f.getRelativePathFrom (folder); };
    struct Case
    {
        const char* current;
        bool next;
        const char* expected;
    };
    // The sorted walk is A.WAV, b.wav, d.Wav, sub/c.aiff. The current name is matched by file name
    // alone, so "c.aiff" is found in its subfolder. Stepping past either end gives no file, while
    // an unknown or empty name gives the first one.
    for (const auto& c : std::vector<Case> { { "a.wav", true, "b.wav" }, { "B.WAV", true, "d.Wav" }, { "d.wav", true, "sub/c.aiff" },
                                             { "c.aiff", true, "-" }, { "b.wav", false, "A.WAV" }, { "A.WAV", false, "-" },
                                             { "elsewhere.wav", false, "A.WAV" }, { "", true, "A.WAV" } })
    {
        SCOPED_TRACE (c.current);
        EXPECT_EQ (name (QUOXWaveTableEditorComponent::findNeighbourWaveTableFile (folder, c.current, c.next)), c.expected);
    }
    // The checks in the loop are EXPECTs, so a failed one does not return early and the folder is
    // still removed.
    folder.deleteRecursively();
}

TEST (QUOXWaveTableToolbarActions, NeighbourWalkPassesOverPipesSocketsAndDeviceLinks)
{
    using QUOXSpecialEntries::Kind;
    QUOXTestFolder folder;
    for (auto name : { "a.wav", "z.wav" })
        ASSERT_TRUE (folder.child (name).create());
    std::vector<juce::File> pipes;
    int n = 0;
    for (const auto kind : QUOXSpecialEntries::kAll)
    {
        if (kind == Kind::unreadable)
            continue; // a regular file: the loader's own reader reports it
        // The names m0.wav, m1.wav and so on sort between a.wav and z.wav, so a step from either
        // end has to pass over all the special entries to reach the other.
        const auto entry = folder.child ("m" + juce::String (n++) + ".wav");
        ASSERT_TRUE (QUOXSpecialEntries::make (kind, entry)) << QUOXSpecialEntries::nameOf (kind);
        if (kind == Kind::pipe)
            pipes.push_back (entry);
    }
    // Opening a pipe for reading can block until a writer appears. The watchdog is set up before
    // the first walk, and the last check requires that it never had to free a reader.
    const QUOXSpecialEntries::PipeWatchdog watchdog (pipes);
    const auto name = [&] (const juce::File& f) { return f == juce::File() ? juce::String ("-") : f.getFileName(); };
    EXPECT_EQ (name (QUOXWaveTableEditorComponent::findNeighbourWaveTableFile (folder.get(), "a.wav", true)), "z.wav");
    EXPECT_EQ (name (QUOXWaveTableEditorComponent::findNeighbourWaveTableFile (folder.get(), "z.wav", false)), "a.wav");
    EXPECT_EQ (name (QUOXWaveTableEditorComponent::findNeighbourWaveTableFile (folder.get(), "m0.wav", true)), "a.wav")
        << "a pipe is no wavetable to walk from: the walk starts at the first file";
    EXPECT_FALSE (watchdog.hadToFreeAReader());
}
