/*
 * Exercises a wavetable of 2048-sample cycles through its public fields: editing and copying
 * positions, building band-limited copies, squeezing and stretching cycles, converting spectra and
 * sizing the renderer's buffers. Most editing tests fill positions with sines of different
 * harmonics, so that a position can be recognised by its cycle after it has moved. The change
 * counter serves as evidence beside the contents: a refused call must leave it as it was. Stored
 * cycles are compared exactly, while values computed by another route get a tolerance. One test
 * runs a second thread against the table and relies on the table's own lock for order.
 */
#include "engine/wavetable/CQUOXWaveTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr int kN = CQUOXWaveTable::kCycleLength;

// A rising line from offset - 0.5 to just under offset + 0.5. With offset 0, sample 0 is -0.5,
// sample 1024 is 0 and sample 2047 is about 0.4995, so no two samples are equal and the cycle
// jumps where it wraps.
std::vector<float> ramp (float offset)
{
    std::vector<float> cycle ((size_t) kN);
    for (int n = 0; n < kN; ++n)
        cycle[(size_t) n] = offset + (float) n / kN - 0.5f;
    return cycle;
}

// The angle is computed in double and narrowed at the end. Two calls with the same harmonic give
// identical floats, which is what lets the tests find a moved position with an exact comparison
// against sine (k).
std::vector<float> sine (int harmonic)
{
    std::vector<float> cycle ((size_t) kN);
    for (int n = 0; n < kN; ++n)
        cycle[(size_t) n] = (float) std::sin (2.0 * M_PI * harmonic * n / kN);
    return cycle;
}

// A table of count positions; position i holds a sine of harmonic i + 1 (built at once).
std::unique_ptr<CQUOXWaveTable> makeTable (int count)
{
    auto table = std::make_unique<CQUOXWaveTable> (nullptr);
    for (int i = 0; i < count; ++i)
    {
        // The position has to exist before its cycle is set, because setNaiveTable ignores an
        // index outside the table. Harmonics start at 1 since harmonic 0 would be silence, which
        // could not be told from an empty position.
        table->addPosition();
        table->setNaiveTable (i, sine (i + 1), true, CQUOXWaveTable::kFrequencyModeSharp);
    }
    return table;
}

// Checks two rules that hold after an edit: the atomic count equals the size of the vector, and
// wtPos equals the index. A failed ASSERT here leaves this helper but not the test that called it,
// so the caller's later lines still run.
void expectRenumbered (const CQUOXWaveTable& table)
{
    ASSERT_EQ (table.numPositions.load(), (int) table.positions.size());
    for (size_t i = 0; i < table.positions.size(); ++i)
        EXPECT_EQ (table.positions[i].wtPos, (int) i);
}
} // namespace

TEST (CQUOXWaveTable, NewTableIsEmptyAndSerialsAreConsecutive)
{
    CQUOXWaveTable first (nullptr);
    CQUOXWaveTable second (nullptr);
    // Holds as long as no other table is constructed between these two, for instance by a test on
    // another thread.
    EXPECT_EQ (second.wavetableSerial, first.wavetableSerial + 1);
    EXPECT_EQ (first.numPositions.load(), 0);
    EXPECT_TRUE (first.positions.empty());
    EXPECT_EQ (first.changeCounter.load(), 0);
    EXPECT_TRUE (first.waveTableName.isEmpty());
    EXPECT_EQ (first.scratchBuffers.size(), 20);
}

TEST (CQUOXWaveTable, AddedPositionIsInitialWithOneSilentBuiltCopy)
{
    CQUOXWaveTable table (nullptr);
    table.addPosition();
    ASSERT_EQ (table.numPositions.load(), 1);
    const auto& p = table.positions[0];
    EXPECT_TRUE (p.isInitial);
    EXPECT_EQ (p.wtPos, 0);
    EXPECT_EQ (p.naiveTable, std::vector<float> ((size_t) kN, 0.0f));
    // A new position already has one played copy, a silent one with its build flag cleared, so
    // there is something to read before a cycle is set.
    ASSERT_EQ (p.numWaveTableFreqs, 1);
    EXPECT_EQ (p.waveTableFreqs[0].samples, std::vector<float> ((size_t) kN, 0.0f));
    EXPECT_EQ (p.waveTableFreqs[0].maxFrequency, 1.0f);
    EXPECT_EQ (p.waveTableFreqs[0].needsBuild.load(), 0);
    EXPECT_GT (table.changeCounter.load(), 0);
}

