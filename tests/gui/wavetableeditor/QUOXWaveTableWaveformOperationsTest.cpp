/*
 * Runs the waveform operations with codes 32 to 45 through runOn and checks the cycles they leave
 * in the table. Operations work in place on the selected positions between an inclusive start and
 * end sample. The edit state carries the random sequence from one run to the next, so the tests of
 * random shapes depend on which state is used and how it was seeded.
 */
#include "WaveTableEditTestSupport.h"

#include <gtest/gtest.h>

using namespace wtedit;

TEST (QUOXWaveTableWaveformOperations, ShapesAtTheirMeasuredPoints)
{
    // One sample to check: its index in the whole cycle, not relative to the start of the range.
    struct Probe
    {
        int index;
        float value;
    };
    struct Case
    {
        const char* name;
        int opCode;
        int start, end;
        std::vector<Probe> probes;
    };
    // The shapes are stretched over the given range. The sawtooth rises from 0 and wraps in the
    // middle: sample 1023 holds 2 * 1023 / 2048 and sample 1024 holds -1. An odd length gives the
    // square its shorter half first: of three samples only the first is high.
    const std::vector<Case> cases = {
        { "sine", 32, 0, kN - 1, { { 0, 0.0f }, { 512, 1.0f }, { 1536, -1.0f } } },
        { "zeros", 33, 10, 20, { { 10, 0.0f }, { 20, 0.0f } } },
        { "sawtooth", 34, 0, kN - 1, { { 0, 0.0f }, { 1023, 2046.0f / 2048.0f }, { 1024, -1.0f } } },
        { "sinc peaks in the centre", 35, 0, kN - 1, { { 1024, 1.0f } } },
        { "half sine", 36, 0, kN - 1, { { 0, 0.0f }, { 1024, 1.0f } } },
        { "square", 37, 0, kN - 1, { { 0, 1.0f }, { 1023, 1.0f }, { 1024, -1.0f }, { 2047, -1.0f } } },
        { "square over three samples", 37, 0, 2, { { 0, 1.0f }, { 1, -1.0f }, { 2, -1.0f } } },
        { "triangle", 38, 0, kN - 1, { { 0, 0.0f }, { 512, 1.0f }, { 1536, -1.0f } } },
        { "ramp", 39, 0, kN - 1, { { 0, -1.0f }, { 1024, 0.0f } } },
        { "ramp connect between the ends", 44, 0, 4, { { 0, -0.5f }, { 1, -0.25f }, { 2, 0.0f }, { 3, 0.25f }, { 4, 0.5f } } },
        { "arc connect starts flat and ends at the end", 43, 0, 4, { { 0, -0.5f }, { 4, 0.5f } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        QUOXWaveTableEditState state (nullptr);
        // Samples 0 and 4 are the ends that the two connect cases join: from -0.5 to 0.5 in 4
        // steps, 0.25 each. The constant elsewhere makes a sample that was wrongly overwritten
        // stand out.
        Cycle input = constant (0.3f);
        input[0] = -0.5f;
        input[4] = 0.5f;
        auto table = makeTable ({ input });
        runOn (state, table, c.opCode, 0.0, c.start, c.end);
        for (const auto& probe : c.probes)
            EXPECT_NEAR (cycleAt (*table, 0)[(size_t) probe.index], probe.value, 1.0e-5f) << probe.index;
        // Nothing behind the end of the range may change, not even by rounding.
        for (int i = c.end + 1; i < kN; ++i)
            ASSERT_EQ (cycleAt (*table, 0)[(size_t) i], input[(size_t) i]) << i;
    }
}

TEST (QUOXWaveTableWaveformOperations, InvertReverseAndConnectLimits)
{
    QUOXWaveTableEditState state (nullptr);
    auto table = makeTable ({ saw() });
    runOn (state, table, 41, 0.0, 0, kN - 1);
    EXPECT_EQ (cycleAt (*table, 0)[100], -saw()[100]);

    table = makeTable ({ saw() });
    runOn (state, table, 42, 0.0, 100, 200);
    // The mirror is within the range, so its two ends swap and sample 99 just before it stays.
    EXPECT_EQ (cycleAt (*table, 0)[100], saw()[200]);
    EXPECT_EQ (cycleAt (*table, 0)[200], saw()[100]);
    EXPECT_EQ (cycleAt (*table, 0)[99], saw()[99]);

    // Ends beyond full scale: the arc is limited to -1 .. 1, the ramp is not.
    Cycle wide = constant (0.0f);
    wide[0] = -2.0f;
    wide[100] = 2.0f;
    table = makeTable ({ wide });
    // Sets the cycle directly, so the ends reach the operation at -2 and 2 whatever setNaiveTable
    // does with such values.
    table->positions[0].naiveTable = wide;
    runOn (state, table, 43, 0.0, 0, 100);
    EXPECT_EQ (peakOf (cycleAt (*table, 0), 0, 100), 1.0f);
    table = makeTable ({ wide });
    table->positions[0].naiveTable = wide;
    runOn (state, table, 44, 0.0, 0, 100);
    EXPECT_EQ (cycleAt (*table, 0)[100], 2.0f);
}

TEST (QUOXWaveTableWaveformOperations, OneSampleRangesStayFinite)
{
    // With start equal to end the span is 0, so a shape that divides by it would yield NaN or
    // infinity.
    for (int op = 32; op <= 45; ++op)
    {
        QUOXWaveTableEditState state (nullptr);
        auto table = makeTable ({ sine (1) });
        runOn (state, table, op, 0.0, 300, 300);
        for (float v : cycleAt (*table, 0))
            ASSERT_TRUE (std::isfinite (v)) << op;
    }
}

TEST (QUOXWaveTableWaveformOperations, RandomShapesDifferByRunAndPositionAndRepeatWithTheSeed)
{
    for (int op : { 40, 45 })
    {
        SCOPED_TRACE (op);
        QUOXWaveTableEditState state (nullptr);
        state.seedRandom (42);
        auto first = makeTable ({ saw(), saw() });
        runOn (state, first, op, 0.0);
        // The same state runs again without a new seed, so its sequence goes on and the second
        // table must differ from the first.
        auto second = makeTable ({ saw(), saw() });
        runOn (state, second, op, 0.0);
        EXPECT_NE (cycleAt (*first, 0), cycleAt (*first, 1));
        EXPECT_NE (cycleAt (*first, 0), cycleAt (*second, 0));
        for (float v : cycleAt (*first, 0))
            ASSERT_TRUE (v >= -1.0f && v < 1.0f);

        QUOXWaveTableEditState again (nullptr);
        again.seedRandom (42);
        auto repeat = makeTable ({ saw(), saw() });
        runOn (again, repeat, op, 0.0);
        // Position 1 is compared so that the repeat has to hold beyond the first cycle.
        EXPECT_EQ (cycleAt (*repeat, 1), cycleAt (*first, 1));
    }
}

TEST (QUOXWaveTableWaveformOperations, SampleAndHoldHoldsSteps)
{
    QUOXWaveTableEditState state (nullptr);
    auto table = makeTable ({ saw() });
    runOn (state, table, 45, 0.0);
    const auto& c = cycleAt (*table, 0);
    // Counts the borders between steps. Holds of about 256 samples on average give around 8 in a
    // cycle; the limits are wide because no seed is set here.
    int changes = 0;
    for (int i = 1; i < kN; ++i)
        changes += c[(size_t) i] != c[(size_t) i - 1] ? 1 : 0;
    // Holds of 0 to 511 samples: a few steps, far fewer than samples.
    EXPECT_GT (changes, 2);
    EXPECT_LT (changes, 200);
}
