#include "OscillatorTestSignals.h"

#include "engine/wavetable/OneCopyAnswer.h"

#include <gtest/gtest.h>

using namespace oscillator_test;

namespace
{
// An increment inside copy t's band of the table's first position.
float incrementOnCopy (const CQUOXWaveTable& table, int t)
{
    const auto& e = table.positions[0].waveTableFreqs[(size_t) t];
    return 0.5f * (e.minFrequency + e.maxFrequency);
}
} // namespace

// Questions asked one after another, each answered as the table answers it then: a pitch that
// leaves the copy at the later increment or at the first, another table, and a table whose copy
// waits for a build, which a kept answer does not see until it is forgotten (as every render forgets).
TEST (OneCopyAnswer, AnswersAsTheTableForEachTableAndPitchAskedOf)
{
    CQUOXOscillator osc;
    auto settings = makeWavetableOscillator (osc, 64);
    auto table = makeTable (settings.get(), { sawCycle() });
    auto other = makeTable (settings.get(), { sawCycle() });
    const int count = table->positions[0].numWaveTableFreqs;
    ASSERT_GE (count, 3);
    const float low = incrementOnCopy (*table, 1), high = incrementOnCopy (*table, 2);
    ASSERT_FALSE (table->rendersOneCopy (0, 0, 0, low, high)) << "the two pitches play different copies";
    for (auto& e : other->positions[0].waveTableFreqs)
        if (e.isFree.load() == 0)
            e.needsBuild = 1;

    struct Step
    {
        const char* name;
        const CQUOXWaveTable* table;
        float first, later;
    };
    const Step steps[] = {
        { "one copy", table.get(), low, low },
        { "the later pitch on another copy", table.get(), low, high },
        { "the first pitch on another copy", table.get(), high, low },
        { "both on the other copy", table.get(), high, high },
        { "another table, its copies waiting", other.get(), high, high },
        { "back on the first table", table.get(), high, high },
    };
    OneCopyAnswer answer;
    for (const auto& s : steps)
        EXPECT_EQ (answer.ask (*s.table, s.first, s.later), s.table->rendersOneCopy (0, 0, 0, s.first, s.later)) << s.name;

    // The copy now waits for a build: the kept answer stands until forgotten.
    for (auto& e : table->positions[0].waveTableFreqs)
        if (e.isFree.load() == 0)
            e.needsBuild = 1;
    ASSERT_FALSE (table->rendersOneCopy (0, 0, 0, high, high));
    EXPECT_TRUE (answer.ask (*table, high, high)) << "kept";
    answer.forget();
    EXPECT_FALSE (answer.ask (*table, high, high)) << "asked again once forgotten";
}
