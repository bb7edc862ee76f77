#include "engine/wavetable/CQUOXOscillatorBank.h"

#include "engine/wavetable/CQUOXWaveTable.h"
#include "engine/wavetable/QUOXUndoableWavetableAction.h"
#include "engine/modulation/CQUOXSettings.h"
#include "processor/QUOXAudioProcessor.h"

#include <algorithm>

CQUOXOscillatorBank::CQUOXOscillatorBank (CQUOXSettings* settingsToUse, QUOXAudioProcessor* processorToUse, int number)
    : processor (processorToUse), settings (settingsToUse), bankNumber (number)
{
    if (processor != nullptr)
        m_undoManager = &processor->undoManager;
    for (auto& flag : voiceInFade)
        flag.store (0);

    startTimer (kUndoTimerMs);

    auto table = std::make_shared<CQUOXWaveTable> (settings);
    table->addPosition();
    if (std::atomic_load (&currentWaveTable) == nullptr)
        setWaveTable (table);
    else
        setChangedWaveTable (table);
}

CQUOXOscillatorBank::~CQUOXOscillatorBank()
{
    stopTimer();
    std::atomic_exchange (&currentWaveTable, std::shared_ptr<CQUOXWaveTable>());
    std::atomic_store (&pendingWaveTable, std::shared_ptr<CQUOXWaveTable>());
    std::atomic_store (&changedWaveTable, std::shared_ptr<CQUOXWaveTable>());
    std::atomic_store (&undoSnapshot, std::shared_ptr<CQUOXWaveTable>());
    std::atomic_store (&undoWaveTable, std::shared_ptr<CQUOXWaveTable>());
    releaseRetiredTables();
}

void CQUOXOscillatorBank::raiseViewFlags() noexcept
{
    freqViewChanged.exchange (true);
    oscilloscopePositionChanged.exchange (true);
    oscilloscopeChanged.exchange (true);
    positionViewChanged.exchange (true);
}

bool CQUOXOscillatorBank::anyVoiceInFade() const noexcept
{
    for (const auto& flag : voiceInFade)
        if (flag.load (std::memory_order_relaxed) != 0)
            return true;
    return false;
}

void CQUOXOscillatorBank::prepareTableForAudio (CQUOXWaveTable& table)
{
    const int mode = settings != nullptr ? settings->m_iWavetableFrequencyMode.load() : 0;
    {
        const juce::ScopedLock tableLock (table.tableLock);
        for (int i = 0; i < (int) table.positions.size(); ++i)
        {
            auto& p = table.positions[(size_t) i];
            if (p.needsRegeneration.load())
            {
                const bool initial = p.isInitial;
                table.regenerateBandLimitedTables (i, p.naiveTable, true, mode);
                p.needsRegeneration = false;
                // Still a position nobody gave a cycle: the tree format writes no samples for it.
                p.isInitial = initial;
            }
            for (int k = 0; k < (int) p.waveTableFreqs.size(); ++k)
            {
                const auto& e = p.waveTableFreqs[(size_t) k];
                if (e.needsBuild.load() != 0 && e.isFree.load() == 0)
                    table.buildBandLimitedTable (i, CQUOXWaveTable::kCycleLength, e.harmonics, true, k, e.baseMinFrequency,
                                                 e.baseMaxFrequency, 0.0f, -1.0f, mode, 0);
            }
        }
    }
    // Outside the table lock: the sizing takes the table's prepare lock first, then the table lock.
    table.prepareToPlay (m_samplesPerBlock.load());
}

void CQUOXOscillatorBank::prepareToPlay (int samplesPerBlock)
{
    m_samplesPerBlock.store (std::clamp (samplesPerBlock, 1, 32768));
    for (auto* slot : { &currentWaveTable, &pendingWaveTable, &changedWaveTable })
        if (auto table = std::atomic_load (slot))
            table->prepareToPlay (m_samplesPerBlock.load());
}

void CQUOXOscillatorBank::setWaveTable (std::shared_ptr<CQUOXWaveTable> table)
{
    if (table != nullptr)
        prepareTableForAudio (*table);
    const juce::ScopedLock lock (bankLock);
    std::atomic_store (&currentWaveTable, std::move (table));
    std::atomic_store (&pendingWaveTable, std::shared_ptr<CQUOXWaveTable>());
    pendingTableWaiting.store (false, std::memory_order_release);
    std::atomic_store (&changedWaveTable, std::shared_ptr<CQUOXWaveTable>());
    changedTableWaiting.store (false, std::memory_order_release);
    fadeRunning.exchange (false);
    pendingSerial.store (-1);
    fadeDone.exchange (false);
    raiseViewFlags();
    std::atomic_store (&undoSnapshot, std::shared_ptr<CQUOXWaveTable>());
    std::atomic_store (&undoWaveTable, std::shared_ptr<CQUOXWaveTable>());
    undoPending.exchange (true);
    announceHandOver();
}

