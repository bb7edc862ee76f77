#include "engine/wavetable/QUOXUndoableWavetableAction.h"

#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/CQUOXWaveTable.h"

QUOXUndoableWavetableAction::QUOXUndoableWavetableAction (CQUOXOscillatorBank& bankToRestore, std::shared_ptr<const CQUOXWaveTable> tableBefore,
                                                          std::shared_ptr<const CQUOXWaveTable> tableAfter)
    : bank (bankToRestore), before (std::move (tableBefore)), after (std::move (tableAfter))
{
}

bool QUOXUndoableWavetableAction::perform()
{
    if (! performed)
    {
        performed = true;
        return true;
    }
    if (after != nullptr)
        bank.restoreWaveTable (*after);
    return true;
}

bool QUOXUndoableWavetableAction::undo()
{
    if (before != nullptr)
        bank.restoreWaveTable (*before);
    return true;
}
