// Commands of the wavetable editor that work on whole positions of the edited bank's table, and
// the keyboard's selection and block moves. Message thread only; each runs on the bank's editable
// copy under the raised edit count, so the audio thread never takes a half-edited table.
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"

#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/CQUOXWaveTable.h"

#include <algorithm>
#include <optional>

namespace
{
constexpr int kMaxPositions = 256;

// Also resets the range ends, so a later selectionOf sees just this position. The index is stored
// unchecked; callers bring it into the table first.
void selectSingle (CQUOXWaveTable& t, int p)
{
    t.selectedWTPos = p;
    t.multiSelect = false;
    t.multiSelectBegin = 0;
    t.multiSelectEnd = 0;
}

// The inner max keeps the upper bound from dropping below the lower one, which std::clamp
// requires. An empty table therefore yields 0.
int clampToTable (const CQUOXWaveTable& t, int p)
{
    return std::clamp (p, 0, std::max (0, t.numPositions.load() - 1));
}

// Selects begin .. end: a single position when they meet, else a range holding the current one.
void selectBlock (CQUOXWaveTable& t, int begin, int end)
{
    if (begin >= end)
    {
        selectSingle (t, begin);
        return;
    }
    t.multiSelectBegin = begin;
    t.multiSelectEnd = end;
    t.multiSelect = true;
    // The current position has to lie inside the block: with 3 .. 5 selected, a current position
    // of 1 moves to 3 and one of 4 stays.
    t.selectedWTPos = std::clamp (t.selectedWTPos.load(), begin, end);
}

struct Selection
{
    int first, last;
    bool multi;
};

// Returns the stored selection as it stands, inclusive at both ends and not limited to the table.
// Without a range, both ends are the current position.
Selection selectionOf (const CQUOXWaveTable& t)
{
    if (t.multiSelect)
        return { t.multiSelectBegin.load(), t.multiSelectEnd.load(), true };
    return { t.selectedWTPos.load(), t.selectedWTPos.load(), false };
}
// The part of a selected range that lies inside the table, when it spans two positions or more:
// a range reaching past the end (or an inverted one) never touches a position outside it.
std::optional<Selection> selectedRangeInTable (const CQUOXWaveTable& t)
{
    if (! t.multiSelect)
        return std::nullopt;
    // In a table of 6, a range 2 .. 9 becomes 2 .. 5, while 5 .. 9 shrinks to one position and
    // yields nothing.
    const int b = std::max (0, t.multiSelectBegin.load());
    const int e = std::min (t.multiSelectEnd.load(), t.numPositions.load() - 1);
    if (b >= e)
        return std::nullopt;
    return Selection { b, e, true };
}
} // namespace

// Runs one change on the edited bank's editable table and publishes the result; most commands here
// go through it. A change that returns early still has its table handed back and the views marked.
// False means that there was no bank or no table.
bool QUOXWaveTableEditorComponent::editPositions (bool forceNewCopy, bool copyTables, const std::function<void (CQUOXWaveTable&)>& change)
{
    auto* bank = getEditState()->getEditedBank();
    if (bank == nullptr)
        return false;
    // Raised before the editable table is fetched and lowered only after it is handed back, so the
    // count covers the whole edit. An early exit added in between would leave it raised.
    bank->editCounter.fetch_add (1);
    std::shared_ptr<CQUOXWaveTable> table;
    bank->getWaveTableForEditing (table, forceNewCopy, copyTables);
    if (table != nullptr)
    {
        change (*table);
        bank->setChangedWaveTable (table);
    }
    bank->editCounter.fetch_sub (1);
    // The flags are set even when no table was obtained, so the views are asked to refresh in
    // either case.
    bank->positionViewChanged = true;
    bank->oscilloscopeChanged = true;
    bank->oscilloscopePositionChanged = true;
    bank->freqViewChanged = true;
    viewsDirty = true;
    return table != nullptr;
}