void CQUOXOscillatorBank::setChangedWaveTable (std::shared_ptr<CQUOXWaveTable> table)
{
    setChangedWaveTable (std::move (table), true);
}

bool CQUOXOscillatorBank::setChangedWaveTable (std::shared_ptr<CQUOXWaveTable> table, bool prepare,
                                               const std::function<bool()>& stillApplies)
{
    if (prepare && table != nullptr)
        prepareTableForAudio (*table);
    const juce::ScopedLock lock (bankLock);
    // Asked under the lock that a patch load takes to install its tables: a load either comes
    // after this hand-in (and replaces it) or is seen here.
    if (stillApplies && ! stillApplies())
        return false;
    if (table != nullptr && recording.load())
        appendRecordedCycle (*table);
    const bool waiting = table != nullptr;
    std::atomic_store (&changedWaveTable, std::move (table));
    changedTableWaiting.store (waiting, std::memory_order_release);
    raiseViewFlags();
    undoPending.exchange (true);
    announceHandOver();
    return true;
}

// Recording appends the recorded position to every table the editor hands over. It is done here, on
// the editor's thread, because the append copies a whole position (memory the audio thread must not
// allocate). Edits that gather in one changed copy refresh its appended cycle instead of appending
// again, so each table the audio thread takes carries exactly one new cycle.
void CQUOXOscillatorBank::appendRecordedCycle (CQUOXWaveTable& table)
{
    const juce::ScopedLock tableLock (table.tableLock);
    const int at = recordPosition.load();
    const int count = (int) table.positions.size();
    if (at < 0 || at >= count)
        return;

    if (table.wavetableSerial == m_recordedSerial && m_recordedIndex > at && m_recordedIndex < count)
    {
        auto& target = table.positions[(size_t) m_recordedIndex];
        target = table.positions[(size_t) at];
        target.wtPos = m_recordedIndex;
        table.changeCounter.fetch_add (1);
        table.reserveTransformCache();
        return;
    }
    if (count >= kMaxRecordedPositions)
        return;
    table.copyPositionToWaveTable (at, count, table);
    m_recordedSerial = table.wavetableSerial;
    m_recordedIndex = count;
    // The appended copy was made after the table was prepared: its transform cache gets its room here.
    table.reserveTransformCache();
}

void CQUOXOscillatorBank::getWaveTableForEditing (std::shared_ptr<CQUOXWaveTable>& out, bool forceNewCopy, bool copyTables)
{
    // One step against the audio thread's take-over, which moves the changed table to pending
    // under this lock when no edit is counted: the editor either gets the changed table before it
    // can be taken (its raised count then keeps it) or, once it is taken, a fresh copy. It never
    // gets a table the audio thread is about to play.
    const juce::ScopedLock lock (bankLock);
    auto changed = std::atomic_load (&changedWaveTable);
    if (forceNewCopy || changed == nullptr)
    {
        // A copy of the newest content: the edit still waiting, else the table fading in, else the
        // one that plays. A copy of an older one would replace the later edits and lose them.
        auto source = changed != nullptr ? changed : std::atomic_load (&pendingWaveTable);
        if (source == nullptr)
            source = std::atomic_load (&currentWaveTable);
        if (source == nullptr)
        {
            // Only in a bank being torn down; an editor still gets a table to work on.
            source = std::make_shared<CQUOXWaveTable> (settings);
            source->addPosition();
        }
        out = source->createSharedCopy (false, copyTables);
        // Prepared here although the editor hands it over again when done: the audio thread may
        // take it at its next block, and a copy made without its tables would be built there.
        setChangedWaveTable (out, true);
    }
    else
    {
        out = changed;
    }
}

std::shared_ptr<CQUOXWaveTable> CQUOXOscillatorBank::takeWaveTableForEditing (bool forceNewCopy, bool copyTables)
{
    const juce::ScopedLock lock (bankLock);
    ++editCounter;
    std::shared_ptr<CQUOXWaveTable> table;
    getWaveTableForEditing (table, forceNewCopy, copyTables);
    return table;
}

bool CQUOXOscillatorBank::handInEditedWaveTable (std::shared_ptr<CQUOXWaveTable> table, const std::function<bool()>& stillApplies)
{
    const bool handedIn = table != nullptr && setChangedWaveTable (std::move (table), true, stillApplies);
    --editCounter;
    return handedIn;
}