TEST (CQUOXWaveTable, InsertionsStopAtTwoHundredFiftySixPositions)
{
    CQUOXWaveTable table (nullptr);
    // Asks for more than the limit: the first 256 calls add a position and the remaining 44 are
    // ignored.
    for (int i = 0; i < 300; ++i)
        table.addPosition();
    ASSERT_EQ (table.numPositions.load(), 256);

    // Taken when the table is full. The indices used below are valid ones, 256 being the place
    // just past the end, so the limit is the reason for each refusal and the counter has to stay
    // put.
    const int counter = table.changeCounter.load();
    table.addPosition();
    table.insertEmptyPositionAfter (3);
    table.duplicatePosition (0, 256);
    EXPECT_FALSE (table.copyPositionToWaveTable (0, 0, table));
    EXPECT_EQ (table.numPositions.load(), 256);
    EXPECT_EQ (table.positions.size(), 256u);
    EXPECT_EQ (table.changeCounter.load(), counter);
}

TEST (CQUOXWaveTable, EditsRenumberPositions)
{
    auto table = makeTable (3);
    // The new position goes behind index 0, so the harmonics now read 1, empty, 2, 3 and the sine
    // of harmonic 2 has moved from index 1 to index 2.
    table->insertEmptyPositionAfter (0);
    ASSERT_EQ (table->numPositions.load(), 4);
    EXPECT_TRUE (table->positions[1].isInitial);
    EXPECT_EQ (table->positions[2].naiveTable, sine (2));
    expectRenumbered (*table);

    // An insertion index equal to the count appends. The copy of index 2 lands at index 4, giving
    // 1, empty, 2, 3, 2.
    table->duplicatePosition (2, table->numPositions.load());
    ASSERT_EQ (table->numPositions.load(), 5);
    // A deep copy with its band-limited copies.
    EXPECT_EQ (table->positions[4].naiveTable, table->positions[2].naiveTable);
    EXPECT_EQ (table->positions[4].numWaveTableFreqs, table->positions[2].numWaveTableFreqs);
    EXPECT_EQ (table->positions[4].waveTableFreqs[0].samples, table->positions[2].waveTableFreqs[0].samples);
    // Different data pointers show that the two positions own separate memory, so editing one
    // cannot alter the other.
    EXPECT_NE (table->positions[4].naiveTable.data(), table->positions[2].naiveTable.data());
    EXPECT_EQ (table->positions[4].wtPos, 4);

    // Source and destination are the same table here, so the insertion shifts the vector being
    // copied from. It inserts and does not overwrite: the order becomes 1, 1, empty, 2, 3, 2.
    table->copyPositionToWaveTable (0, 1, *table);
    EXPECT_EQ (table->positions[1].naiveTable, sine (1));
    expectRenumbered (*table);

    // Index -1 means in front of the first position. Deleting index 0 afterwards undoes it, which
    // leaves the two sines of harmonic 1 at the front.
    table->insertEmptyPositionAfter (-1);
    EXPECT_TRUE (table->positions[0].isInitial);
    table->deletePosition (0);
    EXPECT_EQ (table->positions[0].naiveTable, sine (1));
    EXPECT_EQ (table->positions[1].naiveTable, sine (1));

    CQUOXWaveTable other (nullptr);
    other.addPosition();
    const int otherCounter = other.changeCounter.load();
    // After the edits above, index 4 holds the sine of harmonic 3. Inserting at 0 pushes the
    // destination's own empty position to index 1, and the destination's counter rises by exactly
    // one.
    table->copyPositionToWaveTable (4, 0, other);
    ASSERT_EQ (other.numPositions.load(), 2);
    EXPECT_EQ (other.positions[0].naiveTable, sine (3));
    EXPECT_EQ (other.changeCounter.load(), otherCounter + 1);
    expectRenumbered (other);

    table->deletePosition (0);
    EXPECT_EQ (table->positions[0].naiveTable, sine (1));
    expectRenumbered (*table);
}

