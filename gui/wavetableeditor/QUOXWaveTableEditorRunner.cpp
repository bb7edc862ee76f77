// The frame every editing operation shares: the edit lock, the tables of one run, the selected
// positions, the dispatch by code and the hand-over to the oscillator bank.
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"

#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/CQUOXWaveTable.h"
#include "gui/wavetableeditor/QUOXWaveTableOperations.h"
#include "processor/QUOXAudioProcessor.h"

#include <cmath>

namespace
{
// The private copy a run edits and hands in in place of the registered table. It keeps the
// registered table's serial: to a running single-cycle recording it is the same table, so the
// hand-in refreshes the cycle recorded when the table was taken instead of recording the edit a
// second time (once before the edit, once after).
std::shared_ptr<CQUOXWaveTable> privateCopyOf (const CQUOXWaveTable& registered)
{
    auto copy = registered.createSharedCopy (false, true);
    if (copy != nullptr)
        copy->wavetableSerial = registered.wavetableSerial;
    return copy;
}
} // namespace

namespace
{
// The selected positions of a table, kept inside it: first > last when it has none.
void selectedRange (const CQUOXWaveTable& table, int& first, int& last)
{
    const int count = table.numPositions.load();
    if (table.multiSelect.load())
    {
        first = table.multiSelectBegin.load();
        last = table.multiSelectEnd.load();
    }
    else
    {
        first = last = table.selectedWTPos.load();
    }
    first = juce::jlimit (0, juce::jmax (0, count - 1), first);
    last = juce::jmin (last, count - 1);
}

struct EditLockHolder
{
    const bool taken = QUOXWaveTableEditorComponent::tryTakeEditLock();
    ~EditLockHolder()
    {
        if (taken)
            QUOXWaveTableEditorComponent::releaseEditLock();
    }
};
} // namespace

QUOXWaveTableEditorComponent::RunResult QUOXWaveTableEditorComponent::runEditorOperation (
    int opCode, double value, int rangeStart, int rangeEnd, QUOXWaveTableEditorComponent* editor, float value2, float value3,
    std::shared_ptr<CQUOXWaveTable> source)
{
    if (editor == nullptr)
        return RunResult::dropped;
    return runEditorOperation (opCode, value, rangeStart, rangeEnd, *editor->editState, value2, value3, std::move (source));
}

QUOXWaveTableEditorComponent::RunResult QUOXWaveTableEditorComponent::runEditorOperation (
    int opCode, double value, int rangeStart, int rangeEnd, QUOXWaveTableEditState& state, float value2, float value3,
    std::shared_ptr<CQUOXWaveTable> source)
{
    const EditLockHolder lock;
    if (! lock.taken)
        return RunResult::dropped;

    const auto patchGuard = state.makePatchLoadGuard();
    CQUOXOscillatorBank* bank = nullptr;
    std::shared_ptr<CQUOXWaveTable> registered, working;

    if (source != nullptr)
    {
        state.storeEditSnapshot (*source);
        working = source;
    }
    else
    {
        bank = state.getEditedBank();
        if (bank == nullptr)
            return RunResult::dropped;
        // A load that is applying a patch right now would replace whatever this run hands in.
        if (! patchGuard.resultStillApplies())
            return RunResult::discarded;
        // The bank's editable table is registered with the bank as soon as it is taken, so the
        // run edits a private copy of it (played copies included, so untouched positions need no
        // rebuild) and hands that in: an edit that a patch load overtakes never reaches the bank.
        registered = bank->takeWaveTableForEditing (false, false);
        if (registered != nullptr)
            working = privateCopyOf (*registered);
    }

    if (working != nullptr)
    {
        // The operations read the newest state of the wavetable (the working table may hold edits
        // the audio thread has not taken over yet), frozen in a private copy for the whole run.
        const auto reference = source != nullptr ? state.getEditSnapshot() : registered->createSharedCopy (true, false);

        QUOXWaveTableOperations::Context context { *working, *reference, state, state.getCopyBuffer() };
        selectedRange (*working, context.first, context.last);
        context.rangeStart = rangeStart;
        context.rangeEnd = rangeEnd;
        context.value = value;
        context.value2 = value2;
        context.value3 = value3;
        context.frequencyMode = state.getFrequencyMode();
        context.gridMode = state.gridMode.load();
        context.snapToZeroCrossings = state.snapToZeroCrossings.load();
        context.stretchToZeroCrossings = state.stretchToZeroCrossings.load();
        context.randomSeed = state.nextRandomSeed();
        QUOXWaveTableOperations::run (opCode, context);
    }

    if (source != nullptr)
        return RunResult::editedSource;

    if (working != nullptr)
        working->clearBandLimitedTables();
    // Asked under the bank lock that a patch load also takes to install its tables.
    const bool handedIn = bank->handInEditedWaveTable (working, [&patchGuard] { return patchGuard.resultStillApplies(); });
    return handedIn ? RunResult::handedOver : RunResult::discarded;
}

