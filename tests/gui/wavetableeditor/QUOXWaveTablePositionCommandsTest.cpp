/*
 * Runs the wavetable editor's position commands (delete, thin out, duplicate, interpolate,
 * reverse, insert, move, copy and paste) against bank 0 and checks the resulting order and
 * selection. Positions carry ids, so an expected result is simply a list of numbers. A test first
 * puts a table with its selection into the bank, then calls the command on the editor, then reads
 * back the newest table. The selection has to be set before the command, since the commands take
 * their range from the table itself.
 */
#include "WaveTableEditTestSupport.h"

#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "processor/QUOXAudioProcessor.h"

#include "../../processor/QUOXScopedDataFolder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace wtedit;

namespace
{
// Bank 0 plays a table of positions told apart by their ids.
struct PositionFixture
{
    QUOXScopedDataFolder folder;
    QUOXAudioProcessor processor;
    std::unique_ptr<QUOXWaveTableEditorComponent> editor = std::make_unique<QUOXWaveTableEditorComponent> (nullptr, &processor);
    CQUOXOscillatorBank& bank = processor.getOscillatorBank (0);

    // The order of the arguments changes here: the cases list the range before the current
    // position, while idTable wants the current position and the multi flag first.
    void setTable (int count, int begin, int end, bool multi, int current) { bank.setWaveTable (idTable (count, current, multi, begin, end)); }

    // An edit may still wait in the bank as the changed table, as no audio block runs in these
    // tests, so that one wins over the current table.
    std::shared_ptr<CQUOXWaveTable> newest() const
    {
        auto changed = bank.getChangedWaveTable();
        return changed != nullptr ? changed : bank.getCurrentWaveTable();
    }

    std::vector<float> ids() const { return idsOf (*newest()); }
    std::string selection() const { return selectionOf (*newest()); }
};

// With multi false the range is not the selection and current alone counts. The expected selection
// reads "2" for a single position and "3..5 (4)" for a range with its current position in
// brackets.
struct CommandCase
{
    const char* name;
    int count, begin, end;
    bool multi;
    int current;
    std::function<void (QUOXWaveTableEditorComponent&)> command;
    std::vector<float> ids;
    std::string selection;
};

using Editor = QUOXWaveTableEditorComponent;

// Thinning out 0..5 drops every second position, so 0, 2, 4 remain and the range shrinks to 0..2.
// Interpolating three positions adds the two midpoints 0.5 and 1.5, so the range grows to 0..4.
// Deleting everything still leaves one position, because a table is not allowed to become empty.
// Reversing 2..9 in a table of four swaps only positions 2 and 3 but keeps the stored range.
const std::vector<CommandCase> commandCases {
    { "delete the only position", 1, 0, 0, false, 0, [] (Editor& e) { e.deletePositions (false); }, { 0 }, "0" },
    { "delete a single position", 5, 0, 0, false, 3, [] (Editor& e) { e.deletePositions (false); }, { 0, 1, 2, 4 }, "2" },
    { "delete a range from 0", 5, 0, 2, true, 1, [] (Editor& e) { e.deletePositions (false); }, { 3, 4 }, "0" },
    { "delete everything", 3, 0, 2, true, 0, [] (Editor& e) { e.deletePositions (false); }, { 0 }, "0" },
    { "thin out 0..5", 6, 0, 5, true, 0, [] (Editor& e) { e.deletePositions (true); }, { 0, 2, 4 }, "0..2 (0)" },
    { "thin out keeps an even single", 4, 0, 0, false, 2, [] (Editor& e) { e.deletePositions (true); }, { 0, 1, 2, 3 }, "2" },
    { "duplicate 3..5 of 10", 10, 3, 5, true, 4, [] (Editor& e) { e.duplicatePositions(); },
      { 0, 1, 2, 3, 4, 5, 3, 4, 5, 6, 7, 8, 9 }, "3..5 (4)" },
    { "duplicate a single", 3, 0, 0, false, 1, [] (Editor& e) { e.duplicatePositions(); }, { 0, 1, 1, 2 }, "1" },
    { "interpolate 0..2 of 3", 3, 0, 2, true, 0, [] (Editor& e) { e.interpolatePositions(); }, { 0, 0.5f, 1, 1.5f, 2 }, "0..4 (0)" },
    { "interpolate a single does nothing", 3, 0, 0, false, 1, [] (Editor& e) { e.interpolatePositions(); }, { 0, 1, 2 }, "1" },
    { "reverse 1..4", 6, 1, 4, true, 2, [] (Editor& e) { e.reversePositions(); }, { 0, 4, 3, 2, 1, 5 }, "1..4 (2)" },
    { "reverse of a range past the end stays inside", 4, 2, 9, true, 2, [] (Editor& e) { e.reversePositions(); }, { 0, 1, 3, 2 },
      "2..9 (2)" },
    { "insert empty after current", 3, 0, 0, false, 1, [] (Editor& e) { e.insertEmptyPosition(); }, { 0, 1, 0, 2 }, "2" },
    { "block 1..2 one earlier", 5, 1, 2, true, 1, [] (Editor& e) { e.moveSelectedBlock (false); }, { 1, 2, 0, 3, 4 }, "0..1 (1)" },
    { "block 1..2 one later", 5, 1, 2, true, 2, [] (Editor& e) { e.moveSelectedBlock (true); }, { 0, 3, 1, 2, 4 }, "2..3 (2)" },
    { "single one later", 4, 0, 0, false, 1, [] (Editor& e) { e.moveSelectedBlock (true); }, { 0, 2, 1, 3 }, "2" },
    { "block at the front stays", 4, 0, 2, true, 0, [] (Editor& e) { e.moveSelectedBlock (false); }, { 0, 1, 2, 3 }, "0..2 (0)" },
    { "last position stays", 4, 0, 0, false, 3, [] (Editor& e) { e.moveSelectedBlock (true); }, { 0, 1, 2, 3 }, "3" },
};
} // namespace

