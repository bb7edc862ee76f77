#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class CQUOXSettings;
class CQUOXWaveTable;
class QUOXAudioProcessor;

// One per oscillator A to D. Holds the wavetables of its oscillator and moves them between the
// editor (works on a private copy), the audio thread (plays the current table, fades voices over to
// a new one) and the one-second undo timer, without the audio thread ever waiting:
//   Idle -> Changed (setChangedWaveTable) -> Fading (acceptChangedWaveTable: pending, fadeRunning)
//        -> Idle (publishPendingWaveTable: pending became current).
//
// Every read and write of the five table pointers is an atomic shared-pointer load or store. The
// audio thread only ever try-locks bankLock. It never drops the last reference of a table either:
// a table it replaces goes into a small release queue that the message thread empties (timer, or
// releaseRetiredTables), so a large table is never freed inside an audio callback.
class CQUOXOscillatorBank : private juce::Timer
{
public:
    static constexpr int kNumVoices = 16;
    static constexpr int kUndoTimerMs = 1000;
    static constexpr int kMaxRecordedPositions = 256;
    // Room for every voice handing back its bank and tail tables in one burst; drained once a second.
    static constexpr int kReleaseQueueSize = 64;

    CQUOXOscillatorBank (CQUOXSettings* settings, QUOXAudioProcessor* processor, int bankNumber);
    ~CQUOXOscillatorBank() override;

    CQUOXOscillatorBank (const CQUOXOscillatorBank&) = delete;
    CQUOXOscillatorBank& operator= (const CQUOXOscillatorBank&) = delete;

    // Message and loader threads (blocking on bankLock) ----------------------------------------
    void setWaveTable (std::shared_ptr<CQUOXWaveTable> table);
    // Both prepare the table for the audio thread on the calling thread first: positions a copy
    // left unregenerated are regenerated, copies waiting for a build are built, render buffers sized.
    void setChangedWaveTable (std::shared_ptr<CQUOXWaveTable> table);
    // Under bankLock, so that it is one step with the audio thread's take-over; the caller has
    // raised editCounter before and lowers it after handing the table in.
    void getWaveTableForEditing (std::shared_ptr<CQUOXWaveTable>& out, bool forceNewCopy, bool copyTables);
    // The same with the count raised inside that step; every take is ended by handInEditedWaveTable,
    // which hands the table in (not a null one, nor when stillApplies, asked under bankLock, says
    // the edit is stale: a patch load overlapped it) and lowers the count. True when handed in.
    std::shared_ptr<CQUOXWaveTable> takeWaveTableForEditing (bool forceNewCopy, bool copyTables);
    bool handInEditedWaveTable (std::shared_ptr<CQUOXWaveTable> table, const std::function<bool()>& stillApplies = {});
    void restoreUndoWaveTable();
    // Hands a copy of a table state kept by an undo step in as the bank's edit (band-limited copies
    // built here); the next undo tick takes what then plays as its starting point without a step.
    void restoreWaveTable (const CQUOXWaveTable& state);
    // After a change of the engine's frequency mode (message thread): the bank's newest table
    // (changed, else pending, else current) with every band-limited copy rebuilt in the new mode,
    // built here and handed over as the changed table, so the audio thread builds none of them and
    // no table it plays is changed in place.
    void rebuildForFrequencyMode();
    // The undo step (normally run by the bank's own 1000 ms timer).
    void timerCallback() override;
    // Drops the tables the audio thread handed back; message thread only (the timer does it).
    void releaseRetiredTables();
    // Engine prepare (audio suspended): sizes the render buffers of the tables held now and of
    // every table handed over later, so the renderer never sizes them itself.
    void prepareToPlay (int samplesPerBlock);

    // Audio thread (never blocks) --------------------------------------------------------------
    void acceptChangedWaveTable();
    bool publishPendingWaveTable();
    bool isAnyVoicePlaying() const;
    // For the voices too: parks a table reference that the audio thread would otherwise drop, so
    // the message thread frees it. False (and the reference left with the caller) when the queue
    // is full; try again next block.
    bool retireWaveTable (std::shared_ptr<CQUOXWaveTable>& table) noexcept;

    // The voice engine's view of its voices: set once before audio runs (the engine does this
    // with a function over its polyphony manager's amplifier envelopes). Unset means no voice plays.
    void setVoicePlayingQuery (std::function<bool()> query) { m_voicePlayingQuery = std::move (query); }
    // Where the undo steps go; the processor's undo manager by default.
    void setUndoManager (juce::UndoManager* manager) { m_undoManager = manager; }

    // Convenience loads of the table pointers (atomic).
    std::shared_ptr<CQUOXWaveTable> getCurrentWaveTable() const { return std::atomic_load (&currentWaveTable); }
    std::shared_ptr<CQUOXWaveTable> getPendingWaveTable() const { return std::atomic_load (&pendingWaveTable); }
    std::shared_ptr<CQUOXWaveTable> getChangedWaveTable() const { return std::atomic_load (&changedWaveTable); }

