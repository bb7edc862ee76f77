// The renderer's transform cache: bounded, reused least recently used first, and playing exactly
// what a fresh build of the same transform value plays.
#include "OscillatorTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace oscillator_test;

namespace
{
constexpr int kBlock = 64;
constexpr int kBend = 1; // Bend+: every value gives another cycle
constexpr int kRoom = CQUOXWaveTable::kCacheEntriesPerPosition;

class WaveTableTransformCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings = makeWavetableOscillator (osc, kBlock);
        // A phase sweeping the whole cycle, so a render shows every sample of the played copy.
        for (int j = 0; j < kBlock; ++j)
        {
            osc.phaseBufferData[0][j] = (float) j / (float) kBlock;
            osc.incrementBufferData[0][j] = 0.004f;
        }
    }

    // One block at the given morph and transform value; jump plays it at once, otherwise the
    // block cross-fades from the voice's previous state over the whole block.
    std::vector<float> render (CQUOXWaveTable& table, float morph, float value, bool jump)
    {
        juce::AudioBuffer<float> out (2, kBlock);
        out.clear();
        EXPECT_TRUE (table.renderForVoice (osc, 1, out, 0, kBlock, morph, value, false, 0, 0, jump, true, kBend,
                                           kBlock, kBlock, nullptr, nullptr, false));
        return { out.getReadPointer (0), out.getReadPointer (0) + kBlock };
    }

    static std::multiset<float> cachedValues (const WaveTablePosition& p)
    {
        std::multiset<float> values;
        for (const auto& e : p.cachedWaveTableFreqs)
            if (e.isFree.load() == 0)
                values.insert (e.wtfxValue);
        return values;
    }

    static int liveEntries (const WaveTablePosition& p) { return (int) cachedValues (p).size(); }

    std::unique_ptr<CQUOXSettings> settings;
    CQUOXOscillator osc;
};
} // namespace

// A sweep of more distinct values than a position's cache holds, with cross-fades, played twice:
// the passes meet values as cache hits and (once given up) as rebuilt copies, and every block must
// sound sample for sample like the same block on a fresh table, where every copy is built afresh.
// Values lie 0.5 apart, so a hit can only be the copy of that very value (the cache accepts 0.05 off).
TEST_F (WaveTableTransformCache, SweepPlaysWhatFreshBuildsPlayWhetherCopiesComeFromTheCacheOrNot)
{
    auto table = makeTable (settings.get(), { sawCycle() }, kBlock);
    std::vector<float> values;
    for (int i = 0; i < kRoom + 12; ++i)
        values.push_back (10.0f + 0.5f * (float) i);
    // Back down over the most recent ones too: those are the cache hits.
    for (int i = 0; i < 8; ++i)
        values.push_back (values[values.size() - 2 - (size_t) i * 2]);

    // The block that fades from one value to the next on a table that never played before.
    auto fresh = [this] (float from, float to)
    {
        auto t = makeTable (settings.get(), { sawCycle() }, kBlock);
        render (*t, 0.0f, from, true);
        return render (*t, 0.0f, to, false);
    };
    for (int pass = 0; pass < 2; ++pass)
    {
        float previous = values.front();
        render (*table, 0.0f, previous, true);
        for (size_t b = 0; b < values.size(); ++b)
        {
            const auto played = render (*table, 0.0f, values[b], false);
            ASSERT_EQ (played, fresh (previous, values[b])) << "pass " << pass << " block " << b;
            previous = values[b];
        }
        EXPECT_EQ (liveEntries (table->positions[0]), kRoom) << "the sweep fills the position's room";
    }

    // And a hit is the archived copy itself: a value 0.02 off plays the copy of the cached one.
    render (*table, 0.0f, 20.0f, true);
    render (*table, 0.0f, 30.0f, true);
    const auto near = render (*table, 0.0f, 20.02f, true);
    EXPECT_EQ (table->positions[0].waveTableFreqs[(size_t) table->lastTableIndex[0].load()].wtfxValue, 20.0f);
    EXPECT_EQ (near, fresh (20.0f, 20.0f));
}

// A full cache gives up its least recently used entry; a hit counts as a use.
TEST_F (WaveTableTransformCache, AFullPositionReusesItsLeastRecentlyUsedEntry)
{
    auto table = makeTable (settings.get(), { sawCycle() }, kBlock);
    const auto& position = table->positions[0];
    const size_t room = position.cachedWaveTableFreqs.capacity();
    ASSERT_EQ (room, (size_t) kRoom);

    // Values 1 .. room + 1 played in turn archive 1 .. room; the played copy holds room + 1.
    for (int v = 1; v <= kRoom + 1; ++v)
        render (*table, 0.0f, (float) v, true);
    auto held = cachedValues (position);
    ASSERT_EQ ((int) held.size(), kRoom);
    EXPECT_EQ (*held.begin(), 1.0f);
    EXPECT_EQ (*held.rbegin(), (float) kRoom);

    // Value 1 is hit (and so used last). Playing room + 2 next archives nothing new (the played copy
    // of 1 is still cached); room + 3 then archives room + 2 in place of value 2, not of value 1.
    render (*table, 0.0f, 1.0f, true);
    render (*table, 0.0f, (float) kRoom + 2.0f, true);
    EXPECT_EQ (cachedValues (position), held) << "no second entry for a copy taken from the cache";
    render (*table, 0.0f, (float) kRoom + 3.0f, true);
    held = cachedValues (position);
    EXPECT_EQ ((int) held.size(), kRoom);
    EXPECT_EQ (held.count (1.0f), 1u);
    EXPECT_EQ (held.count (2.0f), 0u);
    EXPECT_EQ (held.count ((float) kRoom + 2.0f), 1u);
    EXPECT_EQ (position.numCachedWaveTableFreqs, kRoom);
    EXPECT_EQ (position.cachedWaveTableFreqs.capacity(), room) << "reused, never grown";
}

