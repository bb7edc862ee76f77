// Patches reach the engine through its own hand-overs: the oscillator banks' tables and the
// synthesiser sound's sampler sound, with the audio thread running or not.
#include "QUOXPatchTestSupport.h"

#include <mutex>
#include <set>

using namespace QUOXPatchTestSupport;

namespace
{
// The patch as the text that loadPatchFile() accepts, so a test can carry it from one processor to
// another without a file on disk.
juce::String patchText (QUOXAudioProcessor& processor)
{
    return QUOXPatchFormat::documentText (*processor.createPatchXML());
}

// Starts a load on top of a copy of the current preset. The lock covers the copy only and is
// released before the load begins. True does not mean that the load is finished: callers note
// completedLoads() beforehand, then use waitForLoad() and waitForLoaders().
bool loadThreaded (QUOXAudioProcessor& processor, const juce::String& text)
{
    QUOXPresetElement element, out;
    {
        const juce::ScopedLock lock (processor.presetLock);
        element = processor.presetData.currentPreset;
    }
    return processor.loadPatchFile (text, false, element, 0, &out);
}

// Tables that note down the thread that frees them.
struct FreeLog
{
    // Guards the list, because the deleter runs on whichever thread drops the last reference.
    std::mutex mutex;
    std::vector<std::thread::id> threads;

    std::shared_ptr<CQUOXWaveTable> make (QUOXAudioProcessor& processor, const juce::String& name, int positions, juce::int64 seed)
    {
        auto* raw = new CQUOXWaveTable (&processor.engine.m_settingsObject);
        fillTable (*raw, name, positions, seed);
        // The deleter keeps a pointer to this log, so the log must outlive every table it made. It
        // notes the thread first and lets go of the mutex before the table is deleted.
        return std::shared_ptr<CQUOXWaveTable> (raw, [this] (CQUOXWaveTable* t) {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                threads.push_back (std::this_thread::get_id());
            }
            delete t;
        });
    }
};
} // namespace

TEST (QUOXEngineHandOver, BanksHoldTheFilesTablesAfterALoadAndKeepThemWhilePlaying)
{
    QUOXAudioProcessor source;
    changeEverything (source, 31);
    const auto text = patchText (source);

    QUOXAudioProcessor target;
    target.setRateAndBufferSizeDetails (48000.0, 256);
    target.prepareToPlay (48000.0, 256);
    renderBlocks (target, 2, 256); // the audio thread has answered once: loads wait for it
    {
        AudioThread audio (target, true);
        audio.waitUntilStarted();
        // Counted before the load starts, so that its completion shows as a change even if it
        // comes at once.
        const int before = completedLoads (target);
        ASSERT_TRUE (loadThreaded (target, text));
        ASSERT_TRUE (waitForLoad (target, before));
        waitForLoaders (target);
        // Some blocks of the new patch, notes included.
        for (const int start = audio.blocks.load(); audio.blocks.load() < start + 60;)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        // Checked while the thread object still exists; the flag covers the blocks before, during
        // and after the load.
        EXPECT_FALSE (audio.nonFinite.load());
    }
    // The AudioThread's scope has ended, so the banks are inspected after the new patch has
    // played, not in the middle of it.
    for (int bank = 0; bank < 4; ++bank)
    {
        auto& b = target.getOscillatorBank (bank);
        const auto table = b.getCurrentWaveTable();
        ASSERT_NE (table, nullptr);
        EXPECT_TRUE (sameTableContent (*table, *currentTable (source, bank))) << "bank " << bank;
        // Nothing left to replace it: no init table waits to be taken over.
        EXPECT_EQ (b.getChangedWaveTable(), nullptr) << "bank " << bank;
        EXPECT_EQ (b.getPendingWaveTable(), nullptr) << "bank " << bank;
    }
}

TEST (QUOXEngineHandOver, LoadedSampleIsWhatTheSamplerPlaysAndWhatTheNextSaveWrites)
{
    QUOXAudioProcessor source;
    source.setSamplerSound (makeSample (2, 500));
    const auto text = patchText (source);

    QUOXAudioProcessor target;
    target.setRateAndBufferSizeDetails (48000.0, 256);
    target.prepareToPlay (48000.0, 256);
    const int before = completedLoads (target);
    ASSERT_TRUE (loadThreaded (target, text));
    ASSERT_TRUE (waitForLoad (target, before));
    waitForLoaders (target);

    // Saved before the audio thread took the sound over: the save still has it.
    auto sampleOf = [] (QUOXAudioProcessor& p) {
        return p.createPatchXML()->getChildByName ("chunkData")->getChildByName ("sampleData");
    };
    ASSERT_NE (sampleOf (target), nullptr);
    EXPECT_EQ (sampleOf (target)->getStringAttribute ("audioChannelData1"), sampleOf (source)->getStringAttribute ("audioChannelData1"));

    // One block is enough for the audio side to take over the sound that the load left for it.
    renderBlocks (target, 1, 256);
    const auto* playing = target.engine.poly.synthesiser.sounds.front()->playingSound();
    ASSERT_NE (playing, nullptr);
    EXPECT_EQ (playing->name, "Test Sample");
    EXPECT_EQ (playing->data.getNumChannels(), 2);
    EXPECT_EQ (playing->data.getNumSamples(), 500);
    // Channel 1, sample 77 is sin (7.7 + 1) = sin (8.7). The comparison is exact: the sample must
    // pass through the patch text without any rounding.
    EXPECT_EQ (playing->data.getSample (1, 77), std::sin (77.0f * 0.1f + 1.0f));
    // The two ends of the MIDI note range.
    EXPECT_TRUE (playing->appliesToNote (0) && playing->appliesToNote (127));
    // The loop lies 10 samples inside each end of the 500, and both points must come through the
    // patch as well.
    EXPECT_EQ (playing->loopStart, 10);
    EXPECT_EQ (playing->loopEnd, 490);

    // The init patch takes the sample away from the sampler and from the next save.
    target.initialisePatch();
    // The removal needs a block too, just as the new sound did.
    renderBlocks (target, 1, 256);
    EXPECT_EQ (target.engine.poly.synthesiser.sounds.front()->playingSound(), nullptr);
    EXPECT_EQ (sampleOf (target), nullptr);
}

