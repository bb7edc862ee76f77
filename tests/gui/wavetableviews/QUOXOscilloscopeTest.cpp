/*
 * Tests the cycle view, the panel view and the position strip with simulated mouse and wheel
 * events. In the cycle view wtEditorDrawMode decides what a drag does: select a range, draw a line
 * (1) or draw freehand (2), and wtEditorGridMode sets the steps a selection snaps to. Edits go
 * into the bank's newest table and are checked again in the played table after some blocks. The
 * line operation finishes later, so its test pumps messages before it plays. Other tests feed
 * empty tables and stale selections, which must neither draw nor edit outside the table.
 */
#include "WaveTableViewTestSupport.h"

#include <gtest/gtest.h>

using namespace wtviews;

namespace
{
// The from and to values are x positions in pixels in a view 400 wide and 200 high; start and end
// are the expected sample indices.
struct SelectCase
{
    int grid;
    float from, to;
    bool shift;
    int start, end;
};
} // namespace

TEST (QUOXOscilloscope, SelectDragsSetTheSampleRange)
{
    const SelectCase cases[] = {
        { 0, 100.0f, 50.0f, false, 255, 511 },   // backwards drag, pixels 50..100
        { 1, 100.0f, 50.0f, false, 0, 512 },     // 4 x 4 grid: snapped to steps of 512
        { 0, 10.0f, 700.0f, false, 51, 2047 },   // past the right edge: clamped to the width
        { 3, 201.0f, 260.0f, false, 1024, 1280 } // 16 x 16 grid: step 128
    };
    for (const auto& c : cases)
    {
        ViewFixture f;
        f.processor.wtEditorGridMode = c.grid;
        // A pixel x becomes sample x / 400 x 2047, cut to a whole number: 50 gives 255.9, so 255,
        // and 100 gives 511. With a grid the result goes to the nearest step: for step 128, pixel
        // 260 gives 1330, which is nearest to 1280.
        dragThrough (f.cycleView, { c.from, 100.0f }, { { c.to, 100.0f } });
        EXPECT_EQ (f.cycleView.selectionStart, c.start) << c.from << " " << c.to << " grid " << c.grid;
        EXPECT_EQ (f.cycleView.selectionEnd, c.end) << c.from << " " << c.to << " grid " << c.grid;
    }
}