TEST (CQUOXWaveTable, OutOfRangeIndicesDoNothing)
{
    auto table = makeTable (2);
    const int counter = table->changeCounter.load();
    // With two positions the accepted values are -1, 0 and 1, so 5, -3 and 2 all miss. The two
    // duplicate calls then try a bad source and a bad destination in turn.
    table->insertEmptyPositionAfter (5);
    table->insertEmptyPositionAfter (-3);
    table->insertEmptyPositionAfter (2);
    table->duplicatePosition (7, 0);
    table->duplicatePosition (0, 9);
    table->copyPositionToWaveTable (-1, 0, *table);
    table->setNaiveTable (4, sine (5), true, 0);
    table->regenerateBandLimitedTables (4, sine (5), true, 0);
    // The first call names a position that does not exist, the second a valid position but a
    // played copy, 99, that does not. Both have to return before touching the table.
    table->buildBandLimitedTable (-1, kN, 3, false, 0, 0.0f, 0.1f, 0.0f, 0.0f, 0, 0);
    table->buildBandLimitedTable (0, kN, 3, true, 99, 0.0f, 0.1f, 0.0f, 0.0f, 0, 0);
    EXPECT_EQ (table->numPositions.load(), 2);
    EXPECT_EQ (table->changeCounter.load(), counter);
}

TEST (CQUOXWaveTable, DeletePositionClampsTheSelection)
{
    // One row holds the starting table and selection, then the state expected after the deletion.
    // The last field says whether a position is really removed, which decides whether the change
    // counter may move.
    struct Case
    {
        int positions, remove, selected, begin, end;
        bool multi;
        int expectCount, expectSelected, expectBegin, expectEnd;
        bool expectMulti, removes;
    };
    // In the last row, index 3 of four is deleted while it is selected. Three positions remain, so
    // the selection and the range end drop from 3 to 2, and the range start at 1 is still valid
    // and stays.
    const Case cases[] = {
        // The only position: an empty table with the selection reset.
        { 1, 0, 0, 0, 0, true, 0, 0, 0, 0, false, true },
        // Outside the table: nothing removed, the selection clamped.
        { 3, 5, 7, -2, 9, true, 3, 2, 0, 2, true, false },
        { 4, 3, 3, 1, 3, true, 3, 2, 1, 2, true, true },
    };
    for (const auto& c : cases)
    {
        auto table = makeTable (c.positions);
        // The selection fields are written directly and without a range check, which is how the
        // second row can start from a selection of 7 and a range of -2 to 9 in a table of three.
        table->selectedWTPos = c.selected;
        table->multiSelectBegin = c.begin;
        table->multiSelectEnd = c.end;
        table->multiSelect = c.multi;
        const int counter = table->changeCounter.load();
        table->deletePosition (c.remove);
        EXPECT_EQ (table->numPositions.load(), c.expectCount);
        EXPECT_EQ (table->selectedWTPos.load(), c.expectSelected);
        EXPECT_EQ (table->multiSelectBegin.load(), c.expectBegin);
        EXPECT_EQ (table->multiSelectEnd.load(), c.expectEnd);
        EXPECT_EQ (table->multiSelect.load(), c.expectMulti);
        // Clamping the selection does not count as a change of the table; only a removal raises
        // the counter, and by one.
        EXPECT_EQ (table->changeCounter.load(), c.removes ? counter + 1 : counter);
    }
}

TEST (CQUOXWaveTable, CopyFromKeepsCyclesButNotCopies)
{
    auto source = makeTable (3);
    source->waveTableName = "Three Sines";
    source->selectedWTPos = 2;
    source->multiSelect = true;
    source->multiSelectEnd = 1;

    CQUOXWaveTable copy (nullptr);
    copy.copyFrom (*source);
    EXPECT_EQ (copy.waveTableName, "Three Sines");
    EXPECT_EQ (copy.changeCounter.load(), source->changeCounter.load());
    EXPECT_EQ (copy.selectedWTPos.load(), 2);
    EXPECT_TRUE (copy.multiSelect.load());
    EXPECT_EQ (copy.multiSelectEnd.load(), 1);
    // The change counter is copied but the serial is not, so two tables with equal counters can
    // still be told apart by their serials.
    EXPECT_NE (copy.wavetableSerial, source->wavetableSerial);
    EXPECT_FALSE (copy.lastWrittenTree.isValid());
    ASSERT_EQ (copy.numPositions.load(), 3);
    for (int i = 0; i < 3; ++i)
    {
        // The cycle, its spectrum and the harmonic count travel with the copy. What is derived
        // from them stays empty, and needsRegeneration records that the played copies have yet to
        // be made.
        const auto& p = copy.positions[(size_t) i];
        EXPECT_EQ (p.naiveTable, source->positions[(size_t) i].naiveTable);
        EXPECT_EQ (p.spectrum, source->positions[(size_t) i].spectrum);
        EXPECT_EQ (p.maxHarmonics, i + 1);
        EXPECT_TRUE (p.needsRegeneration.load());
        EXPECT_TRUE (p.waveTableFreqs.empty());
        EXPECT_EQ (p.numWaveTableFreqs, 0);
        EXPECT_TRUE (p.transformedCycle.empty());
        EXPECT_TRUE (p.displayCycle.empty());
    }
}

