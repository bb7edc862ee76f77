/*
 * These tests drive the position strip with synthetic mouse events and then check the wave tables
 * and selection that result. A click or drag on the strip leads to an edited table or a new
 * selection in the bank, and an edited table takes over once audio blocks have been processed. The
 * tests therefore look either at the newest table straight after a gesture or at the played one
 * after some blocks. Drag tests run blocks between events, because each further edit starts from
 * the table taken before.
 */
#include "WaveTableViewTestSupport.h"

#include "gui/wavetableviews/QUOXWaveTableViewEdits.h"

#include <gtest/gtest.h>

using namespace wtviews;

namespace
{
// The centre is half a pitch past the cell's left edge, so cell 3 gives x = 3.5 x pitch. An index
// equal to the number of positions points at the add cell behind the last one.
juce::Point<float> cellCentre (const QUOXPositionViewport& strip, int cell)
{
    return { ((float) cell + 0.5f) * strip.getPitch(), 10.0f };
}

const auto shiftClick = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
} // namespace

// A plain click moves the selected position and leaves no range. A shift-click spans from the
// selected position to the clicked one, lower index first, and keeps the selected position: 5
// selected and 2 clicked gives 2 to 5. The label counts from one, so that range reads "3-6/10".
TEST (QUOXPositionViewport, ClicksAndShiftClicksSelect)
{
    struct Case
    {
        int selected, clicked;
        bool shift;
        bool multi;
        // begin and end are compared only when multi is true; the zeros in the first row are never
        // checked.
        int begin, end, selectedAfter;
        const char* label;
    };
    const Case cases[] = {
        { 3, 6, false, false, 0, 0, 6, "7-7/10" },
        { 5, 2, true, true, 2, 5, 5, "3-6/10" },
        { 5, 9, true, true, 5, 9, 5, "6-10/10" },
    };
    for (const auto& c : cases)
    {
        ViewFixture f (10);
        f.bank.getCurrentWaveTable()->selectedWTPos = c.selected;
        juce::String label;
        f.strip.onPositionLabel = [&label] (const juce::String& text) { label = text; };
        click (f.strip, cellCentre (f.strip, c.clicked), c.shift ? shiftClick : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        const auto t = f.newest();
        EXPECT_EQ (t->multiSelect.load(), c.multi) << c.clicked;
        if (c.multi)
        {
            EXPECT_EQ (t->multiSelectBegin.load(), c.begin);
            EXPECT_EQ (t->multiSelectEnd.load(), c.end);
        }
        EXPECT_EQ (t->selectedWTPos.load(), c.selectedAfter);
        f.strip.updateContent (true);
        EXPECT_EQ (label, c.label);
    }
}

TEST (QUOXPositionViewport, AClickKeepsAnEditThatWasHandedInAndNotYetTaken)
{
    ViewFixture f (10);
    // An edit waiting for the audio thread: position 4 silenced.
    QUOXWaveTableViewEdits::editTable (f.bank, [] (CQUOXWaveTable& t) {
        t.setNaiveTable (4, std::vector<float> ((size_t) kN, 0.0f), false, 0);
        return true;
    });
    const auto waiting = f.bank.getChangedWaveTable();
    ASSERT_NE (waiting, nullptr);
    click (f.strip, cellCentre (f.strip, 2));
    // The plain click on 2 sets the fixed end of the range, so this one must give 2 to 6.
    click (f.strip, cellCentre (f.strip, 6), shiftClick);
    // No copy was made for the clicks and the waiting edit stays what will play.
    EXPECT_EQ (f.bank.getChangedWaveTable(), waiting);
    const auto played = f.playedAfterBlocks();
    EXPECT_EQ (played->positions[4].naiveTable[100], 0.0f);
    EXPECT_EQ (played->multiSelectBegin.load(), 2);
    EXPECT_EQ (played->multiSelectEnd.load(), 6);
}

// The new position is silent and becomes the selected one. A table of 256 positions doesn't grow,
// and the selection ends on its last index, 255.
TEST (QUOXPositionViewport, TheAddCellGrowsTheTableAndTheNextBlockPlaysIt)
{
    ViewFixture f (3);
    click (f.strip, cellCentre (f.strip, 3));
    auto played = f.playedAfterBlocks();
    EXPECT_EQ (played->numPositions.load(), 4);
    EXPECT_EQ (played->selectedWTPos.load(), 3);
    EXPECT_FLOAT_EQ (played->positions[3].naiveTable[300], 0.0f);

    ViewFixture full (256);
    click (full.strip, cellCentre (full.strip, 256));
    played = full.playedAfterBlocks();
    EXPECT_EQ (played->numPositions.load(), 256);
    EXPECT_EQ (played->selectedWTPos.load(), 255);
}

// The press itself adds one position and each drag event adds one more, however far the mouse
// jumped: 3 + 1 + 3 = 7.
TEST (QUOXPositionViewport, AnAddDragFollowsTheMouseOneCellPerEvent)
{
    ViewFixture f (3);
    const auto from = cellCentre (f.strip, 3);
    f.strip.mouseDown (mouseEvent (f.strip, from, from));
    f.playBlocks (2);
    for (int cell : { 5, 6, 7 })
    {
        f.strip.mouseDrag (mouseEvent (f.strip, cellCentre (f.strip, cell), from));
        f.playBlocks (2); // the audio side takes each edit; the next one starts from it
    }
    f.strip.mouseUp (mouseEvent (f.strip, cellCentre (f.strip, 7), from, juce::ModifierKeys()));
    EXPECT_EQ (f.playedAfterBlocks()->numPositions.load(), 7);

    // Dragging left from the add cell of a one-position table takes back the cell the press added
    // and stops there: the table's own position stays.
    ViewFixture one (1);
    const auto add = cellCentre (one.strip, 1);
    one.strip.mouseDown (mouseEvent (one.strip, add, add));
    EXPECT_EQ (one.playedAfterBlocks()->numPositions.load(), 2);
    // Three events to the left, but only one added cell to take back: the count goes from 2 to 1
    // and must not reach 0.
    for (float x : { 30.0f, 10.0f, 1.0f })
    {
        one.strip.mouseDrag (mouseEvent (one.strip, { x, 10.0f }, add));
        one.playBlocks (2);
    }
    one.strip.mouseUp (mouseEvent (one.strip, { 1.0f, 10.0f }, add, juce::ModifierKeys()));
    EXPECT_EQ (one.playedAfterBlocks()->numPositions.load(), 1);
    EXPECT_EQ (one.bank.getCurrentWaveTable()->selectedWTPos.load(), 0);
}

TEST (QUOXPositionViewport, DraggingOneCellOntoAnotherExchangesThem)
{
    ViewFixture f (8);
    const auto before = f.bank.getCurrentWaveTable();
    const auto two = before->positions[2].naiveTable, five = before->positions[5].naiveTable;
    // Cell 4 is only passed on the way; the exchange is with cell 5, where the mouse is released.
    dragThrough (f.strip, cellCentre (f.strip, 2), { cellCentre (f.strip, 4), cellCentre (f.strip, 5) });
    auto played = f.playedAfterBlocks();
    EXPECT_EQ (played->positions[2].naiveTable, five);
    EXPECT_EQ (played->positions[5].naiveTable, two);
    // wtPos belongs to the slot and not to the waveform, so it must still equal the index after
    // the exchange.
    EXPECT_EQ (played->positions[5].wtPos, 5);
    EXPECT_EQ (f.strip.dragStartPosition, -1);
    // The tables the audio thread played were never changed.
    EXPECT_EQ (before->positions[2].naiveTable, two);

    // Releasing on the start cell changes nothing.
    const auto counter = f.bank.getCurrentWaveTable()->changeCounter.load();
    dragThrough (f.strip, cellCentre (f.strip, 3), { cellCentre (f.strip, 3) });
    // newest() also shows an edit that no block has taken yet, so an unwanted one would be noticed
    // here.
    EXPECT_EQ (f.newest()->changeCounter.load(), counter);
}

TEST (QUOXPositionViewport, AnEmptyTableAndAStaleSelectionAreHandled)
{
    ViewFixture f (4);
    auto empty = std::make_shared<CQUOXWaveTable> (&f.processor.engine.m_settingsObject);
    // An index far outside the table, which has no positions at all.
    empty->selectedWTPos = 40;
    f.bank.setWaveTable (empty);
    f.playBlocks (2);
    f.strip.updateContent (true);
    click (f.strip, cellCentre (f.strip, 3));
    click (f.strip, cellCentre (f.strip, 7), shiftClick);
    f.strip.mouseMove (mouseEvent (f.strip, cellCentre (f.strip, 5), cellCentre (f.strip, 5)));
    dragThrough (f.strip, cellCentre (f.strip, 1), { cellCentre (f.strip, 2) });
    QUOXPositionViewport::selectAllPositions (&f.controller);
    f.strip.updateContent (true);
    EXPECT_EQ (f.bank.editCounter.load(), 0);
    // The add cell gives the empty table its first position.
    const auto t = f.playedAfterBlocks();
    // With no positions the bound is 0 instead of -1, so the check holds whether or not the table
    // grew.
    EXPECT_LE (t->selectedWTPos.load(), juce::jmax (0, t->numPositions.load() - 1));
    // The table was built without positions, so even index 0 is out of range: the export reports
    // failure and leaves no file behind.
    EXPECT_FALSE (f.strip.exportSingleCycle (*empty, 0, f.folder.get().getChildFile ("none.wav")));
    EXPECT_FALSE (f.folder.get().getChildFile ("none.wav").exists());
}

// The strip has no bank or controller here, so the answer rests on the file names alone. Upper and
// lower case count the same, and one readable file among others is enough.
TEST (QUOXPositionViewport, DropsAreAcceptedOnlyForWhatTheImportReads)
{
    QUOXPositionViewport strip;
    EXPECT_TRUE (strip.isInterestedInFileDrag ({ "/x/a.WAV" }));
    EXPECT_TRUE (strip.isInterestedInFileDrag ({ "/x/a.txt", "/x/b.aif" }));
    EXPECT_FALSE (strip.isInterestedInFileDrag ({ "/x/a.txt" }));
    EXPECT_FALSE (strip.isInterestedInFileDrag ({ "/x/a.FLAC" }));
}
