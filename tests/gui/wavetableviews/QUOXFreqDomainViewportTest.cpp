/*
 * Checks that spectrum edits, made by mouse or by direct calls, end up in the table a bank plays.
 * The first test runs applyEditMode on bare spectra; the others use a FreqFixture, where
 * waitForWorker has to come before playedAfterBlocks so that the result exists when the blocks
 * run. Two counters are shared state: spectrumEditCounter is static and admits one spectrum edit
 * at a time, and the bank's editCounter must be back at 0 afterwards. A test that sets the static
 * guard by hand must clear it again, or later tests would find it taken.
 */
#include "FreqDomainViewTestSupport.h"

#include "gui/wavetableviews/QUOXWaveTableViewEdits.h"

#include <gtest/gtest.h>

using namespace wtviews;
using Spectrum = QUOXFreqDomainViewport::Spectrum;

namespace
{
using FreqFixture = FreqViewFixture;

// Bin 0 and bins 1024 to 2047 stay zero, so a moved value of k can only come from bin k.
Spectrum unitBins()
{
    Spectrum s ((size_t) 2048);
    for (int k = 1; k <= 1023; ++k)
        s[(size_t) k] = std::complex<float> ((float) k, 0.0f); // bin k remembers where it came from
    return s;
}
} // namespace

TEST (QUOXFreqDomainViewport, EditModesSpreadAndMoveBins)
{
    // Every 2nd: 1 on bin 100 gives 100 -> 1, 102 -> 2/3, 104 -> 1/2, odd bins untouched.
    Spectrum s ((size_t) 2048);
    // Mode 1 works without a saved spectrum, so nullptr is enough; the shift and stretch modes
    // below read their source bins from one.
    QUOXFreqDomainViewport::applyEditMode (s, nullptr, 1, false, 100, 100, 1.0);
    EXPECT_NEAR (QUOXFreqDomainViewport::binDisplayValue (s[100]), 1.0, 1.0e-6);
    EXPECT_NEAR (QUOXFreqDomainViewport::binDisplayValue (s[102]), 2.0 / 3.0, 1.0e-3);
    EXPECT_NEAR (QUOXFreqDomainViewport::binDisplayValue (s[104]), 0.5, 1.0e-3);
    EXPECT_EQ (s[101], std::complex<float>());

    // Drag & Shift from 10 to 12: every bin two up, bins 1 and 2 empty.
    const auto saved = unitBins();
    Spectrum shifted ((size_t) 2048);
    QUOXFreqDomainViewport::applyEditMode (shifted, &saved, 4, false, 12, 10, 0.0);
    EXPECT_EQ (shifted[1], std::complex<float>());
    EXPECT_EQ (shifted[2], std::complex<float>());
    EXPECT_EQ (shifted[3].real(), 1.0f);
    // The shift is 12 - 10 = 2, so the top bin 1023 receives bin 1021, and the old bins 1022 and
    // 1023 fall off the end.
    EXPECT_EQ (shifted[1023].real(), 1021.0f);

    // Drag & Stretch by 4 bins: f = 1.5 (an integer 1 + 4 / 8 would be 1 and stretch nothing).
    struct StretchCase
    {
        int d, target;
        float source;
    };
    for (const auto& c : { StretchCase { 4, 3, 2.0f }, StretchCase { 4, 150, 100.0f }, StretchCase { -8, 50, 101.0f } /* f = 0.5: 100 and 101 both land on 50, the later wins */ })
    {
        // A fresh spectrum for each case, so that a value left by an earlier stretch cannot
        // satisfy the check. With d = 4, bin 2 lands on 2 x 1.5 = 3 and bin 100 on 150.
        Spectrum stretched ((size_t) 2048);
        QUOXFreqDomainViewport::applyEditMode (stretched, &saved, 5, false, 20 + c.d, 20, 0.0);
        EXPECT_EQ (stretched[(size_t) c.target].real(), c.source) << c.d << " " << c.target;
    }
}

TEST (QUOXFreqDomainViewport, APressAtTheTopSetsTheBinAndTheNextBlockPlaysIt)
{
    FreqFixture f;
    const int bin = 5;
    const juce::Point<float> at (f.xOfBin (bin), 1.0f);
    f.view.mouseDown (mouseEvent (f.view, at, at));
    ASSERT_TRUE (f.waitForWorker());
    const auto played = f.playedAfterBlocks();
    EXPECT_NEAR (QUOXFreqDomainViewport::binDisplayValue (played->positions[0].spectrum[(size_t) bin]), 1.0, 0.02);
    // The fifth harmonic is now in the cycle that plays.
    const auto& cycle = played->positions[0].naiveTable;
    // Correlates the cycle with one cosine and one sine of the harmonic. 2 x magnitude / kN is its
    // amplitude: a full-scale sine would sum to kN / 2 and give 1, so 0.05 asks for a clearly
    // present harmonic whatever its phase.
    double re = 0.0, im = 0.0;
    for (int n = 0; n < kN; ++n)
    {
        re += cycle[(size_t) n] * std::cos (2.0 * M_PI * bin * n / kN);
        im += cycle[(size_t) n] * std::sin (2.0 * M_PI * bin * n / kN);
    }
    EXPECT_GT (2.0 * std::sqrt (re * re + im * im) / kN, 0.05);
    EXPECT_EQ (f.bank.editCounter.load(), 0);
}