TEST (CQUOXWaveTable, SharedCopyCarriesCopiesOnRequest)
{
    auto source = makeTable (2);
    auto& p = source->positions[1];
    const std::vector<float> silence ((size_t) kN, 0.0f);
    // This entry goes to the position's cached list, as the count checked below shows, and not to
    // its played copies. It gives the shared copies something to carry or to drop.
    source->addBandLimitedTable (1, kN, silence, 0, false, 0.0f, 1.0f, 40.0f, 3, true, silence);
    // Set by hand so that the last case can show the flag being reset along with the cache.
    p.tablesTransformed = 1;
    ASSERT_EQ (p.numCachedWaveTableFreqs, 1);

    // The second argument decides whether the played copies come along. Without them the position
    // is marked for regeneration; with them it is not. The first argument, when true, drops the
    // cached copies but leaves the played ones.
    auto plain = source->createSharedCopy (false, false);
    EXPECT_TRUE (plain->positions[1].waveTableFreqs.empty());
    EXPECT_TRUE (plain->positions[1].needsRegeneration.load());

    auto full = source->createSharedCopy (false, true);
    EXPECT_EQ (full->settings, source->settings);
    EXPECT_EQ (full->positions[1].numWaveTableFreqs, p.numWaveTableFreqs);
    EXPECT_EQ (full->positions[1].waveTableFreqs[0].samples, p.waveTableFreqs[0].samples);
    EXPECT_EQ (full->positions[1].numCachedWaveTableFreqs, 1);
    EXPECT_FALSE (full->positions[1].needsRegeneration.load());

    auto dropped = source->createSharedCopy (true, true);
    EXPECT_EQ (dropped->positions[1].numWaveTableFreqs, p.numWaveTableFreqs);
    EXPECT_TRUE (dropped->positions[1].cachedWaveTableFreqs.empty());
    EXPECT_EQ (dropped->positions[1].numCachedWaveTableFreqs, 0);
    EXPECT_EQ (dropped->positions[1].tablesTransformed.load(), 0);
}

// A copy taken while another thread keeps rebuilding the source's played copies must come out whole:
// every copied entry either holds a complete 2048-sample cycle or is awaiting its build.
TEST (CQUOXWaveTable, SharedCopyOfATableBeingRebuiltIsConsistent)
{
    auto source = makeTable (1);
    // Passing false leaves the builds pending, so the first shared copies may meet entries that
    // have not been built yet.
    source->setNaiveTable (0, ramp (0.0f), false, CQUOXWaveTable::kFrequencyModeSharp);
    std::atomic<bool> stop { false };
    std::thread builder ([&]
    {
        int round = 0;
        while (! stop.load())
        {
            // The builder only tries the lock and goes round again when it is taken, so it touches
            // the entries solely while holding it and looks at the stop flag between attempts.
            const juce::ScopedTryLock tryLock (source->tableLock);
            if (! tryLock.isLocked())
                continue;
            auto& p = source->positions[0];
            // The increment comes before the later uses of round. The first pass rebuilds entry 0
            // with round already 1, hence amount 10 and last argument 8; the second uses amount 20
            // and last argument 0.
            const int i = round++ % p.numWaveTableFreqs;
            const auto& e = p.waveTableFreqs[(size_t) i];
            source->buildBandLimitedTable (0, kN, e.harmonics, true, i, e.minFrequency, e.maxFrequency,
                                           (float) (round % 7) * 10.0f, e.minFrequency * 1.5f, 0, round % 2 == 0 ? 0 : 8);
        }
    });
    for (int k = 0; k < 50; ++k)
    {
        // No lock is taken by the test here. Keeping the builder out while entries are copied is
        // up to createSharedCopy.
        auto copy = source->createSharedCopy (false, true);
        for (const auto& e : copy->positions[0].waveTableFreqs)
            ASSERT_TRUE (e.needsBuild.load() != 0 || e.samples.size() == (size_t) kN);
    }
    // Has to come before the join, since the builder loops until it sees the flag.
    stop = true;
    builder.join();
}

