// The transform cache of CQUOXWaveTable: archived transformed copies that a return to an earlier
// transform value plays again instead of rebuilding. The renderer archives on the audio thread, so
// every entry's room and storage is reserved here beforehand, off the audio thread, and bounded per
// table; the audio thread only reuses entries, swapping storage between them, and never makes or
// destroys one.

#include "engine/wavetable/CQUOXWaveTable.h"

#include <algorithm>

namespace
{
constexpr size_t kStorage = (size_t) CQUOXWaveTable::kCycleLength;

bool holdsStorage (const WaveTableFreq& e) noexcept
{
    return e.samples.capacity() >= kStorage && e.sourceCycle.capacity() >= kStorage;
}

void reserveStorage (WaveTableFreq& e)
{
    e.samples.reserve (kStorage);
    e.sourceCycle.reserve (kStorage);
}

void releaseStorage (WaveTableFreq& e)
{
    std::vector<float>().swap (e.samples);
    std::vector<float>().swap (e.sourceCycle);
}

// Swapping moves both buffers without allocating; the giver keeps what the taker had.
void swapStorage (WaveTableFreq& a, WaveTableFreq& b) noexcept
{
    a.samples.swap (b.samples);
    a.sourceCycle.swap (b.sourceCycle);
}

// A live entry given up for another archive stops counting in its position.
void retire (WaveTablePosition& owner, WaveTableFreq& e) noexcept
{
    if (e.isFree.load() == 0)
    {
        e.isFree = 1;
        owner.numCachedWaveTableFreqs = std::max (0, owner.numCachedWaveTableFreqs - 1);
    }
}
} // namespace

void CQUOXWaveTable::reserveTransformCache()
{
    const juce::ScopedLock lock (tableLock);
    int held = 0;
    for (auto& p : positions)
    {
        // The transformed build writes the whole cycle here; a copied position may hold none.
        p.transformedCycle.reserve (kStorage);
        p.cachedWaveTableFreqs.reserve ((size_t) kCacheEntriesPerPosition);
        for (auto& c : p.cachedWaveTableFreqs)
        {
            // Every entry holds whole storage or none, so a swap never leaves half of one behind.
            if (c.isFree.load() == 0 || (held < kCacheStorageBudget && (c.samples.capacity() > 0 || c.sourceCycle.capacity() > 0)))
            {
                reserveStorage (c);
                ++held;
            }
            else
            {
                releaseStorage (c);
            }
        }
    }

    const int reachable = (int) std::min<size_t> ((size_t) kCacheStorageBudget, positions.size() * (size_t) kCacheEntriesPerPosition);
    const int spares = std::max (0, reachable - held);
    m_spareCacheEntries.resize ((size_t) spares);
    for (auto& s : m_spareCacheEntries)
        reserveStorage (s);
    m_numSpareCacheEntries = spares;
    m_buildMemo.reserve();
    m_spectrumMemo.reserve();
}

int CQUOXWaveTable::getTransformCacheStorageCount() const
{
    const juce::ScopedLock lock (tableLock);
    int count = m_numSpareCacheEntries;
    for (const auto& p : positions)
        for (const auto& c : p.cachedWaveTableFreqs)
            if (holdsStorage (c))
                ++count;
    return count;
}

void CQUOXWaveTable::emptyTransformCache (WaveTablePosition& position) noexcept
{
    for (auto& c : position.cachedWaveTableFreqs)
        c.isFree = 1;
    position.numCachedWaveTableFreqs = 0;
}

