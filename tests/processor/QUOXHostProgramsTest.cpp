/*
 * Selects presets through the host's program interface and judges each selection by the count of
 * completed loads and the preset that is current afterwards. Loads finish on another thread, so a
 * test reads the count, triggers the change, waits, and only then compares. The shared preset
 * folder gives four programs: the init patch at 0, then Alpha, Beta and Gamma at 1 to 3. The later
 * tests run processBlock themselves, because program changes by MIDI, controller learning and the
 * report of loaded values to the host all happen in the audio callback.
 */
#include "QUOXTestPresetFolder.h"

#include <mutex>
#include <set>
#include <thread>

using namespace QUOXPatchTestSupport;

namespace
{
// For selections that are expected to load something. Tests that expect no load call
// setCurrentProgram and waitForLoaders directly and compare the count instead.
void selectAndWait (QUOXAudioProcessor& processor, int program)
{
    // Read before the selection: a quick load could otherwise finish first and already be in the
    // count that the wait starts from.
    const int before = completedLoads (processor);
    processor.setCurrentProgram (program);
    waitForLoad (processor, before);
    waitForLoaders (processor);
}
} // namespace

TEST (QUOXHostPrograms, ProgramListIsInitThenThePresetFiles)
{
    // Declared before the processor, so it is destroyed after it and the preset files outlast the
    // instance that reads them.
    QUOXTestFolder folder;
    QUOXAudioProcessor processor;
    makePresetFolder (processor, folder);
    ASSERT_EQ (processor.getNumPrograms(), 4);
    EXPECT_EQ (processor.getProgramName (0), "SY Init Patch");
    EXPECT_EQ (processor.getProgramName (1), "PD Alpha");
    EXPECT_EQ (processor.getProgramName (3), "PD Gamma");
    // With four programs the last index is 3, so 4 is the first one past the end; it gives an
    // empty name, as a negative index does.
    EXPECT_EQ (processor.getProgramName (4), "");
    EXPECT_EQ (processor.getProgramName (-1), "");

    selectAndWait (processor, 2);
    EXPECT_EQ (processor.getCurrentProgram(), 2);
    EXPECT_EQ (processor.getCurrentPreset().name, "Beta");
    // This index gives the loaded preset's bare name, without the prefix that the list entries
    // carry.
    EXPECT_EQ (processor.getProgramName (QUOXAudioProcessor::kLoadedPresetProgram), "Beta");
    // getValue is the normalised value from 0 to 1, not decibels.
    EXPECT_FLOAT_EQ (processor.parameterState.getParameter ("m_fMasterVolumedB")->getValue(), 0.4f);

    // The loaded program again does nothing; program 0 always loads the init patch again.
    const int loads = completedLoads (processor);
    processor.setCurrentProgram (2);
    waitForLoaders (processor);
    EXPECT_EQ (completedLoads (processor), loads);
    selectAndWait (processor, 0);
    selectAndWait (processor, 0);
    EXPECT_EQ (completedLoads (processor), loads + 2);
    EXPECT_EQ (processor.getCurrentPreset().name, "Init Patch");

    // Program 0 was loaded last, yet the new name is expected both in entry 1 of the list and on
    // the current preset.
    processor.changeProgramName (1, "Renamed");
    EXPECT_EQ (processor.getProgramName (1), "PD Renamed");
    EXPECT_EQ (processor.getCurrentPreset().name, "Renamed");
}