TEST (CQUOXWaveTable, ClearBandLimitedTablesKeepsPlayedCopies)
{
    auto table = makeTable (1);
    auto& p = table->positions[0];
    // Rebuilds played copy 0 from a transformed cycle, which sets tablesTransformed and gives the
    // clearing below a flag to reset.
    table->buildBandLimitedTable (0, kN, 1, true, 0, 0.0f, 0.6666667f, 50.0f, 0.1f, 0, 26);
    const std::vector<float> silence ((size_t) kN, 0.0f);
    table->addBandLimitedTable (0, kN, silence, 0, false, 0.0f, 1.0f, 40.0f, 3, true, silence);
    ASSERT_EQ (p.tablesTransformed.load(), 1);
    // A copy by value, taken before clearing. A reference would compare the played copies with
    // themselves.
    const auto played = p.waveTableFreqs;

    table->clearBandLimitedTables();
    EXPECT_TRUE (p.cachedWaveTableFreqs.empty());
    EXPECT_EQ (p.numCachedWaveTableFreqs, 0);
    EXPECT_TRUE (p.transformedCycle.empty());
    EXPECT_TRUE (p.displayCycle.empty());
    EXPECT_EQ (p.tablesTransformed.load(), 0);
    EXPECT_EQ (p.transformedCycleValid.load(), 0);
    ASSERT_EQ (p.waveTableFreqs.size(), played.size());
    EXPECT_EQ (p.waveTableFreqs[0].samples, played[0].samples);
}

TEST (CQUOXWaveTable, LoadWaveTableCyclesTakesAtMost256)
{
    auto cycles = std::make_unique<WaveTableFileCycles>();
    cycles->numCycles = 300;
    cycles->fileName = "many.wav";
    // Cycle c carries a single 1 at sample c, so a cycle that ended up in the wrong position would
    // be noticed.
    for (int c = 0; c < 300; ++c)
        cycles->getCycle (c)[c] = 1.0f;

    CQUOXWaveTable table (nullptr);
    // Loading replaces this position and does not append to it. Had it been kept, cycle 254 would
    // sit at index 255 and sample 255 there would be 0.
    table.addPosition();
    EXPECT_TRUE (table.loadWaveTableCycles (*cycles, false, CQUOXWaveTable::kFrequencyModeSharp));
    ASSERT_EQ (table.numPositions.load(), 256);
    EXPECT_EQ (table.waveTableName, "many.wav");
    EXPECT_EQ (table.positions[255].naiveTable[255], 1.0f);
    EXPECT_FALSE (table.positions[10].isInitial);
    // With false as the second argument the load sets the cycles but leaves the played copies
    // waiting for their build.
    EXPECT_EQ (table.positions[10].waveTableFreqs[0].needsBuild.load(), 1);
    expectRenumbered (table);

    // A negative count is taken as no cycles: the load still reports success and leaves an empty
    // table.
    cycles->numCycles = -5;
    EXPECT_TRUE (table.loadWaveTableCycles (*cycles, true, CQUOXWaveTable::kFrequencyModeSharp));
    EXPECT_EQ (table.numPositions.load(), 0);
}

TEST (CQUOXWaveTable, SqueezeAndStretchCycles)
{
    auto table = makeTable (2);
    const auto& positions = table->positions;

    // Either factor at zero, the second argument or the last, returns the cycle unchanged.
    EXPECT_EQ (CQUOXWaveTable::squeezeCycle (positions, 0, 1, 0.7f), positions[1].naiveTable);
    EXPECT_EQ (CQUOXWaveTable::squeezeCycle (positions, 40, 1, 0.0f), positions[1].naiveTable);

    // B = 1024: every second sample in the first half, silence in the second.
    const auto half = CQUOXWaveTable::squeezeCycle (positions, 257, 1, 0.5f);
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ (half[(size_t) i], positions[1].naiveTable[(size_t) (2 * i)]) << i;
    for (int i = 1024; i < kN; ++i)
        ASSERT_EQ (half[(size_t) i], 0.0f) << i;

    // A position outside the vector uses position 0; an absurd squeeze gives silence, not a crash.
    EXPECT_EQ (CQUOXWaveTable::squeezeCycle (positions, 0, 9, 1.0f), positions[0].naiveTable);
    EXPECT_EQ (CQUOXWaveTable::squeezeCycle (positions, 1000, 0, 1.0f), std::vector<float> ((size_t) kN, 0.0f));

    // The stretch amount is the product of the two factors, 100 * 0.5 = 50. A negative position
    // falls back to position 0, like one past the end.
    EXPECT_EQ (CQUOXWaveTable::stretchCycle (positions, 100, 1, 0.5f), CQUOXWaveTable::stretchSamples (positions[1].naiveTable, 50.0f));
    EXPECT_EQ (CQUOXWaveTable::stretchCycle (positions, 100, -4, 0.5f), CQUOXWaveTable::stretchSamples (positions[0].naiveTable, 50.0f));
}

