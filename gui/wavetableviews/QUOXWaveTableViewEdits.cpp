/*
 * Applies the wavetable views' changes to an oscillator bank along two separate paths. Changes of
 * cycles go through editTable, which takes a table from the bank, runs the caller's function under
 * that table's lock and hands the table back. A selection is written straight into the tables the
 * bank holds, under the bank's lock. The edit lock comes first in both editTable and
 * runUnderEditLock, and the latter keeps it for a whole command, retrying on a timer while it is
 * taken.
 */
#include "gui/wavetableviews/QUOXWaveTableViewEdits.h"

#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/CQUOXWaveTable.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"
#include "processor/QUOXAudioProcessor.h"

namespace QUOXWaveTableViewEdits
{
juce::Colour themeColour (const QUOXAudioProcessor* processor, int id)
{
    // The current skin is picked by clamping an index into the list, which has no valid result for
    // an empty list, so that case ends here.
    if (processor == nullptr || processor->lookAndFeels.isEmpty())
        return juce::Colours::darkgrey;
    return processor->getCurrentLookAndFeel().findThemeColour (id);
}

juce::Rectangle<int> screenArea (const juce::Component& component)
{
    auto* top = component.getTopLevelComponent();
    if (top == nullptr || top == &component)
        return component.getLocalBounds();
    return top->getLocalArea (&component, component.getLocalBounds());
}

int lastPosition (const CQUOXWaveTable& table) noexcept
{
    // The smaller of the stored count and the records present decides: a count of 5 with 3 records
    // gives 2.
    return juce::jmin (table.numPositions.load(), (int) table.positions.size()) - 1;
}

bool editTable (CQUOXOscillatorBank& bank, const std::function<bool (CQUOXWaveTable&)>& change, bool editLockHeld)
{
    if (! editLockHeld && ! QUOXWaveTableEditorComponent::tryTakeEditLock())
        return false;
    auto table = bank.takeWaveTableForEditing (false, true);
    bool changed = false;
    if (table != nullptr)
    {
        const juce::ScopedLock tableLock (table->tableLock);
        changed = change (*table);
        // Counted while the table lock is still held, and only for a real change.
        if (changed)
            table->changeCounter.fetch_add (1);
    }
    // Handed in unchanged too: the count taken with the table is lowered either way.
    bank.handInEditedWaveTable (table);
    // Released only if taken here; a caller's own lock must last to the end of its command.
    if (! editLockHeld)
        QUOXWaveTableEditorComponent::releaseEditLock();
    return changed;
}

static void setSelectionOf (CQUOXWaveTable* table, int selectedPosition, bool multiSelect, int begin, int end)
{
    if (table == nullptr)
        return;
    const int last = lastPosition (*table);
    // A table without positions has last = -1, an upper limit below the lower one, so it is
    // answered with 0 before jlimit. With 4 positions, 7 becomes 3.
    const auto clampToTable = [last] (int p) { return last < 0 ? 0 : juce::jlimit (0, last, p); };
    if (begin >= 0)
        table->multiSelectBegin = clampToTable (begin);
    if (end >= 0)
        table->multiSelectEnd = clampToTable (end);
    table->multiSelect = multiSelect && last >= 0;
    if (selectedPosition >= 0)
        table->selectedWTPos = last < 0 ? -1 : clampToTable (selectedPosition);
}

void setSelection (CQUOXOscillatorBank& bank, int selectedPosition, bool multiSelect, int begin, int end)
{
    {
        const juce::ScopedLock lock (bank.bankLock);
        setSelectionOf (bank.getChangedWaveTable().get(), selectedPosition, multiSelect, begin, end);
        setSelectionOf (bank.getPendingWaveTable().get(), selectedPosition, multiSelect, begin, end);
        setSelectionOf (bank.getCurrentWaveTable().get(), selectedPosition, multiSelect, begin, end);
    }
    bank.freqViewChanged = true;
    bank.oscilloscopeChanged = true;
    bank.oscilloscopePositionChanged = true;
    bank.positionViewChanged = true;
}

void clampSelection (CQUOXOscillatorBank& bank)
{
    const juce::ScopedLock lock (bank.bankLock);
    // A negative argument would mean "keep the field", so stored negatives are raised to 0 first.
    // A table that had -1 selected and now has positions therefore selects position 0.
    for (auto* table : { bank.getChangedWaveTable().get(), bank.getPendingWaveTable().get(), bank.getCurrentWaveTable().get() })
        if (table != nullptr)
            setSelectionOf (table, juce::jmax (0, table->selectedWTPos.load()), table->multiSelect.load(),
                            juce::jmax (0, table->multiSelectBegin.load()), juce::jmax (0, table->multiSelectEnd.load()));
}

namespace
{
// About 10 s of retries; a worker operation ends long before.
constexpr int kEditLockRetries = 2000;
constexpr int kEditLockRetryMs = 5;

void runWhenFree (juce::Component::SafePointer<juce::Component> owner, std::shared_ptr<std::function<void()>> command, int triesLeft)
{
    // Checked before the lock is tried, so a deleted owner ends the retries with no lock left
    // held.
    if (owner == nullptr)
        return;
    if (QUOXWaveTableEditorComponent::tryTakeEditLock())
    {
        (*command)();
        QUOXWaveTableEditorComponent::releaseEditLock();
        return;
    }
    if (triesLeft > 0)
        juce::Timer::callAfterDelay (kEditLockRetryMs, [owner, command, triesLeft] { runWhenFree (owner, command, triesLeft - 1); });
}
} // namespace

bool runUnderEditLock (juce::Component& owner, std::function<void()> command)
{
    if (QUOXWaveTableEditorComponent::tryTakeEditLock())
    {
        command();
        QUOXWaveTableEditorComponent::releaseEditLock();
        return true;
    }
    // The command may run after this call returns, so whatever it captures by reference must
    // outlive the call.
    runWhenFree (juce::Component::SafePointer<juce::Component> (&owner), std::make_shared<std::function<void()>> (std::move (command)),
                 kEditLockRetries);
    return false;
}

bool swapPositions (CQUOXWaveTable& table, int a, int b)
{
    const int last = lastPosition (table);
    if (a < 0 || b < 0 || a > last || b > last)
        return false;
    // Reports success without moving anything; as an editTable function this still counts as a
    // change.
    if (a == b)
        return true;
    std::swap (table.positions[(size_t) a], table.positions[(size_t) b]);
    // Each record keeps the index it now stands at.
    table.positions[(size_t) a].wtPos = a;
    table.positions[(size_t) b].wtPos = b;
    return true;
}

bool writeSingleCycleFile (const juce::File& target, const float* cycle, int numSamples)
{
    if (cycle == nullptr || numSamples <= 0 || target == juce::File())
        return false;
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        std::unique_ptr<juce::FileOutputStream> stream (temporary.getFile().createOutputStream (32768));
        if (stream == nullptr || ! stream->openedOk())
            return false;
        juce::WavAudioFormat wav;
        // At 32 bits the WAV writer stores floats, so samples beyond ±1 are not clipped. If no
        // writer is made, the stream still belongs to its own pointer and is closed there.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, 1, 32, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release(); // the writer owns it now
        const float* channels[] = { cycle };
        if (! writer->writeFromFloatArrays (channels, 1, numSamples))
            return false;
        if (! writer->flush())
            return false;
    }
    // Reached only after the inner block has destroyed the writer and with it the stream, so the
    // temporary file is closed before it replaces the target.
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace QUOXWaveTableViewEdits
