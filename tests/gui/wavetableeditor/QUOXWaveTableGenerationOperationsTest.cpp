/*
 * Runs the editor's generating operations on small hand-made tables and checks the positions they
 * produce. Each run takes a source table, an operation code, a value and a sample range, and
 * rewrites that table in place. Sweeps are checked by position count, silence and peaks; spectral
 * operations by the level of single harmonics just inside and outside the band they keep. The edit
 * state is built without a processor, which works because the table is passed in rather than
 * fetched from a bank.
 */
#include "WaveTableEditTestSupport.h"

#include <gtest/gtest.h>

using namespace wtedit;

namespace
{
// After generating, the old selection may point past the new positions, so the selection is
// expected back at position 0 with multi-selection off and its range cleared.
void expectGenerationSelection (const CQUOXWaveTable& table)
{
    EXPECT_EQ (table.selectedWTPos.load(), 0);
    EXPECT_FALSE (table.multiSelect.load());
    EXPECT_EQ (table.multiSelectBegin.load(), 0);
    EXPECT_EQ (table.multiSelectEnd.load(), 0);
}

// Demands exact zeros, not merely low levels. A table without positions also counts as silent, so
// callers check the position count as well.
bool allSilent (const CQUOXWaveTable& table)
{
    for (int p = 0; p < table.numPositions.load(); ++p)
        if (peakOf (cycleAt (table, p)) != 0.0f)
            return false;
    return true;
}
} // namespace

