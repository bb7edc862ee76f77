/*
 * Restores a bank's wavetable on undo and redo from two kept tables, and sizes the step by the
 * memory they take. The constructor works out that size once; later calls to perform and undo hand
 * a kept table to the bank, which must still exist then.
 */
#include "engine/wavetable/QUOXUndoableWavetableAction.h"

#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/CQUOXWaveTable.h"

QUOXUndoableWavetableAction::QUOXUndoableWavetableAction (CQUOXOscillatorBank& bankToRestore, std::shared_ptr<const CQUOXWaveTable> tableBefore,
                                                          std::shared_ptr<const CQUOXWaveTable> tableAfter)
    : bank (bankToRestore), before (std::move (tableBefore)), after (std::move (tableAfter))
{
    size_t bytes = 0;
    // Reads the members, since the parameters are moved from and null by now. A null table adds
    // nothing.
    for (const auto& table : { before, after })
        if (table != nullptr)
            bytes += keptBytesOf (*table);
    // 1 MiB gives 1048576 / 16384 = 64 units; 100000 bytes give 6, raised to 10. The upper limit
    // keeps the cast within int.
    units = (int) juce::jlimit<size_t> (10, 1u << 30, bytes / kBytesPerUnit);
}

size_t QUOXUndoableWavetableAction::keptBytesOf (const CQUOXWaveTable& table)
{
    // Capacity, not size: reserved room takes memory too.
    auto floats = [] (const std::vector<float>& v) { return v.capacity() * sizeof (float); };
    // Every table also holds its own work cycles: three cycles and a spectrum.
    size_t bytes = 3 * (size_t) CQUOXWaveTable::kCycleLength * sizeof (float)
                   + (size_t) CQUOXWaveTable::kSpectrumLength * sizeof (std::complex<float>);
    for (const auto& position : table.positions)
    {
        bytes += sizeof (WaveTablePosition) + floats (position.naiveTable) + floats (position.transformedCycle)
                 + floats (position.displayCycle) + position.spectrum.capacity() * sizeof (std::complex<float>);
        for (const auto* copies : { &position.waveTableFreqs, &position.cachedWaveTableFreqs })
        {
            bytes += copies->capacity() * sizeof (WaveTableFreq);
            for (const auto& copy : *copies)
                bytes += floats (copy.samples) + floats (copy.sourceCycle);
        }
    }
    return bytes;
}

bool QUOXUndoableWavetableAction::perform()
{
    if (! performed)
    {
        // Undo leaves this set, so the next perform restores the table.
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
