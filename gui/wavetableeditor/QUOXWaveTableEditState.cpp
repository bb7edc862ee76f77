/*
 * Holds what the editor and its background jobs share: published tables, random seeds and a
 * one-place request queue. A starter calls queueRequest, and the job it starts calls
 * takeNextRequest until nothing is left. The queue's two fields change together under one mutex,
 * while tables and seeds use atomics.
 */
#include "gui/wavetableeditor/QUOXWaveTableEditState.h"

#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/CQUOXWaveTable.h"
#include "processor/QUOXAudioProcessor.h"

QUOXWaveTableEditState::QUOXWaveTableEditState (QUOXAudioProcessor* processorToUse)
    : processor (processorToUse)
{
    // Every editor draws its own noise: a fixed start would give the same "random" cycles after
    // every start of the program.
    juce::Random seeds;
    seeds.setSeedRandomly();
    seedRandom ((std::uint64_t) seeds.nextInt64());
    // A table with one position is published at once, so jobs find a snapshot even before a bank's
    // table has been copied.
    auto first = std::make_shared<CQUOXWaveTable> (getEngineSettings());
    first->addPosition();
    std::atomic_store (&editSnapshot, first);
}

void QUOXWaveTableEditState::storeEditSnapshot (const CQUOXWaveTable& table)
{
    std::atomic_store (&editSnapshot, table.createSharedCopy (true, false));
}

CQUOXOscillatorBank* QUOXWaveTableEditState::getEditedBank() const
{
    return processor != nullptr ? &processor->getOscillatorBank (editedBank.load()) : nullptr;
}

int QUOXWaveTableEditState::getFrequencyMode() const
{
    return processor != nullptr ? juce::jlimit (0, 2, processor->engine.m_settingsObject.m_iWavetableFrequencyMode.load()) : 0;
}

CQUOXSettings* QUOXWaveTableEditState::getEngineSettings() const
{
    return processor != nullptr ? &processor->engine.m_settingsObject : nullptr;
}

QUOXPatchLoaderGuard QUOXWaveTableEditState::makePatchLoadGuard() const
{
    // Without a processor no patch is ever loaded.
    static const std::atomic<int> noLoads { 0 };
    return QUOXPatchLoaderGuard (processor != nullptr ? processor->patchLoadCounter : noLoads);
}

juce::int64 QUOXWaveTableEditState::nextRandomSeed()
{
    // xorshift64*, advanced with one atomic exchange loop so concurrent runs never share a seed.
    auto state = randomState.load();
    std::uint64_t next;
    // When another thread got in first, the exchange reloads state and the step is worked out
    // again from it. The generator could never leave state 0, which is why seedRandom replaces a
    // zero seed.
    do
    {
        next = state;
        next ^= next >> 12;
        next ^= next << 25;
        next ^= next >> 27;
    } while (! randomState.compare_exchange_weak (state, next));
    // The shift keeps the upper 48 bits of the product, so the seed is never negative.
    return (juce::int64) ((next * 0x2545f4914f6cdd1dull) >> 16);
}

bool QUOXWaveTableEditState::queueRequest (const EditRequest& request)
{
    const std::lock_guard<std::mutex> lock (requestLock);
    // The request is stored before jobActive is tested, so a running job finds it on its next
    // take.
    waitingRequest = request;
    if (jobActive)
        return false;
    jobActive = true;
    return true;
}

std::optional<QUOXWaveTableEditState::EditRequest> QUOXWaveTableEditState::takeNextRequest()
{
    const std::lock_guard<std::mutex> lock (requestLock);
    auto next = waitingRequest;
    waitingRequest.reset();
    // Finding nothing and ending the job happen under one lock. A request that arrives just
    // afterwards sees jobActive false and starts a new job, so none is stranded between the two.
    jobActive = next.has_value();
    return next;
}

void QUOXWaveTableEditState::abandonRequests()
{
    const std::lock_guard<std::mutex> lock (requestLock);
    waitingRequest.reset();
    jobActive = false;
}