    // Fields ---------------------------------------------------------------------------------------
    juce::CriticalSection bankLock;
    std::atomic<int32_t> editCounter { 0 };
    // Raised (under bankLock) while a changed table waits to be taken over.
    std::atomic<bool> changedTableWaiting { false };
    // Raised while a pending table waits to become current (set by the audio thread's take-over).
    std::atomic<bool> pendingTableWaiting { false };
    std::atomic<uint8_t> voiceInFade[kNumVoices] {};
    std::atomic<bool> fadeRunning { false };
    std::atomic<bool> fadeDone { false };
    std::atomic<int32_t> pendingSerial { -1 };
    std::shared_ptr<CQUOXWaveTable> currentWaveTable;
    std::shared_ptr<CQUOXWaveTable> pendingWaveTable;
    std::shared_ptr<CQUOXWaveTable> changedWaveTable;
    std::shared_ptr<CQUOXWaveTable> undoSnapshot;
    std::shared_ptr<CQUOXWaveTable> undoWaveTable;
    QUOXAudioProcessor* processor = nullptr;
    CQUOXSettings* settings = nullptr;
    int32_t bankNumber = 0;
    std::atomic<bool> freqViewChanged { true };
    std::atomic<bool> oscilloscopePositionChanged { true };
    std::atomic<bool> oscilloscopeChanged { true };
    std::atomic<bool> tablePublished { true };
    std::atomic<bool> positionViewChanged { true };
    std::atomic<bool> recording { false };
    std::atomic<int32_t> recordPosition { -1 };
    std::atomic<bool> followSelection { false };
    std::atomic<bool> undoPending { true };
    // The editor's names for the same three fields: solo plays (and the position modulation spans)
    // only the selected positions; recording appends a copy of recordStartPosition to every
    // changed table the audio side takes over, below 256 positions. The append itself happens
    // when the table is handed in (setChangedWaveTable), so the audio thread never allocates it.
    std::atomic<bool>& soloSelection = followSelection;
    std::atomic<bool>& recordingSingleCycle = recording;
    std::atomic<int32_t>& recordStartPosition = recordPosition;

    // The engine's hand-over announcement: one word for all banks, which the audio thread reads
    // once per block instead of looking at each bank. Every step that leaves the bank with work
    // for the audio thread (a changed table handed in, a new current table, a table taken over
    // for a fade) sets the bank's bit after its own stores, with a release; the audio thread
    // takes the word with an acquire and then sees those stores. Unset (a bank on its own), no
    // word is written and the bank is polled as ever.
    void announceHandOversTo (std::atomic<uint32_t>* word, uint32_t bit) noexcept
    {
        handOverWord = word;
        handOverBit = bit;
    }
    // Audio thread, after its own pass: nothing waits, no fade runs, no voice of the first slot is
    // marked fading and the edit count is sound. A settled bank needs no look until its bit is set.
    bool handOverSettled() const noexcept
    {
        return ! changedTableWaiting.load (std::memory_order_relaxed) && ! pendingTableWaiting.load (std::memory_order_relaxed)
               && ! fadeRunning.load (std::memory_order_relaxed) && voiceInFade[0].load (std::memory_order_relaxed) == 0
               && editCounter.load (std::memory_order_relaxed) >= 0;
    }

private:
    bool anyVoiceInFade() const noexcept;
    void raiseViewFlags() noexcept;
    bool releaseQueueHasRoom() const noexcept;
    void appendRecordedCycle (CQUOXWaveTable& table);
    // Caller's thread (editor, loader, message): everything the audio thread would otherwise build
    // and allocate when it first plays the table.
    void prepareTableForAudio (CQUOXWaveTable& table);
    bool setChangedWaveTable (std::shared_ptr<CQUOXWaveTable> table, bool prepare, const std::function<bool()>& stillApplies = {});

    // The announcement (see announceHandOversTo).
    void announceHandOver() noexcept
    {
        if (handOverWord != nullptr)
            handOverWord->fetch_or (handOverBit, std::memory_order_release);
    }
    std::atomic<uint32_t>* handOverWord = nullptr;
    uint32_t handOverBit = 0;

    std::function<bool()> m_voicePlayingQuery;
    juce::UndoManager* m_undoManager = nullptr;
    // The copy the last undo step kept of the table it ended at, and that table (message thread):
    // the next step starts there, so it keeps the same copy instead of a second one.
    std::shared_ptr<const CQUOXWaveTable> m_lastStepCopy;
    std::weak_ptr<CQUOXWaveTable> m_lastStepSource;
    // The table that last received a recorded cycle, and where (guarded by bankLock).
    int m_recordedSerial = -1;
    int m_recordedIndex = -1;
    std::atomic<int> m_samplesPerBlock { 512 };

    // Single producer (audio thread), single consumer (message thread).
    std::shared_ptr<CQUOXWaveTable> m_retired[kReleaseQueueSize];
    std::atomic<uint32_t> m_retiredWrite { 0 };
    std::atomic<uint32_t> m_retiredRead { 0 };
};
