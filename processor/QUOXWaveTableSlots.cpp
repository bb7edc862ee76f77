/*
 * Each bank's table is replaced or fetched as a whole shared pointer, so a reader keeps the table
 * it fetched even after a replacement; both methods ignore banks outside 0 to 3.
 */
#include "processor/QUOXWaveTableSlots.h"

std::shared_ptr<CQUOXWaveTable> QUOXWaveTableSlots::getCurrent (int bank) const
{
    if (bank < 0 || bank >= kNumBanks)
        return nullptr;
    return std::atomic_load (&current[(size_t) bank]);
}

void QUOXWaveTableSlots::setCurrent (int bank, std::shared_ptr<CQUOXWaveTable> table)
{
    if (bank < 0 || bank >= kNumBanks)
        return;
    std::atomic_store (&current[(size_t) bank], std::move (table));
    softFade[(size_t) bank] = 0;
    // Raised last, so whoever sees it finds the new table.
    guiChanged[(size_t) bank] = 1;
}

void QUOXWaveTableSlots::clearSoftFadeFlags()
{
    for (auto& flag : softFade)
        flag = 0;
}

void QUOXWaveTableSlots::raiseGuiChangeFlags()
{
    for (auto& flag : guiChanged)
        flag = 1;
}
