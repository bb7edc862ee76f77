#pragma once

#include "processor/QUOXPatchLoaderGuard.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

class CQUOXOscillatorBank;
class CQUOXSettings;
class CQUOXWaveTable;
class QUOXAudioProcessor;

// What the editing operations read of the wavetable editor: the edited bank, the edit snapshot,
// the copy buffer and the switches of the toolbar. The controller owns it through a shared pointer
// and every background job holds another, so a job that is still running when the editor closes
// reads live state and never a destroyed component. The processor outlives every job (its worker
// service joins them first).
//
// Threads: the tables are replaced with atomic shared-pointer stores and read with atomic loads;
// a table once published here is never changed in place, so a reader may keep using what it loaded.
class QUOXWaveTableEditState
{
public:
    explicit QUOXWaveTableEditState (QUOXAudioProcessor* processorToUse);

    QUOXWaveTableEditState (const QUOXWaveTableEditState&) = delete;
    QUOXWaveTableEditState& operator= (const QUOXWaveTableEditState&) = delete;

    std::shared_ptr<CQUOXWaveTable> getEditSnapshot() const { return std::atomic_load (&editSnapshot); }
    std::shared_ptr<CQUOXWaveTable> getCopyBuffer() const { return std::atomic_load (&copyBuffer); }
    void setCopyBuffer (std::shared_ptr<CQUOXWaveTable> table) { std::atomic_store (&copyBuffer, std::move (table)); }
    // Publishes a new private copy of the table as the snapshot.
    void storeEditSnapshot (const CQUOXWaveTable& table);

    // The edited bank of the processor; null without a processor.
    CQUOXOscillatorBank* getEditedBank() const;
    // The engine's wavetable frequency mode (0 Sharp, 1 Soft, 2 Dull) that every cycle write passes on.
    int getFrequencyMode() const;
    CQUOXSettings* getEngineSettings() const;

    // Taken before an edit reads what it edits and asked when it hands its result in: an edit
    // whose patch was replaced meanwhile, or that started while a load was running, is dropped.
    QUOXPatchLoaderGuard makePatchLoadGuard() const;

    // Seeds of the random waveform operations: a per-editor generator, seeded randomly when the
    // editor is made, so every run draws new noise; tests can make the draws repeatable.
    void seedRandom (std::uint64_t seed) { randomState = seed != 0 ? seed : 0x9e3779b97f4a7c15ull; }
    juce::int64 nextRandomSeed();

    // One request of an editing operation, as its starter makes it.
    struct EditRequest
    {
        int opCode = 0;
        double value = 0.0;
        int rangeStart = 0, rangeEnd = 0;
        float value2 = 0.0f, value3 = 0.0f;
    };
    // Starter side: true when the caller must start a job for the request; false when a job is
    // already under way, which runs it next (it replaces any request still waiting, so the newest
    // one always runs and a fast slider never piles up work).
    bool queueRequest (const EditRequest& request);
    // Job side: the request to run next, or none, in which case the job counts as ended.
    std::optional<EditRequest> takeNextRequest();
    // A job that ended early (cancelled) drops whatever waits.
    void abandonRequests();

    QUOXAudioProcessor* const processor;
    std::atomic<int> editedBank { 0 };
    std::atomic<bool> snapToZeroCrossings { false };
    std::atomic<bool> stretchToZeroCrossings { false };
    // The grid of the editor's mode list (0 "No Grid" to 6 "128x128"); sets the bin count of the
    // conversions between waveform and spectrum.
    std::atomic<int> gridMode { 0 };

private:
    std::shared_ptr<CQUOXWaveTable> editSnapshot;
    std::shared_ptr<CQUOXWaveTable> copyBuffer;
    std::atomic<std::uint64_t> randomState { 0x9e3779b97f4a7c15ull };
    std::mutex requestLock;
    std::optional<EditRequest> waitingRequest;
    bool jobActive = false;
};
