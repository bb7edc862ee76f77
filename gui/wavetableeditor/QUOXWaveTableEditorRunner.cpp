// The frame every editing operation shares: the edit lock, the tables of one run, the selected
// positions, the dispatch by code and the hand-over to the oscillator bank.
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"

#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/CQUOXWaveTable.h"
#include "gui/wavetableeditor/QUOXWaveTableOperations.h"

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
            working = registered->createSharedCopy (false, true);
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