TEST (QUOXFreqDomainViewport, ABusyGuardDropsOneEditAndTheNextOneWorks)
{
    FreqFixture f;
    QUOXFreqDomainViewport::EditList list { { 0, unitBins() } };
    QUOXFreqDomainViewport::spectrumEditCounter = 1; // another edit under way
    // With the counter already at 1 the call has to refuse at once and must not lower a count it
    // did not raise.
    EXPECT_FALSE (QUOXFreqDomainViewport::recomputeFromSpectra (list, true, f.bank, 0));
    EXPECT_EQ (QUOXFreqDomainViewport::spectrumEditCounter.load(), 1); // left as its owner holds it
    QUOXFreqDomainViewport::spectrumEditCounter = 0;
    EXPECT_TRUE (QUOXFreqDomainViewport::recomputeFromSpectra (list, true, f.bank, 0));
    // The second call in a row succeeds only if the first one gave the guard back.
    EXPECT_TRUE (QUOXFreqDomainViewport::recomputeFromSpectra (list, true, f.bank, 0));
    EXPECT_EQ (QUOXFreqDomainViewport::spectrumEditCounter.load(), 0);
    EXPECT_EQ (f.bank.editCounter.load(), 0);
}

TEST (QUOXFreqDomainViewport, ADragEditsTheBankOfThePressAndKeepsEveryStep)
{
    FreqFixture f;
    auto& other = f.processor.getOscillatorBank (1);
    // Kept to compare pointers at the end: the bank of the new selection must still hold this very
    // table object.
    const auto otherBefore = other.getCurrentWaveTable();
    const juce::Point<float> from (f.xOfBin (3), 1.0f);
    f.view.mouseDown (mouseEvent (f.view, from, from));
    f.controller.editedBank = 1; // the edited bank changes while the drag goes on
    // The drags follow each other without waiting for the worker, so a step may arrive while an
    // earlier one is still being applied.
    for (int bin : { 4, 5, 6, 7 })
        f.view.mouseDrag (mouseEvent (f.view, { f.xOfBin (bin), 1.0f }, from));
    ASSERT_TRUE (f.waitForWorker());
    const auto played = f.playedAfterBlocks();
    // Every step is there (the sum is clipped to [-1, 1], which lowers each bin a little).
    for (int bin = 3; bin <= 7; ++bin)
        EXPECT_GT (QUOXFreqDomainViewport::binDisplayValue (played->positions[0].spectrum[(size_t) bin]), 0.5) << bin;
    EXPECT_EQ (other.getChangedWaveTable(), nullptr);
    EXPECT_EQ (other.getCurrentWaveTable(), otherBefore);
}

TEST (QUOXFreqDomainViewport, AnEmptyTableDrawsNothingAndEditsNothing)
{
    FreqFixture f;
    f.bank.setWaveTable (std::make_shared<CQUOXWaveTable> (&f.processor.engine.m_settingsObject));
    f.playBlocks (2);
    // Taken after the empty table has been through two blocks, so the forced update below is the
    // only thing that could raise it.
    const int renders = f.view.renderCount;
    f.view.updateContent (true);
    EXPECT_EQ (f.view.renderCount, renders);
    const juce::Point<float> at (f.xOfBin (3), 1.0f);
    // Mode 4 is the shift mode, which moves bins of a saved spectrum; a table without positions
    // has none to save.
    f.processor.wtEditorBinEditMode = 4;
    f.view.mouseDown (mouseEvent (f.view, at, at));
    f.view.mouseDrag (mouseEvent (f.view, { f.xOfBin (9), 1.0f }, at));
    EXPECT_TRUE (f.waitForWorker());
    EXPECT_EQ (f.newest()->numPositions.load(), 0);
    EXPECT_EQ (f.bank.editCounter.load(), 0);
}

TEST (QUOXFreqDomainViewport, PressesWhileAnEditIsAppliedKeepEveryEarlierEdit)
{
    FreqFixture f;
    // A whole click that does not wait for the worker, so several clicks can queue up.
    const auto press = [&f] (int bin) {
        const juce::Point<float> at (f.xOfBin (bin), 1.0f);
        f.view.mouseDown (mouseEvent (f.view, at, at));
        f.view.mouseUp (mouseEvent (f.view, at, at, juce::ModifierKeys()));
    };
    // Another view's edit holds the guard, so every press below waits behind the first.
    QUOXFreqDomainViewport::spectrumEditCounter = 1;
    press (3);
    press (7);
    // Selects position 1 between the presses. Bin 9 must go there, while bins 3 and 7, pressed
    // earlier but still waiting, must stay with position 0.
    QUOXWaveTableViewEdits::setSelection (f.bank, 1, false, 0, 0);
    press (9);
    EXPECT_TRUE (f.view.hasEditInFlight());
    // Has to be cleared before waitForWorker, because the queued edits cannot finish while the
    // guard is taken.
    QUOXFreqDomainViewport::spectrumEditCounter = 0;
    ASSERT_TRUE (f.waitForWorker());
    const auto played = f.playedAfterBlocks();
    const auto shown = [&played] (int position, int bin) {
        return QUOXFreqDomainViewport::binDisplayValue (played->positions[(size_t) position].spectrum[(size_t) bin]);
    };
    EXPECT_GT (shown (0, 3), 0.5);
    EXPECT_GT (shown (0, 7), 0.5);
    EXPECT_GT (shown (1, 9), 0.5);
    EXPECT_LT (shown (1, 3), 0.01); // each press edited only the position selected at it
}
