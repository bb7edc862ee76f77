/*
 * Runs the wavetable operations by their number on small tables built in memory and compares the
 * resulting cycles with values worked out by hand. Most tests build an edit state, fill its copy
 * buffer if the operation needs one, call runOn and read the positions back. The time-to-frequency
 * test calls applyOperation itself, because there the reference differs from the working table.
 * Where an operation must write nothing, the table's changeCounter is compared before and after
 * the run.
 */
#include "WaveTableEditTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace wtedit;

namespace
{
Cycle scaled (const Cycle& c, float g)
{
    Cycle out = c;
    for (float& v : out)
        v *= g;
    return out;
}
} // namespace

TEST (QUOXWaveTableApplyOperations, NormalizeTableAndEachReachAPeakOfOne)
{
    QUOXWaveTableEditState state (nullptr);
    auto table = makeTable ({ sine (1, 0.5f), saw(), constant (0.0f), scaled (sine (2), 0.25f) });
    // The cycle is replaced both in the position and through setNaiveTable, so the two agree on a
    // saw with a peak of 0.2.
    table->positions[1].naiveTable = scaled (saw(), 0.2f);
    table->setNaiveTable (1, scaled (saw(), 0.2f), true, 0);

    auto whole = table->createSharedCopy (true, false);
    // Operation 12 applies one gain to the whole table. The loudest peak is 0.5, so the gain is 2
    // and the quiet saw goes from 0.2 to 0.4, keeping the balance between positions.
    runOn (state, whole, 12, 0.0);
    EXPECT_NEAR (peakOf (cycleAt (*whole, 0)), 1.0f, 1.0e-6f);
    EXPECT_NEAR (peakOf (cycleAt (*whole, 1)), 0.4f, 1.0e-6f);
    EXPECT_EQ (peakOf (cycleAt (*whole, 2)), 0.0f);

    auto each = table->createSharedCopy (true, false);
    // Operation 13 gives each position its own gain, here 2, 5 and 4. The silent position has no
    // peak to divide by and stays exactly zero.
    runOn (state, each, 13, 0.0);
    for (int p : { 0, 1, 3 })
        EXPECT_NEAR (peakOf (cycleAt (*each, p)), 1.0f, 1.0e-6f) << p;
    EXPECT_EQ (peakOf (cycleAt (*each, 2)), 0.0f);
}

TEST (QUOXWaveTableApplyOperations, NormalizeWritesNothingForSilentOrNonFinitePeaks)
{
    QUOXWaveTableEditState state (nullptr);
    auto silent = makeTable ({ constant (0.0f), constant (0.0f) });
    // The counter shows whether anything was written at all. Comparing samples would not, since
    // rewriting silence with silence looks the same.
    const int changes = silent->changeCounter.load();
    runOn (state, silent, 12, 0.0);
    EXPECT_EQ (silent->changeCounter.load(), changes);

    Cycle broken = sine (1, 0.5f);
    broken[7] = std::numeric_limits<float>::infinity();
    auto table = makeTable ({ broken, sine (1, 0.5f) });
    // The infinite sample is placed directly in the working position, so the operation meets it
    // when it looks for the peak. Sample 100, probed below, is a finite one.
    table->positions[0].naiveTable = broken;
    runOn (state, table, 12, 0.0);
    for (int p = 0; p < 2; ++p)
        EXPECT_FALSE (std::isnan (cycleAt (*table, p)[100])) << p;
    runOn (state, table, 13, 0.0);
    // This second run works on the table the first one left behind. Position 1 can reach 1 only if
    // the broken neighbour has neither silenced it nor spoiled its own peak.
    EXPECT_NEAR (peakOf (cycleAt (*table, 1)), 1.0f, 1.0e-6f);
}