TEST (CQUOXWaveTable, StretchSamples)
{
    // A constant cycle has no shape to stretch.
    EXPECT_EQ (CQUOXWaveTable::stretchSamples (std::vector<float> ((size_t) kN, 0.5f), 100.0f), std::vector<float> ((size_t) kN, 0.0f));

    // Amount 0 resamples by 2048/2047: the last sample reads the first input sample again.
    const auto input = ramp (0.0f);
    const auto same = CQUOXWaveTable::stretchSamples (input, 0.0f);
    // Sample j is read at j * 2048 / 2047. For j = 2047 that is 2048, which wraps to input sample
    // 0; for j = 1000 it is about 1000.489, so the value lies a little under halfway between input
    // samples 1000 and 1001.
    EXPECT_EQ (same[0], input[0]);
    EXPECT_EQ (same[2047], input[0]);
    EXPECT_NEAR (same[1000], input[1000] + (input[1001] - input[1000]) * (1000.0f * 2048.0f / 2047.0f - 1000.0f), 1e-5);

    // Amount 2040 stretches to 4096 samples: two periods over the cycle (read at 4096 j / 2047).
    // Linear interpolation of a 2048-point sine is good to about 1e-6.
    const auto twice = CQUOXWaveTable::stretchSamples (sine (1), 2040.0f);
    for (int j = 0; j < kN; j += 97)
        EXPECT_NEAR (twice[(size_t) j], std::sin (2.0 * M_PI * 2.0 * j / 2047.0), 1e-4) << j;

    // Extreme amounts in both directions and NaN must still return a cycle of full length, filled
    // with silence.
    for (float amount : { -2047.5f, -1e9f, 1e30f, std::nanf ("") })
        EXPECT_EQ (CQUOXWaveTable::stretchSamples (input, amount), std::vector<float> ((size_t) kN, 0.0f)) << amount;
}

TEST (CQUOXWaveTable, LFOWaveCycles)
{
    // The value 7 lies outside the range of the waves tested below, so if it survives, the
    // function wrote nothing for that wave number.
    std::vector<float> cycle ((size_t) kN, 7.0f);
    for (int wave : { 4, 6, 9, -1 })
    {
        CQUOXWaveTable::fillLFOWaveCycle (cycle.data(), wave);
        EXPECT_EQ (cycle, std::vector<float> ((size_t) kN, 7.0f)) << wave;
    }

    struct Point
    {
        int wave, index;
        float value;
    };
    // Wave 1 shows the pattern: sample n is n / 1023.5, less 2 from sample 1024 on. That gives
    // 1023 / 1023.5 = 0.9995 just before the jump, -0.9995 just after it, and 2047 / 1023.5 - 2 =
    // 0 at the end.
    const Point points[] = {
        { 0, 0, 0.0f }, { 0, 512, 1.0f }, { 0, 1536, -1.0f },
        { 1, 0, 0.0f }, { 1, 1023, 0.99951154f }, { 1, 1024, -0.99951154f }, { 1, 2047, 0.0f },
        { 2, 0, 0.0f }, { 2, 512, 1.0f }, { 2, 1024, 0.0f }, { 2, 1536, -1.0f },
        { 3, 1023, 1.0f }, { 3, 1024, -1.0f },
        { 5, 512, 0.5f }, { 5, 1024, 0.0f }, { 5, 1536, -1.0f },
    };
    for (const auto& p : points)
    {
        CQUOXWaveTable::fillLFOWaveCycle (cycle.data(), p.wave);
        EXPECT_NEAR (cycle[(size_t) p.index], p.value, 1e-6) << "wave " << p.wave << " index " << p.index;
    }
    // A null destination has to return without writing; reaching the end of the test is the check.
    CQUOXWaveTable::fillLFOWaveCycle (nullptr, 0);
}