void CQUOXOscillatorBank::rebuildForFrequencyMode()
{
    // All of it under the bank lock (the audio thread only tries it and takes the result at a
    // later block), so that no other hand-in comes between the choice of the table and its return.
    const juce::ScopedLock lock (bankLock);
    ++editCounter;
    auto table = std::atomic_load (&changedWaveTable);
    const auto pending = std::atomic_load (&pendingWaveTable);
    const auto current = std::atomic_load (&currentWaveTable);
    // A changed table may be one the audio thread plays (an editor may hand in the current table
    // itself): that one is copied like the others, never rebuilt in place.
    if (table != nullptr && table != pending && table != current)
    {
        // No audio thread sees the changed table while the count is raised.
        const juce::ScopedLock tableLock (table->tableLock);
        table->clearBandLimitedTables();
        for (auto& position : table->positions)
            for (auto& entry : position.waveTableFreqs)
                if (entry.isFree.load() == 0)
                    entry.needsBuild = 1;
    }
    else
    {
        // The newest content the bank has: a table still fading in is not lost behind a copy of
        // the one it replaces.
        auto source = table != nullptr ? table : pending != nullptr ? pending : current;
        // Without its copies: every position is regenerated in the new mode when handed in.
        if (source != nullptr)
            table = source->createSharedCopy (true, false);
    }
    // Handing in builds everything marked, here on the caller's thread, before the table is
    // registered as the changed one.
    handInEditedWaveTable (std::move (table));
}

void CQUOXOscillatorBank::restoreUndoWaveTable()
{
    auto restore = std::atomic_load (&undoWaveTable);
    auto current = std::atomic_load (&currentWaveTable);
    if (restore == nullptr || (current != nullptr && restore->changeCounter.load() == current->changeCounter.load()))
        return;
    setChangedWaveTable (restore);
    std::atomic_store (&undoSnapshot, std::shared_ptr<CQUOXWaveTable>());
    std::atomic_store (&undoWaveTable, std::shared_ptr<CQUOXWaveTable>());
    undoPending.exchange (true);
}

void CQUOXOscillatorBank::timerCallback()
{
    releaseRetiredTables();

    auto current = std::atomic_load (&currentWaveTable);
    if (current == nullptr || ! undoPending.load())
        return;
    // An edit handed in or fading in is newer than what plays: the step is taken once it plays,
    // so a step never ends at a state older than the edits made in it.
    if (std::atomic_load (&changedWaveTable) != nullptr || std::atomic_load (&pendingWaveTable) != nullptr)
        return;
    auto snapshot = std::atomic_load (&undoSnapshot);
    if (snapshot != nullptr)
    {
        if (m_undoManager != nullptr && snapshot != current)
        {
            // The step keeps its own copies of the cycles: the tables themselves go on to be played,
            // edited as the bank's newest table or released.
            // Tables are never edited in place, so the copy the last step kept of the table this
            // one starts from still holds its state.
            const bool startsWhereLastEnded = m_lastStepCopy != nullptr && m_lastStepSource.lock() == snapshot;
            std::shared_ptr<const CQUOXWaveTable> before = startsWhereLastEnded ? m_lastStepCopy : snapshot->createSharedCopy (true, false);
            std::shared_ptr<const CQUOXWaveTable> after = current->createSharedCopy (true, false);
            m_lastStepCopy = after;
            m_lastStepSource = current;
            m_undoManager->beginNewTransaction();
            m_undoManager->perform (new QUOXUndoableWavetableAction (*this, std::move (before), std::move (after)));
        }
        std::atomic_store (&undoWaveTable, snapshot);
    }
    else
    {
        std::atomic_store (&undoWaveTable, current);
    }
    std::atomic_store (&undoSnapshot, current);
    undoPending.exchange (false);
}

void CQUOXOscillatorBank::restoreWaveTable (const CQUOXWaveTable& state)
{
    ++editCounter;
    auto copy = state.createSharedCopy (false, false);
    // Every position regenerated when handed in: the kept state holds only the cycles.
    copy->changeCounter.fetch_add (1);
    setChangedWaveTable (copy);
    --editCounter;
    std::atomic_store (&undoSnapshot, std::shared_ptr<CQUOXWaveTable>());
    std::atomic_store (&undoWaveTable, std::shared_ptr<CQUOXWaveTable>());
    undoPending.exchange (true);
}

bool CQUOXOscillatorBank::releaseQueueHasRoom() const noexcept
{
    return m_retiredWrite.load (std::memory_order_relaxed) - m_retiredRead.load (std::memory_order_acquire) < (uint32_t) kReleaseQueueSize;
}