TEST (QUOXWaveTableGenerationOperations, SweepsAtValueZero)
{
    struct Case
    {
        const char* name;
        int opCode;
        std::function<void (const CQUOXWaveTable&)> check;
    };
    const Cycle source = sine (1, 0.8f);
    const std::vector<Case> cases = {
        { "PWM stores 256 copies of the source", 17,
          [&] (const CQUOXWaveTable& t) {
              // A failed ASSERT inside a lambda leaves only that lambda; the selection check after
              // it and the remaining cases still run.
              ASSERT_EQ (t.numPositions.load(), 256);
              for (int p : { 0, 100, 255 })
                  for (int i = 0; i < kN; i += 97)
                      ASSERT_NEAR (cycleAt (t, p)[(size_t) i], source[(size_t) i], 1.0e-6f);
          } },
        { "HardSync stores 256 equal cycles", 19,
          [&] (const CQUOXWaveTable& t) {
              ASSERT_EQ (t.numPositions.load(), 256);
              EXPECT_EQ (cycleAt (t, 0), cycleAt (t, 255));
              EXPECT_NEAR (harmonic (cycleAt (t, 0), 1), 0.8, 0.01);
          } },
        { "FM gives 256 silent positions", 18, [] (const CQUOXWaveTable& t) { EXPECT_EQ (t.numPositions.load(), 256); EXPECT_TRUE (allSilent (t)); } },
        { "Bloat gives 256 silent positions", 20, [] (const CQUOXWaveTable& t) { EXPECT_EQ (t.numPositions.load(), 256); EXPECT_TRUE (allSilent (t)); } },
        { "Bend gives 256 silent positions", 21, [] (const CQUOXWaveTable& t) { EXPECT_EQ (t.numPositions.load(), 256); EXPECT_TRUE (allSilent (t)); } },
        { "male formants: five equal cycles at a peak of 1 without offset", 22,
          [&] (const CQUOXWaveTable& t) {
              ASSERT_EQ (t.numPositions.load(), 5);
              // The table starts out as "named", so the formants must clear the name. The FM sweep
              // further down keeps its name.
              EXPECT_TRUE (t.waveTableName.isEmpty());
              for (int p = 0; p < 5; ++p)
              {
                  EXPECT_NEAR (peakOf (cycleAt (t, p)), 1.0f, 1.0e-4f);
                  EXPECT_EQ (cycleAt (t, p), cycleAt (t, 0));
              }
              double mean = 0.0;
              for (float v : cycleAt (t, 0))
                  mean += v;
              // A mean near 0 shows that the cycle carries no constant offset.
              EXPECT_NEAR (mean / kN, 0.0, 1.0e-4);
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        QUOXWaveTableEditState state (nullptr);
        // Position 0 is first built 0.1 too high and then overwritten with the plain source. An
        // operation that still read the first version would miss the PWM check's 1e-6 tolerance by
        // a wide margin.
        auto table = makeTable ({ make ([&] (int i) { return source[(size_t) i] + 0.1f; }), saw() });
        table->setNaiveTable (0, source, true, 0);
        table->waveTableName = "named";
        // The range 0 to 0 is a single sample, yet the PWM check expects samples from the whole
        // cycle, so this sweep is not confined to the range.
        runOn (state, table, c.opCode, 0.0, 0, 0);
        c.check (*table);
        expectGenerationSelection (*table);
    }
}

TEST (QUOXWaveTableGenerationOperations, SweepsAtFullValue)
{
    QUOXWaveTableEditState state (nullptr);
    const Cycle source = sine (1);

    auto fm = makeTable ({ source });
    fm->waveTableName = "keep me";
    runOn (state, fm, 18, 100.0, 0, 0);
    ASSERT_EQ (fm->numPositions.load(), 256);
    EXPECT_EQ (fm->waveTableName, "keep me");
    // Position 0 is the zero end of the sweep: it is silent at full value too, just as all
    // positions are at value 0.
    EXPECT_EQ (peakOf (cycleAt (*fm, 0)), 0.0f);
    EXPECT_GT (peakOf (cycleAt (*fm, 255)), 0.5f);

    auto pwm = makeTable ({ source });
    runOn (state, pwm, 17, 100.0, 0, 0);
    ASSERT_EQ (pwm->numPositions.load(), 256);
    // The last step squeezes the cycle into its first 15 samples.
    const auto& last = cycleAt (*pwm, 255);
    // The two ranges together cover the whole cycle, so the energy must sit in samples 0 to 15 and
    // nowhere else.
    EXPECT_EQ (peakOf (last, 16, kN - 1), 0.0f);
    EXPECT_GT (peakOf (last, 0, 15), 0.5f);

    auto sync = makeTable ({ source });
    runOn (state, sync, 19, 100.0, 0, 0);
    // 17 source cycles read into the last position.
    EXPECT_NEAR (harmonic (cycleAt (*sync, 255), 17), 1.0, 0.05);

    for (int op : { 20, 21 })
    {
        auto warp = makeTable ({ saw() });
        runOn (state, warp, op, 100.0, 0, 0);
        ASSERT_EQ (warp->numPositions.load(), 256);
        EXPECT_NE (cycleAt (*warp, 0), cycleAt (*warp, 255)) << op;
    }
}

TEST (QUOXWaveTableGenerationOperations, ConstantSourceLeavesOneSilentPosition)
{
    QUOXWaveTableEditState state (nullptr);
    // A silent source for the squeeze, a constant one for the stretch (which silences it).
    for (auto [op, level] : { std::pair { 17, 0.0f }, std::pair { 19, 0.5f } })
    {
        auto table = makeTable ({ constant (level) });
        runOn (state, table, op, 50.0, 0, 0);
        ASSERT_EQ (table->numPositions.load(), 1) << op;
        EXPECT_EQ (peakOf (cycleAt (*table, 0)), 0.0f);
    }
}

TEST (QUOXWaveTableGenerationOperations, FormantsRaiseTheirHarmonics)
{
    QUOXWaveTableEditState state (nullptr);
    // A quiet saw keeps every harmonic below the top of the display, so raising shows.
    auto table = makeTable ({ make ([] (int i) { return 0.01f * (-1.0f + 2.0f * (float) i / kN); }) });
    table->positions[0].naiveTable = cycleAt (*table, 0);
    runOn (state, table, 23, 100.0, 0, 0);
    ASSERT_EQ (table->numPositions.load(), 5);
    // Female vowel 0 lifts harmonics 9 and 10 well above their saw neighbours 11 and 12.
    const auto& vowel = cycleAt (*table, 0);
    // A saw's harmonics fall as 1/n, so untouched, harmonic 9 would be only 11/9 = 1.22 times
    // harmonic 11, and 10 only 1.2 times 12. A factor of 2 is out of reach without the lift.
    EXPECT_GT (harmonic (vowel, 9), 2.0 * harmonic (vowel, 11));
    EXPECT_GT (harmonic (vowel, 10), 2.0 * harmonic (vowel, 12));
}

TEST (QUOXWaveTableSpectralOperations, EachOperationShapesItsPositions)
{
    struct Case
    {
        const char* name;
        int opCode;
        double value;
        int positions;
        std::function<void (const CQUOXWaveTable&)> check;
    };
    const std::vector<Case> cases = {
        { "harmonic morph at 0 drops the fundamental and harmonic 2^p", 24, 0.0, 10,
          [] (const CQUOXWaveTable& t) {
              // Position 3 loses harmonic 2^3 = 8 along with the fundamental; harmonic 3 is
              // neither, so it must survive.
              const auto& c = cycleAt (t, 3);
              EXPECT_LT (harmonic (c, 1), 1.0e-4);
              EXPECT_LT (harmonic (c, 8), 1.0e-4);
              EXPECT_GT (harmonic (c, 3), 0.05);
          } },
        { "highpass at 100 keeps harmonics from 63 in position 62", 26, 100.0, 63,
          [] (const CQUOXWaveTable& t) {
              const auto& c = cycleAt (t, 62);
              // 62 and 63 lie on either side of the cutoff, so a shift by one harmonic fails one
              // of the two checks.
              EXPECT_LT (harmonic (c, 1), 1.0e-4);
              EXPECT_LT (harmonic (c, 62), 1.0e-4);
              EXPECT_GT (harmonic (c, 63), 0.01);
          } },
        { "lowpass at 100 keeps harmonic 1 in position 62", 27, 100.0, 63,
          [] (const CQUOXWaveTable& t) {
              const auto& c = cycleAt (t, 62);
              // With only the fundamental left and the peak brought to 1, harmonic 1 itself reads
              // about 1.
              EXPECT_NEAR (harmonic (c, 1), 1.0, 0.01);
              EXPECT_LT (harmonic (c, 2), 1.0e-4);
              EXPECT_LT (harmonic (c, 64), 1.0e-4);
          } },
        { "bandpass at 100 keeps harmonics 21 to 43 in position 20", 29, 100.0, 21,
          [] (const CQUOXWaveTable& t) {
              const auto& c = cycleAt (t, 20);
              EXPECT_LT (harmonic (c, 20), 1.0e-4);
              EXPECT_GT (harmonic (c, 21), 0.01);
              EXPECT_GT (harmonic (c, 43), 0.01);
              EXPECT_LT (harmonic (c, 44), 1.0e-4);
          } },
        { "pulse filter at 100 clears every 2nd harmonic in position 63", 30, 100.0, 64,
          [] (const CQUOXWaveTable& t) {
              const auto& c = cycleAt (t, 63);
              EXPECT_LT (harmonic (c, 2), 1.0e-4);
              EXPECT_LT (harmonic (c, 10), 1.0e-4);
              EXPECT_GT (harmonic (c, 3), 0.05);
          } },
        { "comb at 0 clears harmonics 2, 14, 26 ... in position 63", 31, 0.0, 64,
          [] (const CQUOXWaveTable& t) {
              const auto& c = cycleAt (t, 63);
              // The cleared harmonics are 12 apart, and 746 = 2 + 62 * 12 checks that the spacing
              // still holds far up the spectrum.
              for (int h : { 2, 14, 26, 746 })
                  EXPECT_LT (harmonic (c, h), 1.0e-4) << h;
              EXPECT_GT (harmonic (c, 3), 0.05);
          } },
    };
    // A saw contains both even and odd harmonics, so each filter finds something to remove and
    // something to keep.
    const Cycle source = saw();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        QUOXWaveTableEditState state (nullptr);
        auto table = makeTable ({ source, sine (1) });
        table->waveTableName = "gone";
        runOn (state, table, c.opCode, c.value, 0, 0);
        ASSERT_EQ (table->numPositions.load(), c.positions);
        EXPECT_TRUE (table->waveTableName.isEmpty());
        // Position 0 keeps the source sample for sample; the generated positions, each with its
        // peak at 1, start at 1.
        EXPECT_EQ (cycleAt (*table, 0), source);
        for (int p = 1; p < c.positions; ++p)
            ASSERT_NEAR (peakOf (cycleAt (*table, p)), 1.0f, 1.0e-3f) << p;
        c.check (*table);
        expectGenerationSelection (*table);
    }
}

TEST (QUOXWaveTableSpectralOperations, HarmonicReduceReducesEachHarmonicFromItsLevelAfterTheRebuildsBeforeIt)
{
    // A saw from -1 to 1. Position 9 reduces harmonics 1, 2, 4 ... 256, one after the other, each
    // after a rebuild that doubled the spectrum: harmonic 2 after one, harmonic 16 after four. (Each
    // reduced once on the source spectrum instead, they would read 0.302 and 0.058.)
    struct Case
    {
        double value;
        int h;
        // The level is given relative to harmonic 3, which is no power of two and so is not
        // reduced; the division cancels any overall scaling. In an untouched saw the ratio is 3/h:
        // 0.6 for harmonic 5, 1.5 for 2 and 0.1875 for 16.
        double ofHarmonic3, tolerance;
    } cases[] = {
        { 50.0, 2, 0.262, 0.002 }, { 50.0, 16, 0.0328, 0.0005 }, { 50.0, 5, 0.6, 0.003 }, // 5 is not reduced
        { 100.0, 2, 0.0, 1.0e-4 }, { 100.0, 16, 0.0, 1.0e-4 }, { 100.0, 5, 0.6, 0.003 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.value) + " harmonic " + juce::String (c.h));
        QUOXWaveTableEditState state (nullptr);
        auto table = makeTable ({ saw() });
        runOn (state, table, 25, c.value, 0, 0);
        // Position 0 has nothing reduced and each later one reduces one harmonic more, so the nine
        // powers 1 to 256 need ten positions.
        ASSERT_EQ (table->numPositions.load(), 10);
        const auto& last = cycleAt (*table, 9);
        EXPECT_NEAR (harmonic (last, c.h) / harmonic (last, 3), c.ofHarmonic3, c.tolerance);
    }
}

TEST (QUOXWaveTableSpectralOperations, LowpassSoftSmoothsOnlyTheRange)
{
    QUOXWaveTableEditState state (nullptr);
    const Cycle square = make ([] (int i) { return i < kN / 2 ? 1.0f : -1.0f; });
    auto table = makeTable ({ square });
    runOn (state, table, 28, 100.0, 100, 199);
    ASSERT_EQ (table->numPositions.load(), 63);
    const auto& last = cycleAt (*table, 62);
    for (int i = 0; i < kN; ++i)
        if (i < 100 || i > 199)
        {
            // Exact equality, so neither the smoothing nor any rescaling may touch samples outside
            // 100 to 199, both ends included in the range.
            ASSERT_EQ (last[(size_t) i], square[(size_t) i]) << i;
        }

    auto whole = makeTable ({ square });
    runOn (state, whole, 28, 100.0, 0, kN - 1);
    // An ideal square has only odd harmonics, so 21 is present in the source and its drop below
    // half can be measured.
    EXPECT_LT (harmonic (cycleAt (*whole, 62), 21), 0.5 * harmonic (square, 21));
    EXPECT_NEAR (peakOf (cycleAt (*whole, 62)), 1.0f, 1.0e-5f);
}