// Reads the bank's current table directly, without editPositions, because nothing in it changes.
// The copies go into a fresh table, so a buffer another holder still uses is not altered.
void QUOXWaveTableEditorComponent::copyPositions()
{
    stopSingleCycleRecording();
    auto* bank = getEditState()->getEditedBank();
    if (bank == nullptr)
        return;
    auto current = bank->getCurrentWaveTable();
    if (current == nullptr)
        return;
    auto copy = std::make_shared<CQUOXWaveTable> (getEditState()->getEngineSettings());
    const auto sel = selectionOf (*current);
    // The destination index is the copy's present count, so each position is appended and the
    // block keeps its order.
    for (int p = sel.first; p <= sel.last; ++p)
        current->copyPositionToWaveTable (p, copy->numPositions.load(), *copy);
    // If nothing was gathered, the earlier copy buffer stays in place.
    if (copy->numPositions.load() > 0)
        setCopyBuffer (copy);
}

void QUOXWaveTableEditorComponent::insertCopiedPositions (bool atSelectionEnd, bool replaceAll)
{
    stopSingleCycleRecording();
    // The local shared pointer keeps the buffer alive until the edit below is done.
    auto buffer = getCopyBuffer();
    // Without copies nothing changes; replacing everything by nothing would leave an empty table.
    if (buffer == nullptr || buffer->numPositions.load() == 0)
        return;
    editPositions (false, false, [&] (CQUOXWaveTable& t) {
        if (replaceAll)
            while (t.numPositions.load() > 0)
                t.deletePosition (0);
        const int s = t.multiSelect ? t.multiSelectEnd.load() : t.selectedWTPos.load();
        // The index is the last selected position itself with atSelectionEnd, otherwise the one
        // behind it. With s = 3 in a table of 4 the latter is 4, which appends. After replaceAll
        // has emptied the table, the clamp gives 0.
        const int i = std::clamp (atSelectionEnd ? s : s + 1, 0, t.numPositions.load());
        // Inserting from the last copy to the first at one fixed index keeps their order: C, B, A
        // each go in at i, and the result reads A, B, C.
        for (int p = buffer->numPositions.load() - 1; p >= 0; --p)
            buffer->copyPositionToWaveTable (p, i, t);
    });
}

void QUOXWaveTableEditorComponent::pastePositions()
{
    stopSingleCycleRecording();
    auto buffer = getCopyBuffer();
    if (buffer == nullptr || buffer->numPositions.load() == 0)
        return;
    editPositions (false, false, [&] (CQUOXWaveTable& t) {
        // Taken before the deletions, since the block's old start decides where the copies go and
        // which position is selected at the end.
        const auto sel = selectionOf (t);
        const int a = sel.first;
        // Deleting from the back keeps the indices still to be deleted from shifting.
        for (int p = sel.last; p >= sel.first; --p)
            t.deletePosition (p);
        // The copies take the place of the deleted block, also when it ended the table.
        const int insertAt = std::clamp (a, 0, t.numPositions.load());
        // The same back-to-front insertion as in insertCopiedPositions, so the pasted block keeps
        // its order.
        for (int p = buffer->numPositions.load() - 1; p >= 0; --p)
            buffer->copyPositionToWaveTable (p, insertAt, t);
        if (t.numPositions.load() == 0)
            t.addPosition();
        selectSingle (t, clampToTable (t, a));
    });
}

// Deletes the selected positions or, with thinOut, only those with an odd table index. Parity is
// counted from the start of the table and not from the start of the selection.
void QUOXWaveTableEditorComponent::deletePositions (bool thinOut)
{
    stopSingleCycleRecording();
    editPositions (true, false, [&] (CQUOXWaveTable& t) {
        const auto sel = selectionOf (t);
        const int first = sel.first, last = sel.last;
        bool deleted = false;
        if (! sel.multi)
        {
            // A single position with an even index survives thinning; one with an odd index is
            // deleted.
            if (! (thinOut && first % 2 == 0))
            {
                t.deletePosition (first);
                deleted = true;
            }
        }
        else if (last >= first)
        {
            // Thinning 2 .. 7 deletes 7, 5 and 3 in that order; going backwards keeps the parity
            // test on the original indices.
            for (int p = last; p >= first; --p)
                if (! thinOut || p % 2 == 1)
                    t.deletePosition (p);
            deleted = true;
        }
        // A table never ends empty: one silent position stands in.
        if (t.numPositions.load() == 0)
            t.addPosition();
        // The selection moves to the position in front of the deleted block: deleting from 4 on
        // selects 3, and deleting from 0 on selects 0. The inner min covers a block that ended the
        // table.
        if (deleted)
            selectSingle (t, first > 0 ? std::clamp (std::min (first, t.numPositions.load()) - 1, 0, t.numPositions.load() - 1) : 0);
        // Selects what is left of the block. For 2 .. 7 the old positions 2, 4 and 6 now lie at 2
        // .. 4, and 2 + 5 / 2 gives that end. It runs last because it replaces the single
        // selection made above.
        if (thinOut)
        {
            const int begin = std::clamp (first, 0, t.numPositions.load() - 1);
            const int end = std::clamp (first + (last - first) / 2, begin, t.numPositions.load() - 1);
            selectBlock (t, begin, end);
        }
    });
}