TEST (QUOXOscilloscope, ShiftDragMovesTheNearerEndAndStopsInsideTheView)
{
    ViewFixture f;
    // Leaves a range of pixels 100 to 200. The shift press at 190 is 10 pixels from the right end
    // and 90 from the left, so it takes the right end.
    dragThrough (f.cycleView, { 100.0f, 100.0f }, { { 200.0f, 100.0f } });
    // Shift near the right end moves only that end, beyond the edge to w - 1.
    dragThrough (f.cycleView, { 190.0f, 100.0f }, { { 900.0f, 100.0f } }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (f.cycleView.selectionStartX, 100);
    EXPECT_EQ (f.cycleView.selectionEndX, 399);
    // A double click resets the range to the whole cycle.
    f.cycleView.mouseDoubleClick (mouseEvent (f.cycleView, { 10.0f, 10.0f }, { 10.0f, 10.0f }));
    EXPECT_EQ (f.cycleView.selectionStart, 0);
    EXPECT_EQ (f.cycleView.selectionEnd, 2047);
}

TEST (QUOXOscilloscope, FreehandStrokeReachesTheNextBlockAlsoAfterSilence)
{
    for (const int silentBlocks : { 0, 282 }) // 282 blocks of 512 at 48 kHz: 3 s without a note
    {
        ViewFixture f;
        f.processor.wtEditorDrawMode = 2;
        // Runs the silence before the stroke, so the edit meets an engine that has been idle.
        f.playBlocks (silentBlocks);
        // Along the top of the view (value 1) from the left edge to the middle.
        const float top = 0.02f * 200.0f;
        // The stroke ends at pixel 200, which is sample 1023. Samples 10 and 1000 lie under it and
        // 1536 does not.
        dragThrough (f.cycleView, { 0.0f, top }, { { 100.0f, top }, { 200.0f, top } });
        auto played = f.playedAfterBlocks();
        ASSERT_NE (played, nullptr);
        const auto& cycle = played->positions[0].naiveTable;
        EXPECT_NEAR (cycle[10], 1.0f, 1.0e-4f) << silentBlocks;
        // The value 1 sits at 2 percent of the height, 4 pixels below the top edge, so the stroke
        // is level at full scale.
        EXPECT_NEAR (cycle[1000], 1.0f, 1.0e-4f) << silentBlocks;
        // Right of the stroke the sine stays.
        EXPECT_NEAR (cycle[1536], 0.2f * (float) std::sin (2.0 * M_PI * 1536 / kN), 1.0e-4f) << silentBlocks;
        // The second position was not selected and is untouched.
        EXPECT_NEAR (played->positions[1].naiveTable[10], makeTable (nullptr, 8)->positions[1].naiveTable[10], 1.0e-6f);
        EXPECT_EQ (f.bank.editCounter.load(), 0);
    }
}

TEST (QUOXOscilloscope, AStrokeWhileAWorkerEditsIsDrawnByTheNextEvent)
{
    ViewFixture f;
    f.processor.wtEditorDrawMode = 2;
    const float top = 0.02f * 200.0f;
    f.cycleView.mouseDown (mouseEvent (f.cycleView, { 0.0f, top }, { 0.0f, top }));
    ASSERT_TRUE (QUOXWaveTableEditorComponent::tryTakeEditLock());
    // The event cannot take the lock, so it must leave the table as it is and not wait for the
    // worker.
    f.cycleView.mouseDrag (mouseEvent (f.cycleView, { 100.0f, top }, { 0.0f, top }));
    EXPECT_NE (f.newest()->positions[0].naiveTable[200], 1.0f);
    QUOXWaveTableEditorComponent::releaseEditLock();
    // Sample 200 lies near pixel 39, left of this event's own move from 100 to 120. It is drawn
    // only if the stroke resumes from the last point that was really drawn.
    f.cycleView.mouseDrag (mouseEvent (f.cycleView, { 120.0f, top }, { 0.0f, top }));
    EXPECT_NEAR (f.newest()->positions[0].naiveTable[200], 1.0f, 1.0e-4f);
}

TEST (QUOXOscilloscope, LineDragRunsTheLineOperationOnTheEditedBank)
{
    ViewFixture f;
    f.processor.wtEditorDrawMode = 1;
    // From the bottom-left (value -1) to the top of the middle (value 1).
    dragThrough (f.cycleView, { 0.0f, 0.98f * 200.0f }, { { 200.0f, 0.02f * 200.0f } });
    EXPECT_EQ (f.cycleView.lineStartSample, 0);
    EXPECT_EQ (f.cycleView.lineEndSample, 1023);
    // The heights 98 and 2 percent stand for -1 and 1, so the view keeps a small margin above and
    // below full scale.
    EXPECT_NEAR (f.cycleView.lineStartValue, -1.0f, 1.0e-4f);
    EXPECT_NEAR (f.cycleView.lineEndValue, 1.0f, 1.0e-4f);
    // The line is applied asynchronously; its last sample reaching 1 shows that the work is done.
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return std::abs (f.newest()->positions[0].naiveTable[1023] - 1.0f) < 0.01f; }));
    const auto played = f.playedAfterBlocks();
    // Sample 512 is halfway between 0 and 1023, where a straight line from -1 to 1 crosses 0.
    EXPECT_NEAR (played->positions[0].naiveTable[512], 0.0f, 0.01f);
}

