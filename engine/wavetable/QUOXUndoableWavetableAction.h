#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

class CQUOXOscillatorBank;
class CQUOXWaveTable;

// One undo step of a bank's wavetable: the bank's timer performs one for every second in which the
// table changed. The step keeps the cycles of the table before and after it (copies without their
// band-limited ladders, which the bank rebuilds when it takes one back), so undo and redo restore
// exactly these states in any order, interleaved with the parameter steps of the same history.
// Undo never reports failure: a false answer would make the undo manager drop the whole history.
class QUOXUndoableWavetableAction : public juce::UndoableAction
{
public:
    QUOXUndoableWavetableAction (CQUOXOscillatorBank& bankToRestore, std::shared_ptr<const CQUOXWaveTable> tableBefore,
                                 std::shared_ptr<const CQUOXWaveTable> tableAfter);
    // Nothing is touched here: the undo manager may delete its steps after the banks are gone.
    ~QUOXUndoableWavetableAction() override = default;

    // The first call comes when the step is pushed, after the edit was made: it changes nothing.
    // Every later call is a redo and hands the table after the step back.
    bool perform() override;
    bool undo() override;
    // The history is bounded in units (and keeps a least number of steps): a step counts one unit
    // for every kBytesPerUnit of cycles it keeps, and never fewer than the 10 units of any step, so
    // steps of large tables (megabytes each) give up the oldest ones where steps of small tables
    // are all kept as before. Counting every step as 10 let the history of a long session hold
    // hundreds of full-table copies.
    int getSizeInUnits() override { return units; }
    static constexpr size_t kBytesPerUnit = 16384;
    // What the cycles, spectra and copies of a table take in memory.
    static size_t keptBytesOf (const CQUOXWaveTable& table);
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

    CQUOXOscillatorBank& bank;
    const std::shared_ptr<const CQUOXWaveTable> before;
    const std::shared_ptr<const CQUOXWaveTable> after;

private:
    bool performed = false;
    int units = 10;
};