TEST (QUOXWaveTableApplyOperations, CopyBufferIsSpreadOverTheSelection)
{
    struct Case
    {
        const char* name;
        int opCode;
        double value;
        std::vector<Cycle> copies;
        std::vector<Cycle> selected;
        // Expected cycle of each selected position.
        std::function<float (int p, int i)> expected;
    };
    const Cycle a = sine (1), b = saw(), r0 = sine (2, 0.5f), r1 = constant (0.5f);
    // The last case shows how copies are spread: position p of n lies p / n of the way from the
    // first copy to the second. With two positions the second lies at 1 / 2, so samples of 0.2 and
    // 0.6 give 0.4, and the last copy is not reached in full.
    const std::vector<Case> cases = {
        { "amplitude modulation with one copy multiplies", 14, 0.0, { a }, { r0, r1 },
          [&] (int p, int i) { return a[(size_t) i] * (p == 0 ? r0 : r1)[(size_t) i]; } },
        { "mix 0 keeps the cycles", 15, 0.0, { a }, { r0, r1 },
          [&] (int p, int i) { return (p == 0 ? r0 : r1)[(size_t) i]; } },
        { "mix 100 takes the copy", 15, 100.0, { a }, { r0, r1 }, [&] (int, int i) { return a[(size_t) i]; } },
        { "two copies over two positions: the second gets the halfway mix", 15, 100.0, { a, b }, { r0, r1 },
          [&] (int p, int i) { return p == 0 ? a[(size_t) i] : a[(size_t) i] + (b[(size_t) i] - a[(size_t) i]) * 0.5f; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new state for each case keeps the previous copy buffer out of the next run.
        QUOXWaveTableEditState state (nullptr);
        state.setCopyBuffer (makeTable (c.copies));
        auto table = makeTable (c.selected);
        runOn (state, table, c.opCode, c.value);
        for (int p = 0; p < (int) c.selected.size(); ++p)
            for (int i : { 0, 100, 700, 1500, 2047 })
                EXPECT_NEAR (cycleAt (*table, p)[(size_t) i], c.expected (p, i), 1.0e-6f) << p << " " << i;
    }
}

TEST (QUOXWaveTableApplyOperations, InterpolationRewritesTheInnerPositions)
{
    QUOXWaveTableEditState state (nullptr);
    const Cycle zero = constant (0.0f), one = constant (1.0f);
    // The inner saws must vanish completely. Between ends of 0 and 1, position p of these five
    // becomes p / 4, whatever it held before.
    auto table = makeTable ({ zero, saw(), saw(), saw(), one });
    runOn (state, table, 16, 0.0);
    EXPECT_FLOAT_EQ (cycleAt (*table, 1)[5], 0.25f);
    EXPECT_FLOAT_EQ (cycleAt (*table, 2)[5], 0.5f);
    EXPECT_FLOAT_EQ (cycleAt (*table, 3)[5], 0.75f);
    // The end positions are compared exactly, because they are the inputs of the interpolation and
    // must not be rewritten.
    EXPECT_EQ (cycleAt (*table, 0), zero);
    EXPECT_EQ (cycleAt (*table, 4), one);

    // Two selected positions: nothing to interpolate, nothing written.
    auto pair = makeTable ({ zero, one });
    const int changes = pair->changeCounter.load();
    runOn (state, pair, 16, 0.0);
    EXPECT_EQ (pair->changeCounter.load(), changes);
}

TEST (QUOXWaveTableApplyOperations, ConvolutionKeepsTheSharedHarmonicsAtAPeakOfOne)
{
    QUOXWaveTableEditState state (nullptr);
    state.setCopyBuffer (makeTable ({ sine (3) }));
    // Harmonics 3 and 5 start out equally strong at 0.5. Convolving cycles multiplies their
    // spectra, and the copy has nothing at harmonic 5, so that product is zero. What is left is
    // harmonic 3, raised to a peak of 1.
    auto table = makeTable ({ make ([] (int i) { return (float) (0.5 * std::sin (2 * M_PI * 3 * i / kN) + 0.5 * std::sin (2 * M_PI * 5 * i / kN)); }) });
    runOn (state, table, 46, 0.0);
    const auto& out = cycleAt (*table, 0);
    EXPECT_NEAR (peakOf (out), 1.0f, 1.0e-4f);
    EXPECT_GT (harmonic (out, 3), 0.9);
    EXPECT_LT (harmonic (out, 5), 1.0e-3);
}

TEST (QUOXWaveTableApplyOperations, TimeToFrequencyReadsTheCycleAsBarsOfTheGrid)
{
    QUOXWaveTableEditState state (nullptr);
    state.gridMode = 1; // "4x4": four bins
    // Four bins over 2048 samples take 512 each. The background of -1 is an empty bar and 1 a full
    // one, so a sample v stands for a level of (v + 1) / 2: 0.5 gives 0.75. One sample near the
    // start of each stretch is enough to set its bar.
    Cycle drawing = constant (-1.0f);
    drawing[1] = 1.0f;     // bin 1 full
    drawing[513] = -1.0f;  // bin 2 empty
    drawing[1025] = 0.5f;  // bin 3 three quarters
    drawing[1537] = 1.0f;  // bin 4 full
    auto table = makeTable ({ saw() });
    table->positions[0].naiveTable = drawing;
    table->setNaiveTable (0, saw(), true, 0);
    // The drawing is the reference's cycle; the working table's spectrum is the saw's.
    state.storeEditSnapshot (*makeTable ({ drawing }));
    // The context is filled by hand so that the bars come from the snapshot while the table being
    // changed holds the saw.
    QUOXWaveTableOperations::Context context { *table, *state.getEditSnapshot(), state, nullptr };
    context.first = context.last = 0;
    context.gridMode = 1;
    QUOXWaveTableOperations::applyOperation (47, context);

    const auto& out = cycleAt (*table, 0);
    EXPECT_NEAR (peakOf (out), 1.0f, 1.0e-4f);
    // A saw's harmonics get weaker as they rise, so equal levels at 1 and 4 show that the strength
    // comes from the bars and not from the old spectrum.
    EXPECT_NEAR (harmonic (out, 1), harmonic (out, 4), 1.0e-3);
    EXPECT_LT (harmonic (out, 3), harmonic (out, 1));
    EXPECT_GT (harmonic (out, 3), 0.01);
    EXPECT_LT (harmonic (out, 2), 1.0e-4);
    // The saw had harmonics above the fourth too. With a grid of four bins nothing may remain
    // there.
    for (int h = 5; h < 40; ++h)
        ASSERT_LT (harmonic (out, h), 1.0e-4) << h;
}

TEST (QUOXWaveTableApplyOperations, FrequencyToTimeDrawsTheBarsAndScalesOnlyTheRange)
{
    struct Case
    {
        int start, end;
    };
    // From the toolbar the range is 0..0: only sample 0 is scaled; a whole-cycle range scales all.
    const Case cases[] = { { 0, 0 }, { 0, kN - 1 } };
    for (const auto& c : cases)
    {
        QUOXWaveTableEditState state (nullptr);
        // A quiet cosine: bin 1 shows below the top of the display, sample 0 is not zero.
        auto table = makeTable ({ sine (1, 0.001f, M_PI / 2.0) });
        const float d = (float) QUOXSpectrumDisplayScale::binDisplayValue (table->positions[0].spectrum[1]);
        // The display value is used as a divisor below, so it must not be zero. Staying under 0.99
        // keeps the gain clearly different from 1, or a missing scaling step would go unnoticed.
        ASSERT_GT (d, 0.0f);
        ASSERT_LT (d, 0.99f);
        // Sample 0 is not drawn over, only scaled, so its old value has to be read before the run.
        const float first = cycleAt (*table, 0)[0];
        runOn (state, table, 48, 0.0, c.start, c.end);
        const auto& out = cycleAt (*table, 0);
        // The gain brings the tallest bar to 1, and the result is not clipped. With d at 0.25 the
        // gain is 4, a drawn sample of -0.5 becomes -2 and an empty bar goes from -1 to -4 inside
        // the range.
        const float g = 1.0f / d; // bin 1 is the tallest bar
        const auto expected = [&] (int i, float drawn) { return i >= c.start && i <= c.end ? g * drawn : drawn; };
        EXPECT_FLOAT_EQ (out[0], expected (0, first)) << c.end;
        // No grid: 1024 bins, two samples each; samples 1 to 2047 show 2 * D - 1.
        EXPECT_FLOAT_EQ (out[1], expected (1, 2.0f * d - 1.0f)) << c.end;
        // Bin k fills samples 2k - 1 and 2k, so samples 1 and 2 both show bin 1, and sample 3
        // already belongs to the empty bin 2.
        EXPECT_FLOAT_EQ (out[2], expected (2, 2.0f * d - 1.0f)) << c.end;
        EXPECT_FLOAT_EQ (out[3], expected (3, -1.0f)) << c.end;
        EXPECT_FLOAT_EQ (out[2047], expected (2047, -1.0f)) << c.end;
    }
}

TEST (QUOXWaveTableApplyOperations, FrequencyToTimeDrawsBin1024InTheLastSample)
{
    // With no grid sample 2047 shows bin 1024, the half-rate part of the cycle (its level in the
    // display scale, 2 * D - 1), which the stored spectrum does not keep.
    struct Case
    {
        const char* what;
        Cycle cycle;
        // The expected value of sample 2047. A last value of -0.63428 stands for a display value
        // of (1 - 0.63428) / 2, about 0.183.
        float last;
    } cases[] = {
        { "saw, bin 1024 at 1 / 2048", saw(), -0.97738f },
        { "half rate at 0.01", make ([] (int i) { return i % 2 == 0 ? 0.01f : -0.01f; }), -0.63428f },
        { "sine, no half-rate part", sine (3), -1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        QUOXWaveTableEditState state (nullptr);
        auto table = makeTable ({ c.cycle });
        // The range 0..0 keeps the gain away from sample 2047, so it can be compared as drawn.
        runOn (state, table, 48, 0.0, 0, 0);
        EXPECT_NEAR (cycleAt (*table, 0)[2047], c.last, 2.0e-4f);
    }
}