void QUOXWaveTableEditorComponent::duplicatePositions()
{
    stopSingleCycleRecording();
    editPositions (false, false, [&] (CQUOXWaveTable& t) {
        const auto sel = selectionOf (t);
        if (sel.multi)
        {
            if (sel.last < sel.first)
                return;
            // With 2 .. 4 selected, 4, 3 and 2 are copied to index 5 in turn, giving 2, 3, 4, 2,
            // 3, 4. If the table fills up first, the copies left out belong to the front of the
            // block.
            for (int i = sel.last; i >= sel.first && t.numPositions.load() < kMaxPositions; --i)
            {
                // Each copy goes in front of the copies made before it, so the block keeps its order;
                // the source index does not move because copies land behind the selection.
                t.duplicatePosition (i, sel.last + 1);
            }
        }
        else
        {
            t.duplicatePosition (sel.first, sel.first + 1);
        }
    });
}

// Puts the average of two neighbours between each selected pair, so a block of n positions grows
// to 2n - 1 if the table has room.
void QUOXWaveTableEditorComponent::interpolatePositions()
{
    stopSingleCycleRecording();
    const int frequencyMode = getEditState()->getFrequencyMode();
    editPositions (false, false, [&] (CQUOXWaveTable& t) {
        const auto range = selectedRangeInTable (t);
        if (! range)
            return;
        const int b = range->first, e = range->last;
        const int c = e - b;
        int inserted = 0;
        for (int d = 0; d < c; ++d)
        {
            // Each earlier pair has added one position, so pair d starts two indices later per
            // step. For 2 .. 4 the pairs start at 2 and 4, the averages land at 3 and 5, and the
            // block ends at 6.
            const int k = b + 2 * d;
            // A full table refuses the copy: averaging would then overwrite a real position.
            if (t.numPositions.load() >= kMaxPositions)
                break;
            t.duplicatePosition (k, k + 1);
            ++inserted;
            if (k + 2 < t.numPositions.load())
            {
                // Both references are taken after the duplicate, which shifts the positions behind
                // k: the right neighbour now sits at k + 2. The average is built in its own vector
                // before the table is written.
                const auto& x = t.positions[(size_t) k].naiveTable;
                const auto& y = t.positions[(size_t) (k + 2)].naiveTable;
                std::vector<float> average (x.size());
                for (size_t n = 0; n < x.size() && n < y.size(); ++n)
                    average[n] = (x[n] + y[n]) * 0.5f;
                t.setNaiveTable (k + 1, average, true, frequencyMode);
            }
        }
        const int begin = b;
        // Uses the count actually inserted, so the selection is also right when the loop stopped
        // at a full table.
        const int end = std::min (e + inserted, t.numPositions.load() - 1);
        selectBlock (t, begin, end);
    });
}

void QUOXWaveTableEditorComponent::reversePositions()
{
    stopSingleCycleRecording();
    const int frequencyMode = getEditState()->getFrequencyMode();
    editPositions (false, false, [&] (CQUOXWaveTable& t) {
        const auto range = selectedRangeInTable (t);
        if (! range)
            return;
        // Swaps from both ends towards the middle; with an odd count the middle position stays
        // put.
        for (int lo = range->first, hi = range->last; lo < hi; ++lo, --hi)
        {
            // Both cycles are copied, because the first write replaces the one at lo before the
            // second needs it.
            const auto low = t.positions[(size_t) lo].naiveTable;
            const auto high = t.positions[(size_t) hi].naiveTable;
            t.setNaiveTable (lo, high, true, frequencyMode);
            t.setNaiveTable (hi, low, true, frequencyMode);
        }
    });
}

