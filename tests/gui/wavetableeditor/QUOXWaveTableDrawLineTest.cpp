/*
 * Draws strokes into a wavetable and compares the result with a plain second calculation of the
 * same lines. Most tests call the draw operation directly on the test thread, where it starts from
 * the edit snapshot and hands a new table to the bank. The last test goes through the worker
 * instead, pumps messages until a drawn table arrives and then processes an audio block to see it
 * played. The remaining cases cover repeated and reversed strokes, a single point, and a patch
 * load that makes the run discard its result.
 */
#include "WaveTableEditTestSupport.h"

#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "processor/QUOXAudioProcessor.h"

#include "../../processor/QUOXMessagePump.h"
#include "../../processor/QUOXScopedDataFolder.h"

#include <gtest/gtest.h>

using namespace wtedit;
using RunResult = QUOXWaveTableEditorComponent::RunResult;
using Stroke = std::vector<QUOXWaveTableEditorComponent::DrawPoint>;

namespace
{
// Bank 0 plays two silent positions, both selected, and the snapshot is taken from it.
struct DrawFixture
{
    // The order of the members matters. The data folder is in place before the processor is built
    // and outlives it, and the editor, which holds a plain pointer to the processor, is destroyed
    // first.
    QUOXScopedDataFolder folder;
    QUOXAudioProcessor processor;
    std::unique_ptr<QUOXWaveTableEditorComponent> editor = std::make_unique<QUOXWaveTableEditorComponent> (nullptr, &processor);
    CQUOXOscillatorBank& bank = processor.getOscillatorBank (0);

    DrawFixture()
    {
        bank.setWaveTable (makeTable ({ constant (0.0f), constant (0.0f) }));
        // The snapshot has to follow setWaveTable, since each stroke is drawn onto the snapshot
        // and not onto the bank's latest table.
        editor->takeEditSnapshot();
    }

    // A table handed in but not yet taken over is the newest one. Without such a table, the
    // current one is.
    std::shared_ptr<CQUOXWaveTable> newest() const
    {
        auto changed = bank.getChangedWaveTable();
        return changed != nullptr ? changed : bank.getCurrentWaveTable();
    }

    RunResult draw (const Stroke& stroke) { return QUOXWaveTableEditorComponent::drawLineOperation (*editor->getEditState(), stroke); }
};

// The cycle the stroke should give, computed plainly: lines between the points, clipped, then a
// six-sample mean over the touched samples with wrap-around.
Cycle expectedCycle (const Stroke& stroke)
{
    Cycle d (kN, 0.0f);
    // These bounds start out crossed, so a stroke without a segment leaves the smoothing loop
    // below with nothing to do.
    int touchedLo = kN, touchedHi = -1;
    for (size_t k = 1; k < stroke.size(); ++k)
    {
        auto a = stroke[k - 1], b = stroke[k];
        // Each segment runs from left to right whichever way it was drawn, which makes a stroke
        // and its reverse give the same samples.
        if ((int) a.sampleIndex > (int) b.sampleIndex)
            std::swap (a, b);
        const int lo = (int) a.sampleIndex, hi = (int) b.sampleIndex;
        for (int s = lo; s <= hi; ++s)
        {
            // Two points on the same sample would divide by zero, so t is 0 there and the first
            // point's value is used.
            const double t = hi > lo ? double (s - lo) / (hi - lo) : 0.0;
            // Clipping follows the interpolation, so the slope is kept. From -3 at 500 to 3 at
            // 900, sample 600 is -1.5 and becomes -1, while sample 700 is 0. A later segment
            // overwrites an earlier one where they overlap.
            d[(size_t) s] = (float) juce::jlimit (-1.0, 1.0, a.value + (b.value - a.value) * t);
        }
        touchedLo = std::min (touchedLo, lo);
        touchedHi = std::max (touchedHi, hi);
    }
    // The means are read from this unsmoothed copy. Reading from d would feed samples already
    // smoothed into the next mean.
    Cycle e = d;
    for (int s = touchedLo; s <= touchedHi; ++s)
    {
        double sum = 0;
        // The window covers s - 3 to s + 2. Adding kN keeps the index from going negative: sample
        // 0 also reads 2045 to 2047. In the wrapping case those three are 0 and samples 0 to 2 are
        // 1, so sample 0 becomes 0.5.
        for (int k = -3; k <= 2; ++k)
            sum += e[(size_t) ((s + k + kN) % kN)];
        d[(size_t) s] = (float) (sum / 6.0);
    }
    return d;
}

void expectCycleNear (const Cycle& actual, const Cycle& expected)
{
    float worst = 0.0f;
    for (int s = 0; s < kN; ++s)
        worst = std::max (worst, std::abs (actual[(size_t) s] - expected[(size_t) s]));
    // Testing the largest difference gives one failure for a wrong cycle instead of up to 2048.
    EXPECT_LT (worst, 1.0e-5f);
}
} // namespace