TEST (QUOXEngineHandOver, LoadsWhileAudioRunsStayFiniteAndFreeNoTableOnTheAudioThread)
{
    QUOXAudioProcessor source;
    changeEverything (source, 5);
    const auto text = patchText (source);
    // The same patch as a host would hand it over, so that the rounds below can alternate between
    // the two ways of loading.
    juce::MemoryBlock state;
    source.getStateInformation (state);

    // Declared before the processor so that it is destroyed after it: tables freed by the
    // processor's destructor still write into the log.
    FreeLog log;
    // Counts the tables made by the log: 4 at the start and 4 in each of 6 rounds, 28 in all. The
    // last check compares this with the number freed.
    int adopted = 0;
    {
        QUOXAudioProcessor processor;
        for (int bank = 0; bank < 4; ++bank, ++adopted)
            processor.getOscillatorBank (bank).setWaveTable (log.make (processor, "Old", 8, bank));
        std::thread::id audioThreadId;
        {
            AudioThread audio (processor, true);
            audio.waitUntilStarted();
            // Copied out because the AudioThread is gone by the time the IDs are compared.
            audioThreadId = audio.audioThreadId;
            for (int round = 0; round < 6; ++round)
            {
                // Voices pick up tables of the log's at their next note.
                for (int bank = 0; bank < 4; ++bank, ++adopted)
                    processor.getOscillatorBank (bank).setChangedWaveTable (log.make (processor, "Edit", 4, round * 4 + bank));
                // Gives the running audio time to start notes on the new tables, so that the load
                // below replaces tables which voices are using.
                for (const int start = audio.blocks.load(); audio.blocks.load() < start + 45;)
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
                const int before = completedLoads (processor);
                // Rounds 0, 2 and 4 load patch text on the loader and wait for it; rounds 1, 3 and
                // 5 restore the host state and go straight on.
                if (round % 2 == 0)
                {
                    ASSERT_TRUE (loadThreaded (processor, text));
                    ASSERT_TRUE (waitForLoad (processor, before));
                    waitForLoaders (processor);
                }
                else
                    processor.setStateInformation (state.getData(), (int) state.getSize());
                // The message thread's part: tables the audio thread handed back are freed here.
                for (auto& bank : processor.engine.poly.oscillatorBanks)
                    bank->releaseRetiredTables();
            }
            EXPECT_FALSE (audio.nonFinite.load());
            // Six rounds of at least 45 blocks make 270, so 200 leaves some room while still
            // proving that audio ran throughout.
            EXPECT_GT (audio.blocks.load(), 200);
        }
        // Once more after the audio has stopped, for tables handed back since the last round's
        // release.
        for (auto& bank : processor.engine.poly.oscillatorBanks)
            bank->releaseRetiredTables();
        // Declared after the processor, so it is released before the processor is destroyed.
        // Otherwise the deleters that run then would wait for this mutex on the thread that holds
        // it.
        const std::lock_guard<std::mutex> lock (log.mutex);
        // Without a freed table the loop below would pass without having checked anything.
        EXPECT_GT ((int) log.threads.size(), 0);
        for (const auto& id : log.threads)
            EXPECT_NE (id, audioThreadId) << "a table was freed inside an audio callback";
    }
    // Every table is freed by the time the processor has gone.
    EXPECT_EQ ((int) log.threads.size(), adopted);
}

TEST (QUOXEngineHandOver, AnMPEPatchGivesTheEngineItsFlagAndBendRange)
{
    QUOXAudioProcessor source;
    {
        // The preset is edited directly, so the lock is taken here, and dropped before the patch
        // text is made.
        const juce::ScopedLock lock (source.presetLock);
        source.presetData.currentPreset.mpePreset = true;
        source.presetData.currentPreset.mpeBendRange = 48;
    }
    const auto text = patchText (source);

    QUOXAudioProcessor target;
    const int before = completedLoads (target);
    ASSERT_TRUE (loadThreaded (target, text));
    ASSERT_TRUE (waitForLoad (target, before));
    waitForLoaders (target);
    // The target never sets either value itself, so both must have come from the patch text. It is
    // not prepared and renders no block: the load alone has to bring them to the engine.
    EXPECT_TRUE (target.engine.m_settingsObject.m_bPresetMPE.load());
    EXPECT_EQ (target.engine.m_settingsObject.m_iMPEBendRange.load(), 48);
}
