#pragma once

#include <atomic>

// The patch-load sequence, QUOXAudioProcessor::patchLoadCounter: odd while a load applies a patch,
// even when it is done, so it rises by two with every applied load.
//
// An editing operation that runs beside loads (a wavetable edit on a worker, a pattern edit) takes
// a guard before it reads what it edits and asks it when it is about to hand its result in, under
// the lock the load also takes for that data (the bank lock for tables, the record's editLock for
// patterns): when a load was running at the start, or began or ended meanwhile, the result belongs
// to the patch that was replaced and is dropped rather than written over the new one.
class QUOXPatchLoaderGuard
{
public:
    explicit QUOXPatchLoaderGuard (const std::atomic<int>& sequenceToWatch) noexcept
        : sequence (sequenceToWatch), start (sequenceToWatch.load (std::memory_order_acquire))
    {
    }

    // True while no load has touched the sound since the guard was taken.
    bool resultStillApplies() const noexcept
    {
        return ! isLoadRunning (start) && sequence.load (std::memory_order_acquire) == start;
    }

    static bool isLoadRunning (int value) noexcept { return (value & 1) != 0; }
    static int completedLoads (int value) noexcept { return value / 2; }

    // The loader's two steps, around everything it changes.
    static void beginLoad (std::atomic<int>& counter) noexcept { counter.fetch_add (1, std::memory_order_acq_rel); }
    static void endLoad (std::atomic<int>& counter) noexcept { counter.fetch_add (1, std::memory_order_acq_rel); }

private:
    const std::atomic<int>& sequence;
    const int start;
};
