#include "engine/wavetable/QUOXUndoableWavetableAction.h"

#include "engine/wavetable/CQUOXOscillatorBank.h"

bool QUOXUndoableWavetableAction::undo()
{
    bank.restoreUndoWaveTable();
    return true;
}
