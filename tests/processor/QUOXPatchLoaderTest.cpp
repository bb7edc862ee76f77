/*
 * Exercises loading and saving of patches, from the error states of damaged files to loads that
 * overlap each other, a state restore or the end of the processor. loadPatchFile answers at once
 * whether the text could be parsed, while the sound is applied on a loader thread that first waits
 * for the audio thread's acknowledgement. Results are therefore read after waitForLoaders, whereas
 * setStateInformation is checked as soon as it returns. Several tests plant a marker sound first
 * and then look whether it is still there.
 */
#include "QUOXPatchTestSupport.h"
#include "QUOXTestFolder.h"

#include "processor/QUOXHostStateChunk.h"
#include "processor/QUOXPatchLoader.h"

#include <atomic>
#include <thread>

using namespace QUOXPatchTestSupport;

namespace
{
// juce::File expects an absolute path, so QUOX_TEST_DATA_DIR has to be one.
juce::File fixture (const juce::String& name)
{
    return juce::File (QUOX_TEST_DATA_DIR).getChildFile ("patches").getChildFile (name);
}

// A sound that no patch or init patch gives, to see whether a load left it alone.
void setMarkerSound (QUOXAudioProcessor& processor)
{
    // This is the normalised value, from 0 to 1. hasMarkerSound compares it exactly, which works
    // because it is set directly and has not been through patch text.
    processor.parameterState.getParameter ("m_fMasterVolumedB")->setValueNotifyingHost (0.1f);
    processor.getOscillatorBank (0).setWaveTable (makeTable (processor, "Marker", 2, 5));
    // A load replaces currentPreset too, so the name is changed under presetLock.
    const juce::ScopedLock lock (processor.presetLock);
    processor.presetData.currentPreset.name = "Marker Preset";
}

// All three parts must have survived; a single changed one means that a load touched the sound.
// The name is read without presetLock, so call this when no loader is running.
bool hasMarkerSound (QUOXAudioProcessor& processor)
{
    return processor.parameterState.getParameter ("m_fMasterVolumedB")->getValue() == 0.1f
           && currentTable (processor, 0)->waveTableName == "Marker"
           && processor.presetData.currentPreset.name == "Marker Preset";
}

} // namespace

