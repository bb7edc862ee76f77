// The patch-load sequence: odd while a load changes the sound, and editing results that a load
// overlapped never reach the banks.
#include "QUOXPatchTestSupport.h"

#include <atomic>
#include <vector>

using namespace QUOXPatchTestSupport;

namespace
{
// Notes the sequence each time the loader sets the master volume, which happens while it applies.
struct SequenceWatcher : juce::AudioProcessorValueTreeState::Listener
{
    explicit SequenceWatcher (QUOXAudioProcessor& p) : processor (p)
    {
        processor.parameterState.addParameterListener ("m_fMasterVolumedB", this);
    }
    // The tree keeps a bare pointer to its listener, so the watcher has to go before the
    // processor. In the test it is declared after target and is therefore destroyed first.
    ~SequenceWatcher() override { processor.parameterState.removeParameterListener ("m_fMasterVolumedB", this); }
    void parameterChanged (const juce::String&, float) override { seen.push_back (processor.patchLoadCounter.load()); }

    QUOXAudioProcessor& processor;
    std::vector<int> seen;
};
} // namespace

TEST (QUOXPatchLoaderGuard, TheSequenceIsOddWhileALoadAppliesAndRisesByTwo)
{
    QUOXAudioProcessor source;
    randomiseParameters (source, 3);
    const auto state = stateOf (source);

    QUOXAudioProcessor target;
    const int before = target.patchLoadCounter.load();
    SequenceWatcher watcher (target);
    target.setStateInformation (state.getData(), (int) state.getSize());
    // Without this the loop below would pass on an empty list, for instance if the load left the
    // volume where it was.
    ASSERT_FALSE (watcher.seen.empty());
    for (const int value : watcher.seen)
        EXPECT_TRUE (QUOXPatchLoaderGuard::isLoadRunning (value)) << value;
    // One step at the start and one at the end: 0 becomes 1 and then 2, which counts as one
    // completed load.
    EXPECT_EQ (target.patchLoadCounter.load(), before + 2);
    EXPECT_EQ (completedLoads (target), QUOXPatchLoaderGuard::completedLoads (before) + 1);
}

TEST (QUOXPatchLoaderGuard, AnEditThatALoadOverlapsIsDropped)
{
    QUOXAudioProcessor source;
    source.getOscillatorBank (0).setWaveTable (makeTable (source, "Loaded", 2, 4));
    const auto state = stateOf (source);

    struct Case
    {
        const char* what;
        bool loadDuringEdit;
        bool handedIn;
    };
    const Case cases[] = { { "no load meanwhile", false, true }, { "a load meanwhile", true, false } };
    for (const auto& c : cases)
    {
        QUOXAudioProcessor target;
        auto& bank = target.getOscillatorBank (0);
        // Taken before the table, so that a load at any point of the edit falls within the guarded
        // span. Afterwards the sequence is even again but two higher than the guard saw, and that
        // marks the result as stale.
        const QUOXPatchLoaderGuard guard (target.patchLoadCounter);
        auto table = bank.takeWaveTableForEditing (true, false);
        table->waveTableName = "Edited";
        if (c.loadDuringEdit)
            target.setStateInformation (state.getData(), (int) state.getSize());
        // The bank asks the guard at hand-in and returns whether it took the table. The edit ends
        // either way, so editCounter is back at 0 in both cases.
        EXPECT_EQ (bank.handInEditedWaveTable (table, [&guard] { return guard.resultStillApplies(); }), c.handedIn) << c.what;
        EXPECT_EQ (bank.editCounter.load(), 0) << c.what;
        EXPECT_EQ (bank.getChangedWaveTable() == table, c.handedIn) << c.what;
        if (c.loadDuringEdit)
        {
            EXPECT_EQ (currentTable (target, 0)->waveTableName, "Loaded") << c.what;
        }
    }
}

TEST (QUOXPatchLoaderGuard, AGuardTakenWhileALoadRunsNeverApplies)
{
    // The load turns 4 into 5 and then 6. The first guard holds 5: it is refused while the value
    // still matches, because an odd start does not count, and later because the value has moved
    // on. Half of 6 gives the 3 completed loads.
    std::atomic<int> sequence { 4 };
    QUOXPatchLoaderGuard::beginLoad (sequence);
    const QUOXPatchLoaderGuard during (sequence);
    EXPECT_FALSE (during.resultStillApplies());
    QUOXPatchLoaderGuard::endLoad (sequence);
    EXPECT_FALSE (during.resultStillApplies());
    const QUOXPatchLoaderGuard after (sequence);
    EXPECT_TRUE (after.resultStillApplies());
    EXPECT_EQ (QUOXPatchLoaderGuard::completedLoads (sequence.load()), 3);
}
