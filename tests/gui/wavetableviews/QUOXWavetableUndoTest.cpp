#include "WaveTableViewTestSupport.h"

#include "engine/wavetable/QUOXUndoableWavetableAction.h"
#include "gui/wavetableviews/QUOXWaveTableViewEdits.h"

#include <gtest/gtest.h>

using namespace wtviews;

namespace
{
// Position 0 of the bank's table set to a constant and handed in, as an edit in the views does.
bool handIn (ViewFixture& f, float value)
{
    return QUOXWaveTableViewEdits::editTable (f.bank, [value] (CQUOXWaveTable& t) {
        t.setNaiveTable (0, std::vector<float> ((size_t) kN, value), false, 0);
        return true;
    });
}

// The same, then played.
void editTo (ViewFixture& f, float value)
{
    ASSERT_TRUE (handIn (f, value));
    f.playedAfterBlocks();
}

float played (ViewFixture& f)
{
    return f.playedAfterBlocks()->positions[0].naiveTable[77];
}

struct UndoFixture : ViewFixture
{
    juce::UndoManager& undo = processor.undoManager;

    UndoFixture()
    {
        editTo (*this, 0.1f);
        bank.timerCallback(); // the starting point: no step yet
        undo.clearUndoHistory();
    }

    // A step of the parameter state in the same history.
    void parameterStep (int value)
    {
        undo.beginNewTransaction();
        processor.parameterState.state.setProperty ("undoProbe", value, &undo);
    }
    int probe() const { return (int) processor.parameterState.state.getProperty ("undoProbe", 0); }
};
} // namespace

TEST (QUOXWavetableUndo, EditsWithinOneTickAreOneStep)
{
    UndoFixture f;
    for (float v : { 0.2f, 0.3f, 0.4f })
        editTo (f, v);
    f.bank.timerCallback();
    ASSERT_TRUE (f.undo.canUndo());
    EXPECT_TRUE (f.undo.undo());
    EXPECT_FLOAT_EQ (played (f), 0.1f);
    EXPECT_TRUE (f.undo.canRedo());
}

TEST (QUOXWavetableUndo, EveryStepUndoesAndRedoesInOrder)
{
    UndoFixture f;
    editTo (f, 0.2f);
    f.bank.timerCallback();
    editTo (f, 0.3f);
    f.bank.timerCallback();

    EXPECT_TRUE (f.undo.undo());
    EXPECT_FLOAT_EQ (played (f), 0.2f);
    f.bank.timerCallback();
    EXPECT_TRUE (f.undo.undo());
    EXPECT_FLOAT_EQ (played (f), 0.1f);
    f.bank.timerCallback();
    // Restoring pushed no step of its own, and the history is whole.
    EXPECT_FALSE (f.undo.canUndo());
    EXPECT_TRUE (f.undo.redo());
    EXPECT_FLOAT_EQ (played (f), 0.2f);
    f.bank.timerCallback();
    EXPECT_TRUE (f.undo.redo());
    EXPECT_FLOAT_EQ (played (f), 0.3f);
}

TEST (QUOXWavetableUndo, ParameterAndWavetableStepsInterleaveInOneHistory)
{
    UndoFixture f;
    editTo (f, 0.2f);
    f.bank.timerCallback();
    f.parameterStep (5);
    editTo (f, 0.3f);
    f.bank.timerCallback();

    struct Expect
    {
        bool undo;
        float table;
        int probe;
    };
    const Expect steps[] = {
        { true, 0.2f, 5 }, { true, 0.2f, 0 }, { true, 0.1f, 0 },
        { false, 0.2f, 0 }, { false, 0.2f, 5 }, { false, 0.3f, 5 },
    };
    for (const auto& s : steps)
    {
        EXPECT_TRUE (s.undo ? f.undo.undo() : f.undo.redo());
        EXPECT_FLOAT_EQ (played (f), s.table);
        EXPECT_EQ (f.probe(), s.probe);
        f.bank.timerCallback();
    }
}

TEST (QUOXWavetableUndo, ATickWhileAnEditWaitsTakesTheStepOnceItPlays)
{
    UndoFixture f;
    ASSERT_TRUE (handIn (f, 0.6f));
    f.bank.timerCallback(); // the edit has not played yet: no step from the older table
    EXPECT_FALSE (f.undo.canUndo());
    f.playedAfterBlocks();
    f.bank.timerCallback();
    ASSERT_TRUE (f.undo.canUndo());
    EXPECT_TRUE (f.undo.undo());
    EXPECT_FLOAT_EQ (played (f), 0.1f);
}

TEST (QUOXWavetableUndo, TheStepKeepsItsOwnCopies)
{
    UndoFixture f;
    editTo (f, 0.2f);
    f.bank.timerCallback();
    // Editing the table after the step changes nothing the step restores.
    ASSERT_TRUE (handIn (f, 0.9f));
    f.playedAfterBlocks();
    EXPECT_TRUE (f.undo.undo());
    EXPECT_FLOAT_EQ (played (f), 0.1f);
    EXPECT_TRUE (f.undo.redo());
    EXPECT_FLOAT_EQ (played (f), 0.2f);
}

TEST (QUOXWavetableUndo, AHistoryOfLargeTablesGivesUpItsOldestStepsWhereSmallTablesKeepThemAll)
{
    // Each step keeps two copies of the table's cycles: a few kilobytes for one position, some
    // megabytes for many. The history holds 3000 units and at least 30 steps.
    struct Case
    {
        int positions;
        bool keepsEveryStep;
    } cases[] = { { 1, true }, { 64, false } };
    constexpr int kSteps = 40;
    for (const auto& c : cases)
    {
        ViewFixture f (c.positions);
        auto& undo = f.processor.undoManager;
        editTo (f, 0.1f);
        f.bank.timerCallback();
        undo.clearUndoHistory();
        for (int i = 0; i < kSteps; ++i)
        {
            editTo (f, 0.2f + 0.01f * (float) i);
            f.bank.timerCallback();
        }
        const int kept = undo.getUndoDescriptions().size();
        if (c.keepsEveryStep)
        {
            EXPECT_EQ (kept, kSteps) << c.positions << " positions";
        }
        else
        {
            EXPECT_LT (kept, kSteps) << c.positions << " positions";
            EXPECT_GE (kept, 30) << "the least number of steps the history keeps";
        }
        // The newest step still undoes to the state before it.
        ASSERT_TRUE (undo.undo());
        EXPECT_NEAR (played (f), 0.2f + 0.01f * (float) (kSteps - 2), 1.0e-6f) << c.positions << " positions";
    }
}