TEST (QUOXHostPrograms, OutOfRangeIndexesChangeNothing)
{
    QUOXTestFolder folder;
    QUOXAudioProcessor processor;
    makePresetFolder (processor, folder);
    const int loads = completedLoads (processor);
    // The neighbours of the valid range 0 to 3, larger indexes and both int limits, where
    // arithmetic on the index could overflow.
    for (int index : { -1, 4, 100, 9001, 9999, std::numeric_limits<int>::max(), std::numeric_limits<int>::min() })
    {
        processor.setCurrentProgram (index);
        processor.loadPreset (index);
        processor.changeProgramName (index, "x");
    }
    waitForLoaders (processor);
    EXPECT_EQ (completedLoads (processor), loads);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

// A selection 100 ms after a restore must not replace the restored state; one made at least 500 ms
// after it (100 + 400) must load normally.
TEST (QUOXHostPrograms, SelectionRightAfterAStateRestoreIsIgnored)
{
    QUOXTestFolder folder;
    QUOXAudioProcessor processor;
    makePresetFolder (processor, folder);
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    processor.setStateInformation (state.getData(), (int) state.getSize());
    // Counted after the restore, so that only loads started by the selections show as a
    // difference.
    const int loads = completedLoads (processor);
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    processor.setCurrentProgram (1);
    waitForLoaders (processor);
    EXPECT_EQ (completedLoads (processor), loads);

    std::this_thread::sleep_for (std::chrono::milliseconds (400));
    selectAndWait (processor, 1);
    EXPECT_EQ (completedLoads (processor), loads + 1);
    EXPECT_EQ (processor.getCurrentPreset().name, "Alpha");
}

TEST (QUOXHostPrograms, UnparseablePresetRescansAndLoadsInit)
{
    QUOXTestFolder folder;
    QUOXAudioProcessor processor;
    makePresetFolder (processor, folder);
    // Gamma is loaded first so that finding the init patch at the end proves a change; a check on
    // the starting state would prove nothing.
    selectAndWait (processor, 3);
    ASSERT_EQ (processor.getCurrentPreset().name, "Gamma");
    // The file is damaged after the scan found it.
    folder.child ("presets/1Beta.qmp").replaceWithText ("<QUOXquillmoth2 PatchVersion=");
    selectAndWait (processor, 2);
    EXPECT_EQ (processor.errorState.load(), 6);
    EXPECT_TRUE (processor.loadPresetFailed.load() || processor.getCurrentPreset().isInit);
    EXPECT_EQ (processor.getCurrentPreset().name, "Init Patch");
    EXPECT_EQ (processor.getNumPrograms(), 3); // the rescan dropped the damaged file
}

TEST (QUOXHostPrograms, ProgramChangeFromTheAudioThreadLoadsOnTheWorker)
{
    QUOXTestFolder folder;
    QUOXAudioProcessor processor;
    makePresetFolder (processor, folder);
    // Maps Gamma, entry 3 of the list, to bank 1, program 0, which the MIDI events below select.
    processor.presetData.setProgramMapping (processor.presetData.presets[3]->presetID, 1, 0);
    processor.setRateAndBufferSizeDetails (48000.0, 128);
    processor.prepareToPlay (48000.0, 128);
    const int before = completedLoads (processor);

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 0, 1), 0); // bank B
    // One sample after the bank select, so the bank is already set when the program number is
    // read.
    midi.addEvent (juce::MidiMessage::programChange (1, 0), 1);
    const auto started = std::chrono::steady_clock::now();
    processor.processBlock (buffer, midi);
    // Wall-clock time of the one block that receives the program change; 128 samples at 48 kHz
    // last about 2.7 ms.
    const auto callbackMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - started).count();
    EXPECT_LT (callbackMs, 50.0); // no file is read in the callback

    // The loader waits for the audio thread's answer, so keep calling back.
    for (int i = 0; i < QUOXWaitBound::kHangMs / 5 && completedLoads (processor) == before; ++i)
    {
        processor.processBlock (buffer, midi);
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    EXPECT_EQ (completedLoads (processor), before + 1);
    EXPECT_EQ (processor.getCurrentPreset().name, "Gamma");
    EXPECT_EQ (processor.midiBank.load(), 1);

    // A bank beyond D selects nothing.
    midi.clear();
    // Banks A to D are the values 0 to 3, so 4 is the first one beyond them.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 0, 4), 0);
    midi.addEvent (juce::MidiMessage::programChange (1, 0), 1);
    processor.processBlock (buffer, midi);
    // Leaves time for a load started by mistake to appear before the count is compared.
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    waitForLoaders (processor);
    EXPECT_EQ (completedLoads (processor), before + 1);
}

namespace
{
// What a host's wrapper hears of the parameters, and on which threads.
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        threads.insert (std::this_thread::get_id());
        values[index] = value;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    // Compares exactly, so the caller must pass the very float that the parameter reports.
    bool heard (int index, float value)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto found = values.find (index);
        return found != values.end() && found->second == value;
    }
    // Guards both containers below: callbacks fill them on whichever thread notifies, while the
    // test's own thread reads them.
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::map<int, float> values;
};
} // namespace

// A host's wrapper can end its controller (and stop listening) on its own thread while the
// instance still applies a program on a loader thread: the listener the loader was calling was
// then gone under it. The loader tells the processor's listeners nothing; the next audio block
// tells them the loaded values.
TEST (QUOXHostPrograms, AProgramLoadTellsTheHostItsValuesFromTheAudioThreadOnly)
{
    QUOXTestFolder folder;
    QUOXAudioProcessor processor;
    makePresetFolder (processor, folder);
    processor.prepareToPlay (48000.0, 64);
    HostListener host;
    processor.addListener (&host);
    selectAndWait (processor, 2);
    {
        const std::lock_guard<std::mutex> lock (host.mutex);
        EXPECT_TRUE (host.threads.empty()) << "told from the loader thread";
    }

    auto* volume = processor.parameterState.getParameter ("m_fMasterVolumedB");
    ASSERT_FLOAT_EQ (volume->getValue(), 0.4f);
    // Written by the thread below and read only after join, so it needs no lock.
    std::thread::id audioThread;
    std::thread audio ([&] {
        audioThread = std::this_thread::get_id();
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        for (int waited = 0; waited < QUOXWaitBound::kHangMs && ! host.heard (volume->getParameterIndex(), 0.4f); waited += 2)
        {
            processor.processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });
    audio.join();
    EXPECT_TRUE (host.heard (volume->getParameterIndex(), 0.4f));
    {
        const std::lock_guard<std::mutex> lock (host.mutex);
        EXPECT_EQ (host.threads, std::set<std::thread::id> { audioThread });
        // Values are keyed by parameter index, so equal sizes mean that each parameter was
        // reported, not just the ones the preset changed.
        EXPECT_EQ (host.values.size(), processor.getParameters().size());
    }
    // The listener is declared after the processor and so is destroyed first; it has to be removed
    // before that.
    processor.removeListener (&host);
}

TEST (QUOXHostPrograms, MappedControllerSetsItsParameter)
{
    QUOXAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    // Arms learning for parameter 0; the next controller to arrive, number 20 here, becomes its
    // source.
    processor.midiCCMap.requestLearn (0, "");
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 10), 0); // learnt
    // Comes after the learning event in the same block, so the new mapping must already apply: 127
    // of 127 gives 1.0.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 127), 1);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.midiCCMap.getParameterIndex (20), 0);
    EXPECT_FLOAT_EQ (processor.getParameters()[0]->getValue(), 1.0f);
}