TEST (QUOXOscilloscope, TablesWithoutPositionsDrawNothingAndKeepThePicture)
{
    ViewFixture f;
    f.processor.togglePerspectiveDisplay[0] = true;
    // Both views render once with a filled table, which gives a picture to keep and counts to
    // compare with.
    f.panelView.updateContent (true);
    f.cycleView.updateContent (true);
    const int panelRenders = f.panelView.renderCount, cycleRenders = f.cycleView.renderCount;
    EXPECT_GT (panelRenders, 0);
    auto empty = std::make_shared<CQUOXWaveTable> (&f.processor.engine.m_settingsObject);
    // Selection and range both point past the end of a table that has no positions at all, so any
    // unchecked use would be out of bounds.
    empty->selectedWTPos = 5; // stale
    empty->multiSelect = true;
    empty->multiSelectEnd = 9;
    f.bank.setWaveTable (empty);
    f.playBlocks (4);
    f.panelView.updateContent (true);
    f.cycleView.updateContent (true);
    EXPECT_EQ (f.panelView.renderCount, panelRenders);
    EXPECT_EQ (f.cycleView.renderCount, cycleRenders);
    EXPECT_FALSE (f.panelView.renderPending);
    // Freehand on an empty table changes nothing and leaves the bank's count balanced.
    f.processor.wtEditorDrawMode = 2;
    dragThrough (f.cycleView, { 0.0f, 10.0f }, { { 100.0f, 10.0f } });
    EXPECT_EQ (f.newest()->numPositions.load(), 0);
    EXPECT_EQ (f.bank.editCounter.load(), 0);
}

