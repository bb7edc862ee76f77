/*
 * Checks the operations that rewrite a range of samples in a wavetable cycle, chosen by operation
 * code and driven by one slider value. The source is an edit snapshot held in the edit state,
 * while the result goes into the table, so a test needs both objects. A table of cases covers each
 * operation with an input cycle and a check of its output. Further tests cover which positions are
 * rewritten, a range too short to edit, and the alignment to zero crossings that can precede an
 * operation.
 */
#include "WaveTableEditTestSupport.h"

#include "gui/wavetableeditor/QUOXWaveTableOperations.h"

#include <gtest/gtest.h>

using namespace wtedit;

namespace
{
// Both start and end belong to the range, so 100 to 299 covers 200 samples. The check gets the
// untouched input as well, since many results are defined relative to it.
struct RangeCase
{
    const char* name;
    int opCode;
    double value;
    int start, end;
    Cycle input;
    // Checks the new cycle against the input.
    std::function<void (const Cycle& in, const Cycle& out)> check;
};

// A failed ASSERT leaves this helper at once, so a broken operation reports its first wrong sample
// instead of up to two thousand of them. The calling check still goes on.
void expectOutsideUnchanged (const Cycle& in, const Cycle& out, int start, int end)
{
    for (int i = 0; i < kN; ++i)
        if (i < start || i > end)
        {
            ASSERT_EQ (out[(size_t) i], in[(size_t) i]) << "sample " << i;
        }
}
} // namespace

