#pragma once

#include <array>
#include <cstring>
#include <vector>

// A few entries, each known by the 2048-sample cycle it was worked out from (bit for bit) and by
// the inputs its owner compares; the oldest gives way to a new one. Every entry's storage is
// reserved ahead, so finding and filling never allocate: safe under the table's lock on the audio
// thread. Entry has a bool valid and a std::vector<float> cycle.
template <typename Entry, int N>
class CycleKeyedRing
{
public:
    static constexpr int kLength = 2048;

    // Off the audio thread: each entry's cycle, and whatever else reserveRest reserves in it.
    template <typename ReserveRest>
    void reserve (ReserveRest&& reserveRest)
    {
        for (auto& e : entries)
        {
            e.cycle.reserve ((size_t) kLength);
            reserveRest (e);
        }
        reserved = true;
    }

    // Newest first: what was stored last is what is asked for again soonest.
    template <typename Matches>
    const Entry* find (const std::vector<float>& cycle, Matches&& matches) const noexcept
    {
        if (! reserved || cycle.size() != (size_t) kLength)
            return nullptr;
        for (int k = 1; k <= N; ++k)
        {
            const auto& e = entries[(size_t) ((next - k + N) % N)];
            if (e.valid && matches (e) && std::memcmp (e.cycle.data(), cycle.data(), sizeof (float) * (size_t) kLength) == 0)
                return &e;
        }
        return nullptr;
    }

    // The oldest entry, holding a copy of the cycle and marked valid for the caller to fill the
    // rest; null (nothing kept) before reserve() or for a cycle of another length.
    Entry* replaceOldest (const std::vector<float>& cycle) noexcept
    {
        if (! reserved || cycle.size() != (size_t) kLength)
            return nullptr;
        auto& e = entries[(size_t) next];
        next = (next + 1) % N;
        e.cycle.assign (cycle.begin(), cycle.end());
        e.valid = true;
        return &e;
    }

private:
    std::array<Entry, (size_t) N> entries;
    int next = 0;
    bool reserved = false;
};