TEST (QUOXWaveTablePositionCommands, CommandsGiveTheirPositionsAndSelection)
{
    for (const auto& c : commandCases)
    {
        SCOPED_TRACE (c.name);
        PositionFixture f;
        f.setTable (c.count, c.begin, c.end, c.multi, c.current);
        c.command (*f.editor);
        EXPECT_EQ (f.ids(), c.ids);
        EXPECT_EQ (f.selection(), c.selection);
        // The edit counter has to be 0 again after each command, including those that change
        // nothing, such as interpolating a single position.
        EXPECT_EQ (f.bank.editCounter.load(), 0);
    }
}

TEST (QUOXWaveTablePositionCommands, CopyThenPasteReplacesTheSelection)
{
    PositionFixture f;
    f.setTable (10, 2, 4, true, 3);
    f.editor->copyPositions();
    ASSERT_NE (f.editor->getCopyBuffer(), nullptr);
    EXPECT_EQ (f.editor->getCopyBuffer()->numPositions.load(), 3);

    auto t = f.newest();
    // The selection moves to position 7 on the newest table, so the paste target differs from the
    // copied range 2..4. One position goes and three come: 10 - 1 + 3 = 12.
    t->multiSelect = false;
    t->selectedWTPos = 7;
    f.editor->pastePositions();
    EXPECT_EQ (f.ids(), (std::vector<float> { 0, 1, 2, 3, 4, 5, 6, 2, 3, 4, 8, 9 }));
    EXPECT_EQ (f.selection(), "7");
}

TEST (QUOXWaveTablePositionCommands, PasteOntoTheLastPositionReplacesIt)
{
    PositionFixture f;
    f.setTable (4, 0, 1, true, 0);
    f.editor->copyPositions();
    auto t = f.newest();
    t->multiSelect = false;
    t->selectedWTPos = 3;
    f.editor->pastePositions();
    // Position 3 is replaced by the copied pair, so the table grows from 4 to 5 positions and the
    // selection stays on the first pasted one.
    EXPECT_EQ (f.ids(), (std::vector<float> { 0, 1, 2, 0, 1 }));
    EXPECT_EQ (f.selection(), "3");
}

TEST (QUOXWaveTablePositionCommands, EmptyCopyBufferChangesNothing)
{
    PositionFixture f;
    f.setTable (3, 0, 0, false, 1);
    const auto before = f.bank.getCurrentWaveTable();
    f.editor->pastePositions();
    f.editor->insertCopiedPositions (true, true);
    // Comparing the pointers is stricter than comparing ids: not even an equal copy may be put
    // into the bank.
    EXPECT_EQ (f.newest(), before);
    EXPECT_EQ (f.ids(), (std::vector<float> { 0, 1, 2 }));
}

TEST (QUOXWaveTablePositionCommands, InsertCopiedAndDeleteAllButSelection)
{
    PositionFixture f;
    f.setTable (5, 1, 2, true, 1);
    f.editor->copyPositions();
    f.editor->insertCopiedPositions (false, false);
    // The copied pair 1, 2 is also the selection, so this list would look the same with the copies
    // before or after it; only the count and the neighbours are pinned down.
    EXPECT_EQ (f.ids(), (std::vector<float> { 0, 1, 2, 1, 2, 3, 4 }));

    f.editor->insertCopiedPositions (true, true);
    EXPECT_EQ (f.ids(), (std::vector<float> { 1, 2 }));
    EXPECT_GE (f.newest()->selectedWTPos.load(), 0);
}

// At 256 positions the growing commands have no room. The two block moves are held to the same
// rule, although a move in the end keeps the count: the order must stay as it was.
TEST (QUOXWaveTablePositionCommands, FullTableRefusesNewPositionsAndKeepsEveryOne)
{
    struct Case
    {
        const char* name;
        int begin, end;
        bool multi;
        std::function<void (Editor&)> command;
    };
    const std::vector<Case> cases {
        { "duplicate", 10, 12, true, [] (Editor& e) { e.duplicatePositions(); } },
        { "interpolate", 0, 3, true, [] (Editor& e) { e.interpolatePositions(); } },
        { "insert empty", 5, 5, false, [] (Editor& e) { e.insertEmptyPosition(); } },
        { "block earlier", 10, 12, true, [] (Editor& e) { e.moveSelectedBlock (false); } },
        { "block later", 10, 12, true, [] (Editor& e) { e.moveSelectedBlock (true); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PositionFixture f;
        f.setTable (256, c.begin, c.end, c.multi, c.begin);
        const auto before = f.ids();
        c.command (*f.editor);
        EXPECT_EQ (f.ids(), before);
    }
}