TEST (QUOXWaveTableRangeOperations, EachSliderOperationChangesTheRangeAsMeasured)
{
    const std::vector<RangeCase> cases = {
        { "level -100 silences the range", 0, -100.0, 100, 299, sine (1),
          [] (const Cycle& in, const Cycle& out) {
              // The level value acts as a percentage added to unity gain: -100 gives a factor of
              // 0, 100 gives 2.
              EXPECT_EQ (peakOf (out, 100, 299), 0.0f);
              expectOutsideUnchanged (in, out, 100, 299);
          } },
        { "level 100 doubles and clips", 0, 100.0, 0, kN - 1, sine (1, 0.75f),
          [] (const Cycle& in, const Cycle& out) {
              // Sample 100 of the sine is about 0.23, so doubling it stays below full scale and
              // shows the plain gain. At the peaks 0.75 becomes 1.5 and is clipped to 1.
              EXPECT_FLOAT_EQ (out[100], 2.0f * in[100]);
              EXPECT_EQ (out[512], 1.0f);
              EXPECT_EQ (out[1536], -1.0f);
          } },
        { "phase rotates and repeats the first sample at the end", 1, 50.0, 0, 1023, saw(),
          [] (const Cycle& in, const Cycle& out) {
              // A value of 50 starts reading about halfway into the range, at sample 511. The last
              // sample then takes the value of the first, so the range closes on itself.
              EXPECT_EQ (out[0], in[511]);
              EXPECT_EQ (out[1023], out[0]);
          } },
        { "frequency 1 repeats the cycle twice", 2, 1.0, 0, kN - 1, sine (1),
          [] (const Cycle&, const Cycle& out) {
              EXPECT_NEAR (harmonic (out, 2), 1.0, 0.01);
              EXPECT_LT (harmonic (out, 1), 0.01);
          } },
        { "frequency -1 stretches the first half", 2, -1.0, 0, kN - 1, saw(),
          [] (const Cycle& in, const Cycle& out) {
              // Reading at half speed repeats each source sample twice, without interpolation:
              // outputs 2 and 3 both come from sample 1, and output 2047 comes from sample 1023.
              for (int j : { 0, 1, 2, 3, 1001, 2047 })
                  EXPECT_EQ (out[(size_t) j], in[(size_t) (j / 2)]) << j;
          } },
        { "frequency modulation at 0 leaves the range", 3, 0.0, 500, 900, saw(),
          [] (const Cycle& in, const Cycle& out) { EXPECT_EQ (out, in); } },
        { "frequency modulation reads the start of the cycle first", 3, 10.0, 500, 900, saw(),
          [] (const Cycle& in, const Cycle& out) {
              // The read position counts from the start of the cycle, not from the start of the
              // range, so sample 500 receives sample 0.
              EXPECT_EQ (out[500], in[0]);
              expectOutsideUnchanged (in, out, 500, 900);
          } },
        { "one bit maps every sample to -1 or 1", 4, 1.0, 0, kN - 1, sine (1),
          [] (const Cycle&, const Cycle& out) {
              for (float v : out)
                  ASSERT_TRUE (v == 1.0f || v == -1.0f);
              // The sine starts at 0, and with two levels left that value has to go to one side:
              // it becomes 1.
              EXPECT_EQ (out[0], 1.0f);
          } },
        { "bit depth 0 is guarded as one bit", 4, 0.0, 0, kN - 1, sine (1),
          [] (const Cycle&, const Cycle& out) {
              for (float v : out)
                  ASSERT_TRUE (std::isfinite (v) && std::abs (v) == 1.0f);
          } },
        { "32 bits are practically neutral", 4, 32.0, 0, kN - 1, sine (1),
          [] (const Cycle& in, const Cycle& out) {
              for (int i = 0; i < kN; ++i)
                  ASSERT_NEAR (out[(size_t) i], in[(size_t) i], 1.0e-6f);
          } },
        { "offset adds and clips", 5, 50.0, 0, 1023, constant (0.75f),
          [] (const Cycle& in, const Cycle& out) {
              // 0.75 + 0.5 = 1.25, which is clipped to 1. Sample 1024 lies just past the range and
              // keeps its value.
              EXPECT_EQ (out[0], 1.0f);
              EXPECT_EQ (out[1024], in[1024]);
          } },
        { "bend 0 changes nothing, bend 50 moves the midpoint", 6, 50.0, 0, kN - 1, saw(),
          [] (const Cycle& in, const Cycle& out) {
              EXPECT_EQ (out[0], in[0]);
              EXPECT_LT (out[1024], in[1024] - 0.05f);
          } },
        { "bloat warps both halves", 7, 60.0, 0, kN - 1, saw(),
          [] (const Cycle& in, const Cycle& out) { EXPECT_GT (std::abs (out[512] - in[512]), 0.01f); } },
        { "smooth damps high harmonics and keeps the peak", 8, 20.0, 0, kN - 1,
          make ([] (int i) { return (float) (std::sin (2 * M_PI * i / kN) + 0.3 * std::sin (2 * M_PI * 40 * i / kN)); }),
          [] (const Cycle& in, const Cycle& out) {
              EXPECT_LT (harmonic (out, 40), 0.5 * harmonic (in, 40));
              // Damping the ripple alone would lower the peak, so an equal peak shows that the
              // level is restored after smoothing.
              EXPECT_NEAR (peakOf (out), peakOf (in), 1.0e-5f);
          } },
        { "smooth 0 changes nothing", 8, 0.0, 0, kN - 1, sine (1),
          [] (const Cycle& in, const Cycle& out) { EXPECT_EQ (out, in); } },
        { "clean fades both ends to 0", 9, 100.0, 0, 1023, constant (1.0f),
          [] (const Cycle& in, const Cycle& out) {
              EXPECT_EQ (out[0], 0.0f);
              EXPECT_EQ (out[1023], 0.0f);
              // Sample 256 lies a quarter into the range, halfway up a fade that reaches to the
              // middle, hence 0.5.
              EXPECT_NEAR (out[256], 0.5f, 0.01f);
              EXPECT_EQ (out[1024], in[1024]);
          } },
        { "clean 0 changes nothing", 9, 0.0, 0, 1023, sine (1),
          [] (const Cycle& in, const Cycle& out) { EXPECT_EQ (out, in); } },
        { "connect 0 draws a straight line between the ends", 10, 0.0, 100, 200, saw(),
          [] (const Cycle& in, const Cycle& out) {
              // Sample 150 is exactly halfway between the ends, so a straight line gives it their
              // mean.
              EXPECT_NEAR (out[150], 0.5f * (in[100] + in[200]), 1.0e-6f);
              expectOutsideUnchanged (in, out, 100, 200);
          } },
        { "connect 100 flattens the range to its start", 10, 100.0, 100, 200, saw(),
          [] (const Cycle& in, const Cycle& out) {
              for (int i = 100; i <= 200; ++i)
                  ASSERT_EQ (out[(size_t) i], in[100]);
          } },
        { "connect curves in steps of one sample, not one step", 10, 50.0, 0, 100, saw(),
          [] (const Cycle&, const Cycle& out) {
              // Counts the changes between neighbouring samples. A single jump would count 1,
              // while a curve drawn sample by sample over 101 samples changes at more than half of
              // them.
              int distinct = 0;
              for (int i = 1; i <= 100; ++i)
                  distinct += out[(size_t) i] != out[(size_t) i - 1] ? 1 : 0;
              EXPECT_GT (distinct, 50);
          } },
        { "line draws from value2 to value3", 11, 0.0, 0, 4, constant (0.0f),
          [] (const Cycle&, const Cycle& out) {
              // Five samples have four steps between them: from -0.5 to 0.5 each step is 1 / 4 =
              // 0.25, and the last sample reaches value3 exactly.
              const float expected[] = { -0.5f, -0.25f, 0.0f, 0.25f, 0.5f };
              for (int i = 0; i < 5; ++i)
                  EXPECT_FLOAT_EQ (out[(size_t) i], expected[i]);
          } },
        { "line over one sample writes value2", 11, 30.0, 7, 7, constant (0.0f),
          [] (const Cycle&, const Cycle& out) { EXPECT_EQ (out[7], -0.5f); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new state for each case keeps the snapshot and the switches of one operation from
        // reaching the next.
        QUOXWaveTableEditState state (nullptr);
        auto table = makeTable ({ c.input });
        // The last two arguments are value2 and value3, the ends the line cases expect. The table
        // is changed in place, so the check compares it with the case's own input.
        const auto result = runOn (state, table, c.opCode, c.value, c.start, c.end, -0.5f, 0.5f);
        EXPECT_EQ (result, QUOXWaveTableEditorComponent::RunResult::editedSource);
        c.check (c.input, cycleAt (*table, 0));
    }
}

TEST (QUOXWaveTableRangeOperations, EverySelectedPositionIsRebuiltFromTheSnapshot)
{
    QUOXWaveTableEditState state (nullptr);
    auto table = fourPositionTable();
    // Level on positions 1 and 2 only, over an empty range: both are rewritten from the snapshot.
    table->multiSelectBegin = 1;
    table->multiSelectEnd = 2;
    // Start 10 lies behind end 5, so no sample is in the range. Rewriting positions 1 and 2 from
    // the snapshot must then give back exactly what they held, which this copy records.
    const auto before = table->createSharedCopy (true, false);
    runOn (state, table, 0, 50.0, 10, 5);
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ (cycleAt (*table, p), cycleAt (*before, p)) << p;

    // One selected position beyond the snapshot reads the snapshot's position 0.
    state.storeEditSnapshot (*makeTable ({ sine (2) }));
    table->multiSelect = false;
    table->selectedWTPos = 3;
    auto working = table;
    // The context is filled by hand so that the operation meets the one-position snapshot stored
    // above while it edits position 3.
    QUOXWaveTableOperations::Context context { *working, *working, state, nullptr };
    context.first = context.last = 3;
    context.rangeStart = 0;
    context.rangeEnd = kN - 1;
    // Level 0 is a gain of 1, so the output shows the source unchanged and reveals which snapshot
    // position was read.
    context.value = 0.0;
    QUOXWaveTableOperations::rangeOperation (0, context);
    EXPECT_EQ (cycleAt (*table, 3), sine (2));
}

TEST (QUOXWaveTableRangeOperations, ConnectOverOneSampleLeavesThePositionAlone)
{
    QUOXWaveTableEditState state (nullptr);
    auto table = makeTable ({ saw() });
    const auto changesBefore = table->changeCounter.load();
    runOn (state, table, 10, 40.0, 300, 300);
    // Equal samples alone could also come from rewriting the same values. The unchanged counter
    // shows that the table was not touched.
    EXPECT_EQ (table->changeCounter.load(), changesBefore);
    EXPECT_EQ (cycleAt (*table, 0), saw());
}

TEST (QUOXWaveTableRangeOperations, ZeroCrossingSwitchesRotateOrStretchTheRange)
{
    // A cosine starts at its peak: SNAP rotates the range to begin at its first zero crossing;
    // STRETCH also ends it at the last crossing.
    const Cycle cosine = sine (1, 1.0f, M_PI / 2);
    {
        QUOXWaveTableEditState state (nullptr);
        state.snapToZeroCrossings = true;
        auto table = makeTable ({ cosine });
        // The cosine crosses zero at samples 512 and 1536. The level of -10 is there because
        // alignment needs an operation that is not neutral; its gain of 0.9 also shows in the peak
        // below.
        runOn (state, table, 0, -10.0);
        const auto& out = cycleAt (*table, 0);
        EXPECT_LT (std::abs (out[0]), 0.01f);
        EXPECT_NEAR (peakOf (out), 0.9f, 1.0e-4f);
    }
    {
        QUOXWaveTableEditState state (nullptr);
        state.stretchToZeroCrossings = true;
        auto table = makeTable ({ cosine });
        runOn (state, table, 0, -10.0);
        const auto& out = cycleAt (*table, 0);
        // With stretching, the part between the two crossings fills the range, so both ends come
        // out near 0 instead of the start alone.
        EXPECT_LT (std::abs (out[0]), 0.01f);
        EXPECT_LT (std::abs (out[kN - 1]), 0.01f);
    }
    {
        // At the neutral value nothing is aligned.
        QUOXWaveTableEditState state (nullptr);
        state.snapToZeroCrossings = true;
        auto table = makeTable ({ cosine });
        // 32 bits is the neutral setting of the bit depth operation, so the cosine still starts at
        // its peak of 1 although the switch is on.
        runOn (state, table, 4, 32.0);
        EXPECT_NEAR (cycleAt (*table, 0)[0], 1.0f, 1.0e-6f);
    }
}