namespace
{
constexpr int kCycleLength = 2048;

// Draws the stroke into the cycle; false when it holds no segment. lo and hi: the touched range.
bool drawStroke (std::vector<float>& cycle, const std::vector<QUOXWaveTableEditorComponent::DrawPoint>& stroke, int& touchedLo, int& touchedHi)
{
    bool drawn = false;
    touchedLo = kCycleLength;
    touchedHi = -1;
    const QUOXWaveTableEditorComponent::DrawPoint* previous = nullptr;
    for (const auto& point : stroke)
    {
        // A point at sample 0 is a real point of the stroke and starts a segment like any other.
        if (previous != nullptr)
        {
            auto index = [] (float s) { return juce::jlimit (0, kCycleLength - 1, (int) s); };
            int lo = index (previous->sampleIndex), hi = index (point.sampleIndex);
            float ylo = previous->value, yhi = point.value;
            if (lo > hi)
            {
                std::swap (lo, hi);
                std::swap (ylo, yhi);
            }
            for (int s = lo; s <= hi; ++s)
            {
                const float t = hi > lo ? (float) (s - lo) / (float) (hi - lo) : 0.0f;
                cycle[(size_t) s] = juce::jlimit (-1.0f, 1.0f, ylo + (yhi - ylo) * t);
            }
            touchedLo = std::min (touchedLo, lo);
            touchedHi = std::max (touchedHi, hi);
            drawn = true;
        }
        if (std::isfinite (point.sampleIndex) && std::isfinite (point.value))
            previous = &point;
    }
    return drawn;
}

// A six-sample mean over the touched range, wrapping at the cycle's ends.
void smoothRange (std::vector<float>& cycle, int lo, int hi)
{
    const auto drawn = cycle;
    for (int s = lo; s <= hi; ++s)
    {
        float sum = 0.0f;
        for (int k = -3; k <= 2; ++k)
            sum += drawn[(size_t) ((s + k + kCycleLength) % kCycleLength)];
        cycle[(size_t) s] = sum / 6.0f;
    }
}
} // namespace

QUOXWaveTableEditorComponent::RunResult QUOXWaveTableEditorComponent::drawLineOperation (QUOXWaveTableEditState& state,
                                                                                        const std::vector<DrawPoint>& stroke)
{
    const EditLockHolder lock;
    if (! lock.taken)
        return RunResult::dropped;
    const auto patchGuard = state.makePatchLoadGuard();
    auto* bank = state.getEditedBank();
    if (bank == nullptr)
        return RunResult::dropped;
    if (! patchGuard.resultStillApplies())
        return RunResult::discarded;

    auto registered = bank->takeWaveTableForEditing (false, false);
    std::shared_ptr<CQUOXWaveTable> working;
    if (registered != nullptr)
        working = privateCopyOf (*registered);
    // Every run starts from the snapshot, so the runs of one stroke never pile up.
    const auto snapshot = state.getEditSnapshot();
    if (working != nullptr)
    {
        int first = 0, last = -1;
        selectedRange (*working, first, last);
        const int frequencyMode = state.getFrequencyMode();
        for (int i = first; i <= last; ++i)
        {
            std::vector<float> cycle;
            if (snapshot != nullptr && snapshot->numPositions.load() > 0)
                cycle = snapshot->positions[(size_t) (i < snapshot->numPositions.load() ? i : 0)].naiveTable;
            else
                cycle = working->positions[(size_t) i].naiveTable;
            cycle.resize ((size_t) kCycleLength, 0.0f);
            int lo = 0, hi = -1;
            if (drawStroke (cycle, stroke, lo, hi))
                smoothRange (cycle, lo, hi);
            working->setNaiveTable (i, cycle, true, frequencyMode);
        }
        working->clearBandLimitedTables();
    }
    const bool handedIn = bank->handInEditedWaveTable (working, [&patchGuard] { return patchGuard.resultStillApplies(); });
    return handedIn ? RunResult::handedOver : RunResult::discarded;
}

void QUOXWaveTableEditorComponent::startDrawLine (std::vector<DrawPoint> stroke)
{
    if (processor == nullptr)
        return;
    {
        // The newest stroke waits for a running job, which draws it next: the last segment of a
        // drag is never lost to the edit lock.
        const std::lock_guard<std::mutex> guard (strokeQueue->lock);
        strokeQueue->waiting = std::move (stroke);
        if (strokeQueue->jobActive)
            return;
        strokeQueue->jobActive = true;
    }
    using Service = QUOXWorkerService;
    processor->workerService.run<RunResult, QUOXWaveTableEditorComponent> (
        this,
        [state = editState, queue = strokeQueue] (Service::Job& job) {
            auto last = RunResult::dropped;
            for (;;)
            {
                std::vector<DrawPoint> next;
                {
                    const std::lock_guard<std::mutex> guard (queue->lock);
                    if (! queue->waiting || job.shouldExit())
                    {
                        queue->waiting.reset();
                        queue->jobActive = false;
                        break;
                    }
                    next = std::move (*queue->waiting);
                    queue->waiting.reset();
                }
                for (int attempt = 0; attempt < 1000; ++attempt)
                {
                    last = drawLineOperation (*state, next);
                    if (last != RunResult::dropped || job.shouldExit())
                        break;
                    juce::Thread::sleep (2);
                }
            }
            return last;
        },
        [queue = strokeQueue] (QUOXWaveTableEditorComponent& editorComponent, Service::JobResult<RunResult>& result) {
            if (result.outcome != Service::Outcome::succeeded)
            {
                const std::lock_guard<std::mutex> guard (queue->lock);
                queue->waiting.reset();
                queue->jobActive = false;
            }
            editorComponent.viewsDirty = true;
            if (editorComponent.onDrawLineDone)
                editorComponent.onDrawLineDone (result.value.value_or (RunResult::dropped));
        });
}