WaveTableFreq* CQUOXWaveTable::acquireCacheEntry (WaveTablePosition& position) noexcept
{
    auto& list = position.cachedWaveTableFreqs;

    // 1. A free entry of this position that kept its storage.
    WaveTableFreq* bare = nullptr;
    for (auto& c : list)
    {
        if (c.isFree.load() == 0)
            continue;
        if (holdsStorage (c))
            return &c;
        if (bare == nullptr)
            bare = &c;
    }

    // An entry without storage: a free one, or a new one inside the reserved room (no growth).
    auto bareEntry = [&list, &bare]() -> WaveTableFreq*
    {
        if (bare == nullptr && list.size() < list.capacity() && list.size() < (size_t) kCacheEntriesPerPosition)
        {
            bare = &list.emplace_back();
            bare->isFree = 1;
        }
        return bare;
    };

    // 2. Spare storage while the table's budget lasts.
    if (m_numSpareCacheEntries > 0 && (size_t) m_numSpareCacheEntries <= m_spareCacheEntries.size())
    {
        if (auto* slot = bareEntry())
        {
            swapStorage (*slot, m_spareCacheEntries[(size_t) --m_numSpareCacheEntries]);
            return slot;
        }
    }

    // 3. The budget is spent: the table's least recently used entry gives its storage up, free
    // entries of other positions first.
    WaveTablePosition* owner = nullptr;
    WaveTableFreq* victim = nullptr;
    for (auto& p : positions)
    {
        for (auto& c : p.cachedWaveTableFreqs)
        {
            if (! holdsStorage (c))
                continue;
            const bool free = c.isFree.load() != 0;
            const bool victimFree = victim != nullptr && victim->isFree.load() != 0;
            if (victim == nullptr || (free && ! victimFree) || (free == victimFree && c.cacheStamp < victim->cacheStamp))
            {
                victim = &c;
                owner = &p;
            }
        }
    }
    if (victim == nullptr)
        return nullptr;
    if (owner == &position)
    {
        retire (position, *victim);
        return victim;
    }
    if (auto* slot = bareEntry())
    {
        retire (*owner, *victim);
        swapStorage (*slot, *victim);
        return slot;
    }

    // 4. This position's room is full: its own least recently used entry.
    WaveTableFreq* oldest = nullptr;
    for (auto& c : list)
        if (holdsStorage (c) && (oldest == nullptr || c.cacheStamp < oldest->cacheStamp))
            oldest = &c;
    if (oldest != nullptr)
        retire (position, *oldest);
    return oldest;
}

bool CQUOXWaveTable::archiveIntoCache (WaveTablePosition& position, const WaveTableFreq& played) noexcept
{
    if (played.samples.size() < kStorage)
        return false;
    // A copy taken from the cache is still there: a second entry of it would only push out another.
    for (auto& c : position.cachedWaveTableFreqs)
        if (c.isFree.load() == 0 && c.wtfxType == played.wtfxType && c.wtfxValue == played.wtfxValue
            && c.minFrequency == played.minFrequency && c.maxFrequency == played.maxFrequency && c.harmonics == played.harmonics)
            return true;
    auto* slot = acquireCacheEntry (position);
    // Storage that cannot take the copy without growing keeps nothing (the entry stays free).
    if (slot == nullptr || played.samples.size() > slot->samples.capacity())
        return false;

    slot->samples.assign (played.samples.begin(), played.samples.end());
    if (played.sourceCycle.size() <= slot->sourceCycle.capacity())
        slot->sourceCycle.assign (played.sourceCycle.begin(), played.sourceCycle.end());
    else
        slot->sourceCycle.clear();
    slot->maxFrequency = played.maxFrequency;
    slot->minFrequency = played.minFrequency;
    slot->baseMaxFrequency = played.baseMaxFrequency;
    slot->baseMinFrequency = played.baseMinFrequency;
    slot->length = played.length;
    slot->harmonics = played.harmonics;
    slot->wtfxValue = played.wtfxValue;
    slot->wtfxType = played.wtfxType;
    slot->needsBuild = 0;
    slot->isCacheEntry = 1;
    slot->cacheStamp = ++m_cacheClock;
    slot->isFree = 0;
    ++position.numCachedWaveTableFreqs;
    return true;
}