TEST (QUOXOscilloscope, PanelShowsTheParameterPositionAndItsLabel)
{
    ViewFixture f;
    *f.processor.parameterState.getRawParameterValue ("m_fOscWTPos_OscA") = 100.0f;
    f.panelView.updateContent (true);
    // The parameter runs to 100, which means the last of the 8 positions, index 7.
    EXPECT_FLOAT_EQ (f.panelView.displayedPosition, 7.0f);
    // A right click turns the perspective on and renders it.
    click (f.panelView, { 20.0f, 20.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (f.processor.togglePerspectiveDisplay[0]);
    EXPECT_TRUE (f.panelView.stackImageValid);
}

TEST (QUOXOscilloscope, PanelBorderIsFullForTheEditedBankAndDimmedOtherwise)
{
    ViewFixture f;
    int edited = 1;
    // Captures the variable by reference, so changing edited below changes the panel's answer
    // without a new query being installed.
    f.panelView.editedBankQuery = [&edited] { return edited; };
    f.panelView.updateContent (true);
    const auto border = f.processor.getCurrentLookAndFeel().findThemeColour (67);
    // The middle of the top row belongs to the border. It is drawn at half strength while another
    // bank is edited; the tolerance of 2 absorbs rounding of the colour.
    auto dimmed = f.panelView.frameImage.getPixelAt (f.panelView.frameImage.getWidth() / 2, 0);
    EXPECT_NEAR (dimmed.getRed(), (int) (border.getRed() * 0.5f), 2);
    edited = 0;
    // Redrawing the overlay is enough to update the border; the content is not rendered again.
    f.panelView.drawOverlay();
    auto full = f.panelView.frameImage.getPixelAt (f.panelView.frameImage.getWidth() / 2, 0);
    EXPECT_NEAR (full.getRed(), border.getRed(), 2);
    EXPECT_NEAR (full.getGreen(), border.getGreen(), 2);
}

TEST (QUOXOscilloscope, StaleSelectionsAreReadInsideTheTable)
{
    struct Case
    {
        bool multi;
        int begin, end, selected;
        bool perspective;
    };
    const Case cases[] = {
        { true, 2, 9, 1, true },    // range past the last position
        { true, 6, 2, 1, false },   // reversed
        { false, 0, 0, 40, false }, // selected position past the end
        { false, 0, 0, -3, true },
    };
    for (const auto& c : cases)
    {
        // Four positions, so 0 to 3 are valid and the cases above point outside or run backwards.
        ViewFixture f (4);
        auto table = f.bank.getCurrentWaveTable();
        table->multiSelect = c.multi;
        table->multiSelectBegin = c.begin;
        table->multiSelectEnd = c.end;
        table->selectedWTPos = c.selected;
        f.bank.followSelection = true;
        f.processor.togglePerspectiveDisplay[0] = c.perspective;
        // The views are forced to redraw with the stale values; positions must be limited where
        // they are read, since nothing corrects the table beforehand.
        f.panelView.updateContent (true);
        f.cycleView.updateContent (true);
        f.strip.updateContent (true);
        EXPECT_GE (f.panelView.displayedPosition, 0.0f);
        EXPECT_LE (f.panelView.displayedPosition, 3.0f);
        EXPECT_LE (f.cycleView.displayedPosition, 3.0f);
        // A freehand stroke edits only positions that exist.
        f.processor.wtEditorDrawMode = 2;
        dragThrough (f.cycleView, { 0.0f, 10.0f }, { { 50.0f, 10.0f } });
        EXPECT_EQ (f.newest()->numPositions.load(), 4);
    }
}

TEST (QUOXOscilloscope, AppendingACycleEditsACopyOfTheTargetBank)
{
    // One target with room and one that is already full at the limit of 256.
    for (const int targetPositions : { 3, 256 })
    {
        ViewFixture f (4);
        auto& target = f.processor.getOscillatorBank (1);
        target.setWaveTable (makeTable (&f.processor.engine.m_settingsObject, targetPositions));
        f.playBlocks (2);
        // Holding this pointer keeps the old table alive after the switch, so it can be checked
        // for edits made in place.
        const auto playedBefore = target.getCurrentWaveTable();
        const auto lastBefore = playedBefore->positions[(size_t) targetPositions - 1].naiveTable;
        const auto captured = f.bank.getCurrentWaveTable();
        // Id 20 plus the bank index, so 21 targets bank 1.
        f.cycleView.handleEditMenuResult (21, captured); // "Append current single cycle position to OSC B"
        // The table the audio thread plays is untouched.
        EXPECT_EQ (playedBefore->numPositions.load(), targetPositions);
        EXPECT_EQ (playedBefore->positions[(size_t) targetPositions - 1].naiveTable, lastBefore);
        for (int b = 0; b < 64 && (target.getChangedWaveTable() != nullptr || target.getPendingWaveTable() != nullptr); ++b)
            f.playBlocks (1);
        const auto now = target.getCurrentWaveTable();
        // 3 positions grow to 4. A full table stays at 256, and its last position takes the
        // appended cycle.
        const int expected = juce::jmin (256, targetPositions + 1);
        ASSERT_EQ (now->numPositions.load(), expected);
        EXPECT_EQ (now->positions[(size_t) expected - 1].naiveTable, captured->positions[0].naiveTable);
        EXPECT_EQ (target.editCounter.load(), 0);
    }
}

TEST (QUOXOscilloscope, CutOutAndTrimStretchWhatRemains)
{
    std::vector<float> ramp ((size_t) kN);
    for (int i = 0; i < kN; ++i)
        ramp[(size_t) i] = (float) i / (float) kN;
    // Samples 0 to 1024 are removed and the rest is stretched over the full cycle, so output 0
    // comes from about sample 1024. One ramp step is 1 / 2048, about 0.0005, so the tolerance
    // allows two samples.
    const auto cut = QUOXOscilloscope::cutOrTrim (ramp, 0, 1024, false);
    EXPECT_NEAR (cut[0], ramp[1024], 1.0e-3f);
    EXPECT_NEAR (cut[2047], ramp[2046], 2.0e-3f);
    // 1024 samples are kept and stretched by 2: output 1024 reads 512 + 1024 / 2 = 1024.
    const auto trimmed = QUOXOscilloscope::cutOrTrim (ramp, 512, 1535, true);
    EXPECT_NEAR (trimmed[0], ramp[512], 1.0e-3f);
    EXPECT_NEAR (trimmed[1024], ramp[1024], 1.0e-3f);
    // Cutting out the whole cycle leaves nothing to stretch; the result must still be finite
    // numbers.
    for (float v : QUOXOscilloscope::cutOrTrim (ramp, 0, 2047, false))
        EXPECT_TRUE (std::isfinite (v));

    // Trim of an empty range changes nothing, and later edits of the bank still play.
    ViewFixture f;
    f.cycleView.selectionStart = f.cycleView.selectionEnd = 700;
    const auto before = f.bank.getCurrentWaveTable();
    f.cycleView.handleEditMenuResult (36, before);
    EXPECT_EQ (f.bank.getChangedWaveTable(), nullptr);
    // The command that did nothing must not leave a raised count behind, or the following trim
    // could not reach the played table.
    EXPECT_EQ (f.bank.editCounter.load(), 0);
    f.cycleView.selectionStart = 512;
    f.cycleView.selectionEnd = 1535;
    f.cycleView.handleEditMenuResult (36, before);
    const auto played = f.playedAfterBlocks();
    EXPECT_NEAR (played->positions[0].naiveTable[0], before->positions[0].naiveTable[512], 1.0e-3f);
    EXPECT_EQ (f.cycleView.selectionEnd, 2047);
}

namespace
{
// One wheel step: up widens the range or, with shift, moves it to the right; down narrows it or
// moves it to the left.
struct WheelCase
{
    int grid;
    bool shift, up;
    int start, end;
    int expectStart, expectEnd;
};
} // namespace

TEST (QUOXOscilloscope, WheelOverTheCycleViewWidensNarrowsAndMovesTheSampleRange)
{
    // One sine cycle half a sample late: positive on samples 0..1023, negative on 1024..2047.
    auto table = std::make_shared<CQUOXWaveTable> (nullptr);
    table->addPosition();
    // The half-sample offset keeps sample values away from exactly zero, so each sign change lies
    // between two samples: 1023 is positive and 1024 negative.
    std::vector<float> cycle ((size_t) kN);
    for (int i = 0; i < kN; ++i)
        cycle[(size_t) i] = (float) std::sin (2.0 * M_PI * (i + 0.5) / kN);
    table->setNaiveTable (0, cycle, true, 0);
    table->selectedWTPos = 0;
    // In the 8 x 8 rows the step is 256: 502 snaps to 512 and 901 to 1024, then out gives 256 and
    // 1280, and in gives 768 for both ends. In the last row 1900 snaps to 1792 and both ends pass
    // 2047 after one step, so they stop there.
    const WheelCase cases[] = {
        { 0, false, true, 502, 901, 0, 1024 },     // out past the zero crossings at 0 and 1024
        { 0, false, false, 0, 2047, 1024, 1024 },  // in past the crossing from both ends
        { 0, false, false, 100, 900, 900, 900 },   // no crossing inside: the range closes at its end
        { 2, false, true, 502, 901, 256, 1280 },   // 8 x 8: snapped to 512..1024, one step out each side
        { 2, false, false, 502, 901, 768, 768 },   // and one step in
        { 0, true, true, 502, 901, 503, 902 },     // shift moves by one sample
        { 1, true, false, 502, 901, 0, 512 },      // 4 x 4 with shift: snapped, one step down
        { 2, true, true, 1900, 2047, 2047, 2047 }, // moved past the end: held inside the cycle
    };
    for (const auto& c : cases)
    {
        ViewFixture f;
        // Each case gets its own copy, so the fixtures do not share one table.
        f.bank.setWaveTable (table->createSharedCopy (true, false));
        // Confirms that the sine is the playing table before the wheel searches it for zero
        // crossings.
        ASSERT_EQ (f.playedAfterBlocks()->positions[0].naiveTable[1024], cycle[1024]);
        f.processor.wtEditorGridMode = c.grid;
        f.cycleView.selectionStart = c.start;
        f.cycleView.selectionEnd = c.end;
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = c.up ? 0.25f : -0.25f;
        const auto mods = c.shift ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
        // The pointer is in the middle of the view, and the expected ranges depend on the
        // selection, not on where it points.
        f.cycleView.mouseWheelMove (mouseEvent (f.cycleView, { 200.0f, 100.0f }, { 200.0f, 100.0f }, mods), wheel);
        EXPECT_EQ (f.cycleView.selectionStart, c.expectStart) << c.grid << " " << c.shift << " " << c.up << " " << c.start;
        EXPECT_EQ (f.cycleView.selectionEnd, c.expectEnd) << c.grid << " " << c.shift << " " << c.up << " " << c.start;
    }
}

TEST (QUOXOscilloscope, WheelChangesTheRangeOnlyInSelectMode)
{
    for (const int mode : { 1, 2 })
    {
        ViewFixture f;
        f.processor.wtEditorDrawMode = mode;
        f.cycleView.selectionStart = 502;
        f.cycleView.selectionEnd = 901;
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = 0.25f;
        // The same range and wheel step change the selection in select mode, so unchanged ends
        // here mean the event was ignored.
        f.cycleView.mouseWheelMove (mouseEvent (f.cycleView, { 200.0f, 100.0f }, { 200.0f, 100.0f }, juce::ModifierKeys()), wheel);
        EXPECT_EQ (f.cycleView.selectionStart, 502) << mode;
        EXPECT_EQ (f.cycleView.selectionEnd, 901) << mode;
    }
}