TEST (CQUOXWaveTable, PositionFromSpectrum)
{
    auto table = makeTable (2);

    // All bins zero: a silent cycle, no division by zero.
    std::vector<std::complex<float>> silent ((size_t) kN);
    table->setPositionFromSpectrum (0, silent, true, false, CQUOXWaveTable::kFrequencyModeSharp);
    EXPECT_EQ (table->positions[0].maxHarmonics, 0);
    EXPECT_EQ (table->positions[0].naiveTable, std::vector<float> ((size_t) kN, 0.0f));
    EXPECT_FALSE (table->positions[0].isInitial);

    // The spectrum of a sine of harmonic 3 and amplitude 0.5 comes back as that sine normalised to 1.
    std::vector<std::complex<float>> spectrum;
    std::vector<float> quiet ((size_t) kN);
    for (int n = 0; n < kN; ++n)
        quiet[(size_t) n] = 0.5f * (float) std::sin (2.0 * M_PI * 3 * n / kN);
    table->computeSpectrum (quiet, spectrum);
    // The call below rewrites the spectrum it is given, so it works on a copy. The untouched
    // original is needed for the comparison and for the two later cases.
    auto edited = spectrum;
    table->setPositionFromSpectrum (1, edited, true, false, CQUOXWaveTable::kFrequencyModeSharp);
    // The caller's spectrum is made one-sided.
    EXPECT_EQ (edited[3], spectrum[3] * 2.0f);
    // Bin 2045 is the mirror image of bin 3 in the spectrum of a real cycle. Doubling bin 3 makes
    // up for clearing it.
    EXPECT_EQ (edited[kN - 3], std::complex<float>());
    const auto& p = table->positions[1];
    EXPECT_EQ (p.maxHarmonics, 3);
    const auto expected = sine (3);
    for (int n = 0; n < kN; ++n)
        ASSERT_NEAR (p.naiveTable[(size_t) n], expected[(size_t) n], 1e-5) << n;

    // With clip a louder cycle is limited to [-1, 1] instead of normalised.
    std::vector<std::complex<float>> loud = spectrum;
    // The amplitude goes from 0.5 to 2, so limiting cuts the peaks at exactly 1 and -1.
    // Normalising would have given a plain sine again.
    for (auto& bin : loud)
        bin *= 4.0f;
    table->setPositionFromSpectrum (1, loud, true, true, CQUOXWaveTable::kFrequencyModeSharp);
    EXPECT_EQ (*std::max_element (p.naiveTable.begin(), p.naiveTable.end()), 1.0f);
    EXPECT_EQ (*std::min_element (p.naiveTable.begin(), p.naiveTable.end()), -1.0f);

    // A position outside the table: the spectrum is still made one-sided, the table untouched.
    const int counter = table->changeCounter.load();
    auto outside = spectrum;
    table->setPositionFromSpectrum (5, outside, true, false, 0);
    EXPECT_EQ (outside[kN - 3], std::complex<float>());
    EXPECT_EQ (table->changeCounter.load(), counter);
}

TEST (CQUOXWaveTable, TransformedCycleForTheDisplay)
{
    auto table = makeTable (2);
    const auto& p = table->positions[1];
    // Compares addresses, not samples: with type 0 or a type outside the list, the position's own
    // cycle is returned and nothing is copied.
    EXPECT_EQ (&table->getTransformedCycle (1, 0, false, 50.0f), &p.naiveTable);
    EXPECT_EQ (&table->getTransformedCycle (1, 29, false, 50.0f), &p.naiveTable);
    // Beyond the table: position 0's cycle.
    EXPECT_EQ (&table->getTransformedCycle (7, 16, false, 50.0f), &table->positions[0].naiveTable);

    // Mirror at 100 negates the whole cycle. The result lives in the position's display cycle, so
    // the returned reference shows whatever a later call writes there.
    const auto& mirrored = table->getTransformedCycle (1, 16, false, 100.0f);
    EXPECT_EQ (&mirrored, &p.displayCycle);
    for (int n = 0; n < kN; ++n)
        ASSERT_EQ (mirrored[(size_t) n], -p.naiveTable[(size_t) n]) << n;

    // While the played copies come from a transformed cycle, the display cycle is reused unless forced.
    table->positions[1].tablesTransformed = 1;
    // Asks for type 26, yet still gets the mirrored cycle from the call above because
    // tablesTransformed is set. Passing true computes it anew.
    EXPECT_EQ (table->getTransformedCycle (1, 26, false, 100.0f)[5], -p.naiveTable[5]);
    EXPECT_NE (table->getTransformedCycle (1, 26, true, 100.0f)[5], -p.naiveTable[5]);

    // A copy's empty display cycle is never handed out as a cycle.
    auto copy = table->createSharedCopy (false, false);
    // Puts the copy in the state where a display cycle would be reused although it has none yet.
    copy->positions[1].tablesTransformed = 1;
    EXPECT_EQ (copy->getTransformedCycle (1, 16, false, 100.0f).size(), (size_t) kN);

    CQUOXWaveTable empty (nullptr);
    // There is no position 0 to fall back on here, but a caller can still index a full cycle.
    EXPECT_EQ (empty.getTransformedCycle (0, 16, false, 10.0f).size(), (size_t) kN);
}