void QUOXWaveTableEditorComponent::insertEmptyPosition()
{
    editPositions (false, false, [&] (CQUOXWaveTable& t) {
        const int old = t.selectedWTPos.load();
        t.insertEmptyPositionAfter (old);
        // With position 3 current, the new position 4 is selected. The min keeps the selection
        // inside the table if no position was added, and -1 leads to 0.
        selectSingle (t, old < -1 ? 0 : std::min (old + 1, t.numPositions.load() - 1));
    });
}

// Shifts the block by one place by moving the neighbour across it, so one move is enough whatever
// the block's size.
void QUOXWaveTableEditorComponent::moveSelectedBlock (bool later)
{
    editPositions (false, false, [&] (CQUOXWaveTable& t) {
        const auto sel = selectionOf (t);
        const int b = sel.first, e = sel.last, count = t.numPositions.load();
        if (later)
        {
            // A block at the end of the table has no neighbour to bring forward, and a negative
            // start means nothing is selected.
            if (b < 0 || e >= count - 1)
                return;
            // The position after the block moves in front of it; a full table refuses the move
            // and keeps every position.
            if (! t.movePosition (e + 1, b))
                return;
            // With 2 .. 4 selected, position 5 goes to index 2 and the block now lies at 3 .. 5.
            selectBlock (t, b + 1, std::min (e + 1, count - 1));
        }
        else
        {
            if (b <= 0 || e >= count)
                return;
            // The target index is counted with the neighbour still in its old place: for 2 .. 4,
            // position 1 moves in front of position 5, and the block becomes 1 .. 3.
            if (! t.movePosition (b - 1, e + 1))
                return;
            selectBlock (t, b - 1, std::min (e, count) - 1);
        }
    });
}

// Changes only the selection, not the cycles, yet goes through editPositions because the selection
// is stored in the table and the views have to follow it.
void QUOXWaveTableEditorComponent::stepSelection (SelectionStep step)
{
    editPositions (false, true, [&] (CQUOXWaveTable& t) {
        const int last = t.numPositions.load() - 1;
        const int current = t.selectedWTPos.load();
        // Accepts its ends in either order and limits them to the table. Unlike selectBlock, it
        // keeps multiSelect on when both ends meet: extending past position 7 of 8 gives the range
        // 7 .. 7.
        auto range = [&] (int from, int to) {
            t.multiSelectBegin = std::max (0, std::min (from, to));
            t.multiSelectEnd = std::min (std::max (from, to), std::max (0, last));
            t.multiSelect = true;
            t.selectedWTPos = std::clamp (t.selectedWTPos.load(), t.multiSelectBegin.load(), t.multiSelectEnd.load());
        };
        switch (step)
        {
            case SelectionStep::previous: selectSingle (t, std::clamp (current - 1, 0, std::max (0, last))); break;
            case SelectionStep::next: selectSingle (t, std::clamp (current + 1, 0, std::max (0, last))); break;
            case SelectionStep::first: selectSingle (t, 0); break;
            case SelectionStep::last: selectSingle (t, std::max (0, last)); break;
            case SelectionStep::extendPrevious:
            {
                // Moves the range's start back by one and uses the current position as its other
                // end. From 3 this gives 2 .. 3, then 1 .. 3; a block 3 .. 5 with 3 current
                // becomes 2 .. 3.
                const int anchor = t.multiSelect ? t.multiSelectBegin.load() : current;
                range (std::max (0, anchor - 1), current);
                break;
            }
            case SelectionStep::extendNext:
            {
                const int anchor = t.multiSelect ? t.multiSelectEnd.load() : current;
                // Mirrors the step above at the range's end; a negative anchor, when nothing is
                // selected, starts at 0.
                range (anchor < 0 ? 0 : anchor + 1, current);
                break;
            }
            case SelectionStep::extendToFirst: range (0, std::min (current, last)); break;
            case SelectionStep::extendToLast:
            {
                const int c = std::clamp (current, 0, std::max (0, last));
                // Set before the call, because range clamps the stored position and not c.
                t.selectedWTPos = c;
                range (c, last);
                break;
            }
            case SelectionStep::all:
                if (last >= 0)
                {
                    t.multiSelectBegin = 0;
                    t.multiSelectEnd = last;
                    // A table with one position gets an ordinary single selection, and an empty
                    // one is left as it is.
                    t.multiSelect = last > 0;
                    t.selectedWTPos = std::clamp (current, 0, last);
                }
                break;
        }
    });
}
