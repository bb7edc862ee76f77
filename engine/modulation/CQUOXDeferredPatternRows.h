#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// Parameter changes to edited patterns that found the pattern's editLock taken (an editor in the
// middle of an edit, a patch load, the audio thread's own hand-over). The listener that met the
// busy lock must not wait for it, least of all on the audio thread: it marks the pattern's row here
// and goes on, and a later block (or the next listener call that gets the lock) applies the row
// from the parameter's value as it then stands, so the newest value wins and nothing is lost.
//
// Each pattern's marks carry the patch-load sequence they were made under, in the same word as the
// row bits, so a mark and its sequence are always read and replaced together. A load that began
// since has rewritten the whole pattern: rows marked before it are dropped, not applied over it.
// Rows marked while a load runs come from the new patch's parameters and are kept.
template <std::size_t NumPatterns>
class CQUOXDeferredPatternRows
{
public:
    // Any thread, lock-free. Rows are bits 0..31.
    void defer (int pattern, int row, int loadSequence) noexcept
    {
        auto& word = words[(size_t) pattern];
        auto current = word.load (std::memory_order_relaxed);
        uint64_t wanted;
        do
        {
            const auto rows = stillApplies (sequenceOf (current), loadSequence) ? rowsOf (current) : 0u;
            wanted = pack (loadSequence, rows | (1u << row));
        } while (! word.compare_exchange_weak (current, wanted, std::memory_order_release, std::memory_order_relaxed));
        // Counted after the row is in place, and published with it: a reader that sees the count
        // sees every row marked up to it, so an unchanged count since a pass that left nothing
        // marked means nothing is marked now.
        marksMade.fetch_add (1, std::memory_order_release);
    }

    // How often a listener met a busy pattern and marked a row instead of waiting; every row
    // counted so far is visible to the caller.
    int numMarksMade() const noexcept { return marksMade.load (std::memory_order_acquire); }

    bool isPending (int pattern) const noexcept { return rowsOf (words[(size_t) pattern].load (std::memory_order_acquire)) != 0; }

    // With the pattern's editLock held: the marked rows (bit r for row r), now cleared; none of
    // those marked before a load that began since.
    uint32_t take (int pattern, int loadSequenceNow) noexcept
    {
        const auto taken = words[(size_t) pattern].exchange (0, std::memory_order_acquire);
        return stillApplies (sequenceOf (taken), loadSequenceNow) ? rowsOf (taken) : 0u;
    }

private:
    // The same sequence, or a load that was running when the row was marked has ended since.
    static bool stillApplies (int markedUnder, int now) noexcept
    {
        return markedUnder == now || ((markedUnder & 1) != 0 && now == markedUnder + 1);
    }
    static uint64_t pack (int sequence, uint32_t rows) noexcept { return (uint64_t) (uint32_t) sequence << 32 | rows; }
    static int sequenceOf (uint64_t word) noexcept { return (int) (uint32_t) (word >> 32); }
    static uint32_t rowsOf (uint64_t word) noexcept { return (uint32_t) word; }

    std::array<std::atomic<uint64_t>, NumPatterns> words {};
    std::atomic<int> marksMade { 0 };
};