// However many positions a sweep visits, the caches of a table hold at most the table's budget of
// storage; once it is spent, the least recently used entry of any position gives its storage up,
// and every count names exactly the live entries. A position whose entries went elsewhere still
// plays what a fresh build plays.
TEST_F (WaveTableTransformCache, CachesOfATableStayWithinItsBudget)
{
    constexpr int kPositions = 5;
    std::vector<std::vector<float>> cycles;
    for (int i = 0; i < kPositions; ++i)
        cycles.push_back (i % 2 == 0 ? sawCycle() : sineCycle (0.8f, i + 1));
    auto table = makeTable (settings.get(), cycles, kBlock);
    const int budget = CQUOXWaveTable::kCacheStorageBudget;
    ASSERT_EQ (table->getTransformCacheStorageCount(), std::min (budget, kPositions * kRoom));

    const auto reference = render (*table, 0.0f, 11.0f, true);
    for (int i = 0; i < kPositions; ++i)
        for (int v = 0; v < kRoom + 4; ++v)
            render (*table, (float) i / (float) (kPositions - 1), 10.0f + (float) v, true);

    int total = 0;
    for (const auto& p : table->positions)
    {
        EXPECT_EQ (p.numCachedWaveTableFreqs, liveEntries (p)) << p.wtPos;
        EXPECT_LE (p.numCachedWaveTableFreqs, kRoom) << p.wtPos;
        EXPECT_EQ (p.cachedWaveTableFreqs.capacity(), (size_t) kRoom) << p.wtPos;
        total += p.numCachedWaveTableFreqs;
    }
    EXPECT_EQ (total, budget) << "every piece of storage is in use, none was added";
    EXPECT_EQ (table->getTransformCacheStorageCount(), budget);
    EXPECT_EQ (table->positions.back().numCachedWaveTableFreqs, kRoom) << "the last position swept took storage from the first";
    EXPECT_LT (table->positions.front().numCachedWaveTableFreqs, kRoom);

    EXPECT_EQ (render (*table, 0.0f, 11.0f, true), reference);
}

// A copied table (as the editor hands one over) gets its cache room and storage when prepared, and
// a table that was never prepared archives nothing rather than allocate.
TEST_F (WaveTableTransformCache, RoomIsReservedWhenATableIsPrepared)
{
    auto source = makeTable (settings.get(), { sawCycle(), sawCycle() }, kBlock);
    for (int v = 0; v < 4; ++v)
        render (*source, 0.0f, 10.0f + (float) v, true);
    ASSERT_EQ (source->positions[0].numCachedWaveTableFreqs, 3);

    auto copy = source->createSharedCopy (false, true);
    EXPECT_EQ (copy->getTransformCacheStorageCount(), 3) << "only the copied entries, no spare storage yet";
    copy->prepareToPlay (kBlock);
    EXPECT_EQ (copy->getTransformCacheStorageCount(), std::min (CQUOXWaveTable::kCacheStorageBudget, 2 * kRoom));
    for (const auto& p : copy->positions)
    {
        EXPECT_EQ (p.cachedWaveTableFreqs.capacity(), (size_t) kRoom);
        EXPECT_GE (p.transformedCycle.capacity(), (size_t) CQUOXWaveTable::kCycleLength);
    }
    EXPECT_EQ (copy->positions[0].numCachedWaveTableFreqs, 3) << "the copied entries stay and can be hit";

    auto unprepared = std::make_shared<CQUOXWaveTable> (settings.get());
    unprepared->addPosition();
    unprepared->setNaiveTable (0, sawCycle(), true, CQUOXWaveTable::kFrequencyModeSharp);
    auto& p = unprepared->positions[0];
    for (int v = 0; v < 3; ++v)
    {
        juce::AudioBuffer<float> out (2, 1);
        unprepared->renderForVoice (osc, 1, out, 0, 1, 0.0f, 10.0f + (float) v, false, 0, 0, true, true, kBend, 0, 0,
                                    nullptr, nullptr, false);
    }
    EXPECT_EQ (p.numCachedWaveTableFreqs, 0);
    EXPECT_TRUE (p.cachedWaveTableFreqs.empty());
}