TEST (QUOXPatchLoader, FixtureFilesGiveTheirErrorStates)
{
    struct Case
    {
        const char* file;
        int errorState;
        bool parsed;        // loadPatchFile's result
        bool soundKept;     // the marker sound is still there
        bool failed;        // reported as a failed load
        const char* name;   // the current preset's name afterwards, when the sound changed
    };
    // States 6 to 9 stop before the sound is touched, and only text that is not XML makes
    // loadPatchFile itself return false. State 10 is the mixed case: it is reported as a failure
    // and yet replaces the sound.
    const Case cases[] = {
        { "not-xml.qmp", 6, false, true, true, "" },
        { "no-version.qmp", 7, true, true, true, "" },
        { "missing-oscbank2.qmp", 8, true, true, true, "" },
        { "bad-wavetable.qmp", 9, true, true, true, "" },
        { "no-chunkdata.qmp", 10, true, false, true, "No Chunk" },
        { "tiny-valid.qmp", 0, true, false, false, "Tiny" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        // A new processor for each file, so that no error state or count carries over from the
        // case before.
        QUOXAudioProcessor processor;
        setMarkerSound (processor);
        const int before = completedLoads (processor);
        QUOXPresetElement out;
        EXPECT_EQ (processor.loadPatchFile (fixture (c.file).loadFileAsString(), false, processor.presetData.currentPreset, 0, &out), c.parsed);
        // loadPatchFile returns while the loader may still be at work; the values below are
        // settled only after this wait.
        waitForLoaders (processor);
        EXPECT_EQ (processor.errorState.load(), c.errorState);
        EXPECT_EQ (processor.showErrorState.load(), c.errorState != 0);
        EXPECT_EQ (hasMarkerSound (processor), c.soundKept);
        EXPECT_EQ (processor.loadPresetFailed.load(), c.failed);
        // However a load ends, it has to resume the engine and give back its pending place.
        // Otherwise the engine would stay suspended and later loads could be dropped.
        EXPECT_EQ (processor.engineSuspend.isSuspended(), false);
        EXPECT_EQ (processor.pendingPatchLoads, 0);
        if (! c.soundKept)
        {
            // The replacement sound of state 10 counts as a completed load as well.
            EXPECT_EQ (completedLoads (processor), before + 1);
            EXPECT_EQ (processor.presetData.currentPreset.name, c.name);
        }
    }
}

TEST (QUOXPatchLoader, PatchWithoutChunkDataPlaysTheInitSoundUnderItsName)
{
    QUOXAudioProcessor processor;
    setMarkerSound (processor);
    QUOXPresetElement out;
    processor.loadPatchFile (fixture ("no-chunkdata.qmp").loadFileAsString(), false, processor.presetData.currentPreset, 0, &out);
    waitForLoaders (processor);
    auto* volume = processor.parameterState.getParameter ("m_fMasterVolumedB");
    EXPECT_EQ (volume->getValue(), volume->getDefaultValue()); // the patch's -6 is not applied
    EXPECT_EQ (currentTable (processor, 0)->waveTableName, "Basic Saw");
    // The header is still taken from the patch, although its parameter values are not.
    EXPECT_EQ (processor.presetData.currentPreset.author, "Fixture");
}

TEST (QUOXPatchLoader, EmptyTreeWithoutInitPatchIsErrorState20)
{
    QUOXAudioProcessor processor;
    setMarkerSound (processor);
    // Called directly rather than through loadPatchFile, so the result and the error state can be
    // checked on return without waiting for a loader.
    EXPECT_EQ (QUOXPatchLoader::loadPatchData (&processor, {}, false, processor.presetData.currentPreset, 0, false, false),
               QUOXPatchLoader::Result::nothingToLoad);
    EXPECT_EQ (processor.errorState.load(), 20);
    EXPECT_TRUE (hasMarkerSound (processor));
    EXPECT_EQ (QUOXPatchLoader::loadPatchData (nullptr, {}, false, {}, 0, false, false), QUOXPatchLoader::Result::nothingToLoad);
}

TEST (QUOXPatchLoader, SaveThatCannotWriteIsErrorState5AndKeepsTheOldFile)
{
    QUOXTestFolder folder;
    QUOXAudioProcessor processor;
    // The parent folders do not exist and must not be created: the listing at the end of this test
    // would show a folder named "no".
    EXPECT_FALSE (processor.savePatchXMLFile (folder.child ("no/such/folder/x.qmp")));
    EXPECT_EQ (processor.errorState.load(), 5);

    // A folder standing where the file should go cannot be replaced.
    folder.child ("taken.qmp").createDirectory();
    // The file inside makes the folder non-empty and shows afterwards that the failed save removed
    // nothing.
    folder.child ("taken.qmp/inside.txt").replaceWithText ("old");
    EXPECT_FALSE (processor.savePatchXMLFile (folder.child ("taken.qmp")));
    EXPECT_EQ (folder.child ("taken.qmp/inside.txt").loadFileAsString(), "old");

    // A good save replaces the old file in one step and leaves no temporary file behind.
    const auto file = folder.child ("good.qmp");
    file.replaceWithText ("old content");
    ASSERT_TRUE (processor.savePatchXMLFile (file));
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml"));
    EXPECT_EQ (folder.listNames(), juce::StringArray ({ "good.qmp", "taken.qmp" }));
}

TEST (QUOXPatchLoader, ThreeQuickLoadsDropTheSecond)
{
    QUOXAudioProcessor processor;
    AudioThread audio (processor);
    const auto text = fixture ("tiny-valid.qmp").loadFileAsString();
    const int before = completedLoads (processor);
    QUOXPresetElement out;
    // The audio thread holds back its answer until both loads have started, however slowly
    // their threads get going.
    while (audio.blocks.load() == 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    // Paused only after a first block has been counted, so the processor has been called back and
    // the loads have an answer to wait for.
    audio.paused = true;
    processor.loadPatchFile (text, false, processor.presetData.currentPreset, 0, &out);
    processor.loadPatchFile (text, false, processor.presetData.currentPreset, 0, &out);
    // Leaves the loop once at most one loader is running: the second load has given up while the
    // first still waits for the paused audio thread. The bound keeps a failure from hanging the
    // test.
    for (int waited = 0; waited < QUOXWaitBound::kHangMs && processor.loaderThreads.getNumRunning() > 1; waited += 1)
        std::this_thread::sleep_for (std::chrono::milliseconds (1)); // the dropped one has ended
    audio.paused = false;
    waitForLoaders (processor);
    // Two calls, but one completed load.
    EXPECT_EQ (completedLoads (processor), before + 1);

    // With the first load finished there is room again, so the same call now goes through.
    processor.loadPatchFile (text, false, processor.presetData.currentPreset, 0, &out);
    waitForLoaders (processor);
    EXPECT_EQ (completedLoads (processor), before + 2);
    EXPECT_EQ (processor.pendingPatchLoads, 0);
    EXPECT_FALSE (processor.engineSuspend.isSuspended());
    EXPECT_GT (audio.blocks.load(), 0);
    EXPECT_FALSE (audio.nonFinite.load());
}

TEST (QUOXPatchLoader, LoaderStillWaitingNeverOutlivesTheProcessor)
{
    // Taken outside the inner block, so that the measured time includes the processor's
    // destructor.
    const auto started = std::chrono::steady_clock::now();
    {
        QUOXAudioProcessor processor;
        // The audio thread has called back once and then stopped: the loader waits for an
        // acknowledgement that never comes.
        processor.processBlockCalled = true;
        QUOXPresetElement out;
        processor.loadPatchFile (fixture ("tiny-valid.qmp").loadFileAsString(), false, processor.presetData.currentPreset, 0, &out);
        // Gives the loader time to start, suspend the engine and reach its wait.
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        EXPECT_EQ (processor.loaderThreads.getNumRunning(), 1);
        EXPECT_TRUE (processor.engineSuspend.isSuspended());
    }
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    EXPECT_LT (seconds, 60.0); // the wait would last 125 s; the destructor ends it (the bound only catches that)
}

TEST (QUOXPatchLoader, StateRestoresAndThreadedLoadsNeverApplyAtOnce)
{
    // Two sounds that differ in every parameter; after any mix of concurrent loads the processor
    // holds one of them whole, never a blend.
    QUOXAudioProcessor a, b;
    randomiseParameters (a, 101);
    randomiseParameters (b, 202);
    const auto patchA = a.createPatchXML()->toString();
    juce::MemoryBlock stateB;
    b.getStateInformation (stateB);

    QUOXAudioProcessor processor;
    AudioThread audio (processor);
    // Which of the two loads gets in first depends on thread timing, so the race is run several
    // times. Either sound may win a round.
    for (int round = 0; round < 4; ++round)
    {
        QUOXPresetElement out;
        processor.loadPatchFile (patchA, false, processor.presetData.currentPreset, 0, &out);
        std::thread restorer ([&] { processor.setStateInformation (stateB.getData(), (int) stateB.getSize()); });
        restorer.join();
        waitForLoaders (processor);

        // Compared as patch text, because a loaded value has been through six digits and need not
        // equal the original float. Parameters with the same text in both sounds tell nothing and
        // are left out.
        int fromA = 0, fromB = 0;
        for (int i = 0; i < processor.getParameters().size(); ++i)
        {
            const auto text = QUOXPatchFormat::parameterText (parameter (processor, i));
            const auto textA = QUOXPatchFormat::parameterText (parameter (a, i));
            const auto textB = QUOXPatchFormat::parameterText (parameter (b, i));
            if (textA == textB)
                continue;
            fromA += text == textA ? 1 : 0;
            fromB += text == textB ? 1 : 0;
        }
        // One of the counts must be zero. If A had "0.5" and B "0.25" for two parameters and the
        // processor held one of each, the counts would be 1 and 1, which is a blend.
        EXPECT_TRUE (fromA == 0 || fromB == 0) << "round " << round << ": " << fromA << " from A, " << fromB << " from B";
        // If neither sound had been loaded, both counts could be 0 and the check above would still
        // pass.
        EXPECT_GT (fromA + fromB, 600);
    }
    EXPECT_FALSE (audio.nonFinite.load());
}

TEST (QUOXPatchLoader, HugeOrDamagedSampleIsCutToWhatThePatchHolds)
{
    QUOXAudioProcessor a;
    a.setSamplerSound (makeSample (2, 64));
    auto xml = a.createPatchXML();
    auto* sample = xml->getChildByName ("chunkData")->getChildByName ("sampleData");
    // The largest signed 32-bit length and seven channels, where the patch holds data for two. The
    // size has to follow from the data found, or this would ask for an enormous buffer.
    sample->setAttribute ("audioDataLength", "2147483647");
    sample->setAttribute ("audioDataChannels", "7");
    // Twenty characters make two groups of eight, and the four left over are dropped. Channel 0
    // still has its 64 words, so the shortest channel sets the length.
    sample->setAttribute ("audioChannelData1", "zzzzzzzz3f800000junk");

    QUOXAudioProcessor b;
    juce::MemoryBlock state;
    QUOXHostStateChunk::write (*xml, state);
    b.setStateInformation (state.getData(), (int) state.getSize());
    const auto loaded = b.getSamplerSound();
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (loaded->data.getNumChannels(), 2);
    EXPECT_EQ (loaded->data.getNumSamples(), 2); // channel 1 holds two whole words
    EXPECT_EQ (loaded->data.getSample (1, 0), 0.0f); // a group without hex digits reads as 0
    EXPECT_EQ (loaded->data.getSample (1, 1), 1.0f);
}

TEST (QUOXPatchLoader, StateRestoreDoesNotWaitBehindALoadTheAudioThreadNeverAnswers)
{
    QUOXAudioProcessor a;
    a.parameterState.getParameter ("m_fMasterVolumedB")->setValueNotifyingHost (0.7f);
    juce::MemoryBlock state;
    a.getStateInformation (state);

    QUOXAudioProcessor processor;
    processor.processBlockCalled = true; // called back once, then the host stopped processing
    QUOXPresetElement out;
    processor.loadPatchFile (fixture ("tiny-valid.qmp").loadFileAsString(), false, processor.presetData.currentPreset, 0, &out);
    // Lets the loader reach its wait, so that the restore meets a load already under way.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));

    const auto started = std::chrono::steady_clock::now();
    processor.setStateInformation (state.getData(), (int) state.getSize());
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    EXPECT_LT (seconds, 60.0); // the waiting preset load gives way within one poll, not after its whole 125 s wait
    // Read without waiting for any loader: the restore has been applied by the time the call
    // returns.
    EXPECT_FLOAT_EQ (processor.parameterState.getParameter ("m_fMasterVolumedB")->getValue(), 0.7f);
    waitForLoaders (processor);
    EXPECT_TRUE (completedLoads (processor) == 1); // the restore applied, the preset load did not
    // The load that gave way has to release its pending place and the engine just like one that
    // finished.
    EXPECT_EQ (processor.pendingPatchLoads, 0);
    EXPECT_FALSE (processor.engineSuspend.isSuspended());
}