bool CQUOXOscillatorBank::retireWaveTable (std::shared_ptr<CQUOXWaveTable>& table) noexcept
{
    if (table == nullptr)
        return true;
    if (! releaseQueueHasRoom())
        return false;
    const uint32_t w = m_retiredWrite.load (std::memory_order_relaxed);
    // The slot was emptied by the consumer before it advanced the read index, so this move drops
    // nothing here.
    m_retired[w % kReleaseQueueSize] = std::move (table);
    m_retiredWrite.store (w + 1, std::memory_order_release);
    return true;
}

void CQUOXOscillatorBank::releaseRetiredTables()
{
    uint32_t r = m_retiredRead.load (std::memory_order_relaxed);
    const uint32_t w = m_retiredWrite.load (std::memory_order_acquire);
    while (r != w)
    {
        m_retired[r % kReleaseQueueSize].reset();
        ++r;
        m_retiredRead.store (r, std::memory_order_release);
    }
}

bool CQUOXOscillatorBank::isAnyVoicePlaying() const
{
    return m_voicePlayingQuery ? m_voicePlayingQuery() : false;
}

void CQUOXOscillatorBank::acceptChangedWaveTable()
{
    // Stored only when it changes: at every block the store was a locked instruction.
    if (! fadeRunning.load() && voiceInFade[0].load (std::memory_order_relaxed) != 0)
        voiceInFade[0].store (0);
    if (fadeRunning.load() && fadeDone.load() && ! anyVoiceInFade())
    {
        pendingSerial.store (-1);
        fadeRunning.exchange (false);
    }
    if (editCounter.load() < 0)
        editCounter.store (0);

    // Most blocks find nothing handed in and need not try the lock at all; a table handed in just
    // after this look is taken at the next block.
    if (! changedTableWaiting.load (std::memory_order_acquire))
        return;

    // The pointers are looked at only with the lock held: every writer holds it too, so no load
    // here can end up holding the last reference of a table another thread just replaced.
    if (! bankLock.tryEnter())
        return;

    // A pending table left behind by a cleared fade (silence handling, suspend) is published at
    // the end of this block; the changed table waits for that, so neither is ever dropped.
    if (editCounter.load() == 0 && ! fadeRunning.load() && std::atomic_load (&pendingWaveTable) == nullptr)
    {
        auto changed = std::atomic_load (&changedWaveTable);
        if (changed != nullptr)
        {
            std::atomic_store (&pendingWaveTable, changed);
            pendingTableWaiting.store (true, std::memory_order_release);
            std::atomic_store (&changedWaveTable, std::shared_ptr<CQUOXWaveTable>());
            changedTableWaiting.store (false, std::memory_order_release);
            fadeRunning.exchange (true);
            fadeDone.exchange (false);
            // Taken on whichever thread: the fade and the pending table are the audio thread's
            // work from the next block on.
            announceHandOver();
        }
    }
    bankLock.exit();
}

bool CQUOXOscillatorBank::publishPendingWaveTable()
{
    // Nothing to publish in most blocks: no lock to try.
    if (! pendingTableWaiting.load (std::memory_order_acquire))
        return false;
    if (! bankLock.tryEnter())
        return false;
    if (std::atomic_load (&pendingWaveTable) == nullptr)
    {
        bankLock.exit();
        return false;
    }

    const bool wasRunning = fadeRunning.load();
    if (wasRunning)
    {
        if (! isAnyVoicePlaying())
            fadeDone.exchange (true);
        if (fadeDone.load() && ! anyVoiceInFade())
        {
            fadeRunning.exchange (false);
            pendingSerial.store (-1);
        }
    }
    else
    {
        voiceInFade[0].store (0);
    }

    bool published = false;
    // The table being replaced is handed to the message thread; with its queue full the hand-over
    // waits a block rather than free a table here.
    if (! fadeRunning.load() && releaseQueueHasRoom())
    {
        auto old = std::atomic_load (&currentWaveTable);
        std::atomic_store (&currentWaveTable, std::atomic_load (&pendingWaveTable));
        std::atomic_store (&pendingWaveTable, std::shared_ptr<CQUOXWaveTable>());
        pendingTableWaiting.store (false, std::memory_order_release);
        retireWaveTable (old);
        raiseViewFlags();
        tablePublished.exchange (true);
        fadeRunning.exchange (false);
        pendingSerial.store (-1);
        fadeDone.exchange (false);
        published = true;
    }
    bankLock.exit();
    return published;
}