TEST (CQUOXWaveTable, PrepareToPlaySizesTheRendererBuffers)
{
    CQUOXWaveTable table (nullptr);
    table.prepareToPlay (512);
    for (int i = 0; i < 20; ++i)
    {
        const auto* b = table.scratchBuffers[i];
        // The first eight buffers have one channel and the rest two. Buffer 6, the voice scratch,
        // stays at one sample whatever the block size.
        EXPECT_EQ (b->getNumChannels(), i < 8 ? 1 : 2) << i;
        EXPECT_EQ (b->getNumSamples(), i == 6 ? 1 : 512) << i;
    }
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (table.workArrayData[i], table.scratchBuffers[i]->getReadPointer (0));
    table.prepareToPlay (-4);
    EXPECT_EQ (table.scratchBuffers[0]->getNumSamples(), 1);
}

// The renderer's capacity is what its work buffers (all but the voice scratch) hold after every
// preparation, growing or shrinking, and before any: a longer render runs in pieces of it, so a
// capacity above a buffer's size would write past it.
TEST (CQUOXWaveTable, RenderCapacityFollowsTheWorkBuffersThroughEveryPreparation)
{
    CQUOXWaveTable table (nullptr);
    // Buffer 6 is left out because it holds one sample at all sizes and would pull the minimum
    // down to 1.
    auto fewestSamples = [&table] {
        int fewest = std::numeric_limits<int>::max();
        for (int i = 0; i < 20; ++i)
            if (i != 6)
                fewest = std::min (fewest, table.scratchBuffers[i]->getNumSamples());
        return fewest;
    };
    EXPECT_EQ (table.getRenderCapacity(), fewestSamples()) << "before any preparation";
    // The order matters: sizes grow and shrink in turn, so a capacity left over from a larger
    // block would show up. The values 100000 and -4 go past both limits and give 32768 and 1.
    for (int block : { 512, 64, 4096, 1, 100000, -4, 17 })
    {
        table.prepareToPlay (block);
        EXPECT_EQ (table.getRenderCapacity(), fewestSamples()) << "prepared for " << block;
        EXPECT_EQ (table.getRenderCapacity(), std::clamp (block, 1, 32768)) << "prepared for " << block;
    }
}

// A move is a copy and a delete; in a full table the copy is refused and nothing is deleted.
TEST (CQUOXWaveTable, MovesKeepEveryPositionAndAreRefusedInAFullTable)
{
    struct Case
    {
        int from, insertAt;
        std::vector<int> harmonics; // the order afterwards, by the sine each position holds
    };
    // The insertion index counts places before the source is removed. Moving 0 to 3 gives 1, 2, 3,
    // 1, 4 and then 2, 3, 1, 4. When the copy lands in front of the source, the source has shifted
    // up by one: moving 3 to 0 gives 4, 1, 2, 3, 4, and index 4 is the one to delete.
    const Case cases[] = { { 0, 3, { 2, 3, 1, 4 } }, { 3, 0, { 4, 1, 2, 3 } }, { 1, 4, { 1, 3, 4, 2 } }, { 2, 2, { 1, 2, 3, 4 } } };
    for (const auto& c : cases)
    {
        auto table = makeTable (4);
        EXPECT_TRUE (table->movePosition (c.from, c.insertAt)) << c.from << " to " << c.insertAt;
        ASSERT_EQ (table->positions.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ (table->positions[i].naiveTable, sine (c.harmonics[i])) << c.from << " to " << c.insertAt << ", position " << i;
        expectRenumbered (*table);
    }

    CQUOXWaveTable full (nullptr);
    for (int i = 0; i < CQUOXWaveTable::kMaxPositions; ++i)
        full.addPosition();
    // Marks position 0 so that its loss would be seen. Without this all 256 positions would be
    // alike.
    full.setNaiveTable (0, sine (1), false, 0);
    const int counter = full.changeCounter.load();
    EXPECT_FALSE (full.movePosition (0, 5));
    EXPECT_FALSE (full.movePosition (7, 300));
    EXPECT_EQ (full.positions.size(), (size_t) CQUOXWaveTable::kMaxPositions);
    EXPECT_EQ (full.positions[0].naiveTable, sine (1)) << "the position is still there";
    EXPECT_EQ (full.changeCounter.load(), counter);
}