TEST (QUOXWaveTableDrawLine, StrokesGiveTheirLinesClippedAndSmoothedInEverySelectedPosition)
{
    struct Case
    {
        const char* name;
        Stroke stroke;
    };
    const std::vector<Case> cases {
        { "rising line", { { 100.0f, -0.5f }, { 600.0f, 0.5f } } },
        { "three points", { { 100.0f, 0.0f }, { 300.0f, 0.8f }, { 200.0f, -0.3f } } },
        { "clipped", { { 500.0f, -3.0f }, { 900.0f, 3.0f } } },
        { "near sample 0 wraps", { { 0.0f, 1.0f }, { 40.0f, 1.0f } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DrawFixture f;
        EXPECT_EQ (f.draw (c.stroke), RunResult::handedOver);
        for (int p : { 0, 1 })
            expectCycleNear (cycleAt (*f.newest(), p), expectedCycle (c.stroke));
        EXPECT_EQ (f.bank.editCounter.load(), 0);
    }
}

TEST (QUOXWaveTableDrawLine, DirectionAndRepeatedRunsDoNotMatter)
{
    DrawFixture f;
    const Stroke forward { { 200.0f, -0.4f }, { 800.0f, 0.6f } };
    const Stroke backward { { 800.0f, 0.6f }, { 200.0f, -0.4f } };
    f.draw (forward);
    const auto once = cycleAt (*f.newest(), 0);
    // Smoothing a cycle that was already smoothed would change it again, so an exact match shows
    // that the second run did not build on the first.
    f.draw (forward);
    EXPECT_EQ (cycleAt (*f.newest(), 0), once) << "each run starts from the snapshot";
    f.draw (backward);
    EXPECT_EQ (cycleAt (*f.newest(), 0), once);

    DrawFixture g;
    g.draw ({ { 300.0f, 0.9f } });
    EXPECT_EQ (cycleAt (*g.newest(), 0), constant (0.0f)) << "one point draws nothing";
}

TEST (QUOXWaveTableDrawLine, APatchLoadDuringTheRunKeepsTheLoadedTable)
{
    DrawFixture f;
    const auto before = f.newest();
    // The counter is raised once before the draw and once after it, so the run falls in the middle
    // of a load.
    f.processor.patchLoadCounter += 1; // a load is applying a patch
    EXPECT_EQ (f.draw ({ { 100.0f, 0.5f }, { 200.0f, 0.5f } }), RunResult::discarded);
    f.processor.patchLoadCounter += 1;
    // This compares pointers, so even a new table with equal contents would fail. The next line
    // shows that the table itself was not drawn into either.
    EXPECT_EQ (f.newest(), before);
    EXPECT_EQ (cycleAt (*f.newest(), 0), constant (0.0f));
}

TEST (QUOXWaveTableDrawLine, AStrokeOnTheWorkerIsWhatTheBankPlaysAfterOneBlock)
{
    DrawFixture f;
    int done = 0;
    f.editor->onDrawLineDone = [&] (RunResult) { ++done; };
    f.processor.prepareToPlay (48000.0, 256);

    // Every drag event starts a run with the stroke so far; the last one always gets drawn.
    Stroke stroke;
    for (int k = 0; k <= 20; ++k)
    {
        // The 21 points lie 50 samples apart from 100 to 1100 and jump between 0.7 and -0.7, so a
        // result that lacks the latest points differs clearly from the full stroke.
        stroke.push_back ({ 100.0f + 50.0f * (float) k, k % 2 == 0 ? 0.7f : -0.7f });
        f.editor->startDrawLine (stroke);
    }
    const auto before = f.bank.getCurrentWaveTable();
    // The test does not count on one callback per start. It waits for at least one finished run
    // and for a table other than the one that was playing.
    ASSERT_TRUE (QUOXMessagePump::runUntil ([&] { return done > 0 && f.newest() != before; }));

    // While no block has run, the processor's idle take-over may already have installed the table
    // on the message thread; either way the next block plays it.
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // The table is noted before the block runs, so the pointer comparison below shows that this
    // very table is being played.
    const auto handedIn = f.newest();
    f.processor.processBlock (buffer, midi);
    EXPECT_EQ (f.bank.getCurrentWaveTable(), handedIn) << "the audio thread plays the drawn table";
    expectCycleNear (cycleAt (*f.bank.getCurrentWaveTable(), 0), expectedCycle (stroke));
    f.processor.releaseResources();
}
