#pragma once

#include <juce_data_structures/juce_data_structures.h>

class CQUOXOscillatorBank;

// One undo step of a bank's wavetable: the bank's timer performs one for every second in which the
// table changed; undoing it hands the bank's undo table back as an edit. Redo is not offered: the
// step only remembers which bank, and the bank keeps the table.
class QUOXUndoableWavetableAction : public juce::UndoableAction
{
public:
    explicit QUOXUndoableWavetableAction (CQUOXOscillatorBank& bankToRestore) : bank (bankToRestore) {}

    bool perform() override { return true; }
    bool undo() override;
    int getSizeInUnits() override { return 1; }

    CQUOXOscillatorBank& bank;
};
