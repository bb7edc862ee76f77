/*
 * Drives real processors through the calls a host makes: identity and layout queries, saved state,
 * prepareToPlay, and normal and bypassed blocks. Tests that need a processor build their own, so
 * nothing carries over between them except the data folder override, which must be set before the
 * constructor runs and cleared once the processors are gone. Several tests turn on engineSuspend:
 * while it is raised, processBlock answers with silence, and prepareToPlay waits for a load that
 * holds it. Work handed to the loader must be waited for before its results are read.
 */
#include "engine/dsp/QUOXCpuFeatures.h"
#include "processor/QUOXAudioProcessor.h"
#include "processor/QUOXDataFolder.h"
#include "processor/QUOXSettingsFile.h"

#include "QUOXPatchTestSupport.h"
#include "QUOXTestFolder.h"
#include "tests/QUOXWaitBound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

TEST (QUOXAudioProcessor, IdentityAndBuses)
{
    QUOXAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Quillmoth2");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    // The counts are asserted, not just expected, because getBus returns null for a bus that does
    // not exist and the names below are read through that pointer.
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.parameterState.state.getType().toString(), "QUOXquillmoth2");
}

TEST (QUOXAudioProcessor, VersionTextNamesTheKernelSetChosenAtStart)
{
    // The name of the kernel set is passed in, so all three texts are checked on any machine,
    // whatever its processor supports.
    struct Case
    {
        const char* kernelSet;
        const char* text;
    } cases[] = { { "AVX2", "v3.2.0 undefined Linux64 AVX2" }, { "AVX", "v3.2.0 undefined Linux64 AVX" }, { "SSE2", "v3.2.0 undefined Linux64 SSE2" } };
    for (const auto& c : cases)
        EXPECT_EQ (QUOXAudioProcessor::buildVersionText (c.kernelSet), c.text);

    // The label names what runs, not what the compiler was told: an AVX2 processor says AVX2.
    const auto chosen = juce::String (quoxcpu::kernelSetName (quoxcpu::runsAvx(), quoxcpu::runsAvx2()));
    EXPECT_EQ (QUOXAudioProcessor::buildVersionText(), "v3.2.0 undefined Linux64 " + chosen);
    // Applies in the child run started by the next test, and in any run with the variable set. The
    // text must then say SSE2 even on a processor with AVX2.
    if (std::getenv ("QUOX_SSE_ONLY") != nullptr)
    {
        EXPECT_EQ (QUOXAudioProcessor::buildVersionText(), "v3.2.0 undefined Linux64 SSE2");
    }
}

TEST (QUOXAudioProcessor, VersionTextSaysSSE2WhenTheEnvironmentKeepsTheFourLaneKernels)
{
    if (std::getenv ("QUOX_SSE_ONLY") != nullptr)
        GTEST_SKIP() << "this run is the one the test starts";
    // The choice is made as the program loads, so the case needs a program started with the
    // variable set: this test program, running the version tests alone.
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    juce::ChildProcess child;
    // env sets the variable for the child alone, so this process and its remaining tests keep
    // their own kernel choice.
    ASSERT_TRUE (child.start (juce::StringArray { "env", "QUOX_SSE_ONLY=1", self,
                                                  "--gtest_filter=QUOXAudioProcessor.VersionTextNamesTheKernelSetChosenAtStart:"
                                                  "QUOXCpuFeatures.*" }));
    // Reading returns once the child has closed its output, so it comes before the wait. It also
    // drains the pipe, which could otherwise fill up and stall the child.
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (QUOXWaitBound::kHangMs));
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    // An exit code of 0 is not proof enough, since a filter that matches no test also ends with 0.
    // The output must show that both tests ran and passed.
    for (const char* test : { "QUOXAudioProcessor.VersionTextNamesTheKernelSetChosenAtStart",
                              "QUOXCpuFeatures.ChosenKernelSetFollowsTheProcessorUnlessSseOnlyIsAsked" })
        EXPECT_TRUE (output.contains ("[       OK ] " + juce::String (test))) << test << "\n" << output;
}

TEST (QUOXAudioProcessor, AcceptsNoInputOrStereoToStereoOnly)
{
    struct Case
    {
        juce::AudioChannelSet in, out;
        bool supported;
    };
    // Mono output is accepted only in the case without an input; with an input present, stereo to
    // stereo is the one layout here that passes.
    const Case cases[] = {
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true },
        { juce::AudioChannelSet::disabled(), juce::AudioChannelSet::stereo(), true },
        { juce::AudioChannelSet::disabled(), juce::AudioChannelSet::mono(), true },
        { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), false },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), false },
        { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false },
    };
    QUOXAudioProcessor processor;
    for (auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (QUOXAudioProcessor, OutputsFiniteAudioForAnyBlock)
{
    QUOXAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    // The processor was prepared for 512 samples, so 4096 is eight times what it was told to
    // expect. It is kept across the sizes, which means that voices from earlier blocks may still
    // be sounding.
    for (int size : { 1, 32, 512, 4096 })
    {
        juce::AudioBuffer<float> buffer (2, size);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < size; ++i)
                buffer.setSample (ch, i, 0.5f);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        processor.processBlock (buffer, midi);
        // The assertion stops at the first bad sample; an expectation could print thousands of
        // lines for one block.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < size; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << size;
        // A magnitude of 4 is about 12 dB above full scale: room for a loud patch, while a runaway
        // signal still fails.
        EXPECT_LT (buffer.getMagnitude (0, size), 4.0f) << size;
    }
}

TEST (QUOXAudioProcessor, HostStateOfAnySizeNeverCrashes)
{
    QUOXAudioProcessor processor;
    juce::MemoryBlock good;
    processor.getStateInformation (good);
    EXPECT_GT (good.getSize(), 0u);

    // The fixed seed gives the same junk in each run, so a failure can be repeated.
    juce::Random random (42);
    for (int size : { 0, 1, 7, 8, 9, 100, 4096 })
    {
        juce::MemoryBlock junk ((size_t) size);
        for (size_t i = 0; i < junk.getSize(); ++i)
            junk[i] = (char) random.nextInt (256);
        processor.setStateInformation (junk.getData(), (int) junk.getSize());
    }
    // A truncated copy of a real state is refused too.
    processor.setStateInformation (good.getData(), (int) good.getSize() / 2);
    // A null pointer with a claimed size of 100 must be refused before anything is read through
    // it.
    processor.setStateInformation (nullptr, 100);
    // Getting this far is the result. The test makes no claim about what the processor holds after
    // the refused states.
    SUCCEED();
}

TEST (QUOXAudioProcessor, BypassTakesOverEditsAndTheNextBlockPreparesAgain)
{
    QUOXAudioProcessor processor;
    // prepareToPlay does not store the rate and block size in the JUCE base class. This call does,
    // as a host wrapper would, so getSampleRate and getBlockSize answer correctly later on.
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

    auto& settings = processor.engine.m_settingsObject;
    // Edits go into the changed copy and are announced through needsRecalc. The bypassed block
    // must still carry them over, which shows below as 9 steps in m_StepSeqData.
    settings.m_StepSeqData_changed[0].setStepSeqNumSteps (9, 25.0f, 65.0f);
    settings.m_StepSeqData_changed[0].needsRecalc = 1;
    processor.processBlockBypassed (buffer, midi);
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_TRUE (processor.wasBypassed.load());
    EXPECT_EQ (settings.m_StepSeqData[0].numSteps, 9);

    // The first normal block holds the engine and answers silence; the loader's worker prepares it
    // (which resets the tempo the last played block left) and lets it play again.
    settings.m_dBpm = 99.0;
    // Clears the buffer and then sets a single sample to 1, so the silence expected below has to
    // be written by processBlock and cannot be left over from the input.
    buffer.applyGain (0.0f);
    buffer.addSample (0, 0, 1.0f);
    processor.processBlock (buffer, midi);
    EXPECT_FALSE (processor.wasBypassed.load());
    EXPECT_TRUE (processor.processBlockCalled.load());
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
    // The worker writes the settings on its own thread, so they may be read only after it has
    // finished.
    QUOXPatchTestSupport::waitForLoaders (processor);
    EXPECT_FALSE (processor.engineSuspend.isSuspended());
    EXPECT_EQ (settings.m_dBpm.load(), 0.0);
    EXPECT_EQ (settings.m_iSampleRate, 48000);
    ASSERT_NE (processor.engine.getOutputRingBuffer(), nullptr);
    EXPECT_EQ (processor.engine.getOutputRingBuffer()->getLength(), 110250);
}

TEST (QUOXAudioProcessor, FirstStartWritesDefaultSettingsIntoTheDataFolder)
{
    QUOXTestFolder folder;
    // The constructor already reads and writes the settings file, so the override has to be in
    // place before the first processor exists.
    QUOXDataFolder::setOverride (folder.get());
    {
        // The inner scope ends the life of both processors before the override is cleared, so
        // nothing they do while being destroyed can reach the real data folder.
        QUOXAudioProcessor processor;
        const auto file = QUOXSettingsFile::getSettingsFile (folder.get());
        ASSERT_TRUE (file.existsAsFile());
        QUOXSettingsFile stored;
        ASSERT_EQ (stored.read (file, QUOXMidiCCMap::getParameterIDs (processor)), QUOXSettingsFile::ReadStatus::ok);
        EXPECT_EQ (stored.presetRootFolder, folder.get().getFullPathName() + "/Presets");
        EXPECT_EQ (stored.wavetableRootFolder, folder.get().getFullPathName() + "/Tables");
        EXPECT_EQ (stored.wavRootFolder, folder.get().getFullPathName() + "/Noises");
        EXPECT_EQ (stored.pluginWidth, 1420);
        EXPECT_EQ (stored.pluginHeight, 820);
        const auto& first = QUOXMidiCCMap::kDefaultMappings[0];
        // The map stores positions in the parameter id list, not ids, so the expected id is looked
        // up in the same list, ignoring case.
        EXPECT_EQ (processor.midiCCMap.getParameterIndex (first.controller),
                   QUOXMidiCCMap::getParameterIDs (processor).indexOf (first.parameterID, true));
        EXPECT_EQ (processor.getNumPrograms(), 1);
        EXPECT_EQ (processor.getProgramName (0), "SY Init Patch");

        // A second instance takes the stored folder over.
        processor.presetRootFolder = folder.child ("Elsewhere").getFullPathName();
        // The file must be written before the second processor is built, because that one takes
        // its folders from it during construction.
        ASSERT_TRUE (processor.writeSettingsToFile());
        QUOXAudioProcessor second;
        EXPECT_EQ (second.presetRootFolder, folder.child ("Elsewhere").getFullPathName());
    }
    QUOXDataFolder::clearOverride();
}

TEST (QUOXAudioProcessor, PrepareWaitsForALoadThatHoldsTheEngine)
{
    QUOXAudioProcessor processor;
    // A sample rate of 0 must leave the engine unprepared, yet the call still schedules the cached
    // editor.
    processor.prepareToPlay (0.0, 512);
    EXPECT_EQ (processor.engine.m_settingsObject.m_iExpectedSamplesPerBlock, 0); // nothing prepared
    EXPECT_TRUE (processor.cachedEditorScheduled.load());

    // Sets up by hand what a load during playback looks like: a block has been processed and the
    // engine is held.
    processor.processBlockCalled = true;
    processor.engineSuspend.raise();
    // Plays the part of the loader, which gives the engine back after 200 ms while holding the
    // callback lock.
    std::thread load ([&] {
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.engineSuspend.lower();
    });
    const auto started = std::chrono::steady_clock::now();
    processor.prepareToPlay (48000.0, 256);
    const auto waitedMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - started).count();
    load.join();
    // The thread may begin its sleep before the clock is started, so the measured wait can be a
    // little under 200 ms. The bound of 150 allows for that, and a call that did not wait would
    // still fall far below it.
    EXPECT_GE (waitedMs, 150.0);
    EXPECT_EQ (processor.engine.m_settingsObject.m_iSampleRate, 48000);
    EXPECT_EQ (processor.engine.m_settingsObject.m_iExpectedSamplesPerBlock, 256);
    EXPECT_FALSE (processor.engineSuspend.isSuspended());
    // The engine comes back with a fade still to play: 2000 samples, about 42 ms at 48000 Hz.
    EXPECT_EQ (processor.engineSuspend.fadeInSamplesLeft.load(), 2000);
}

TEST (QUOXAudioProcessor, SuspendedEngineAnswersWithSilenceAndTheAcknowledgement)
{
    QUOXAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    // Raised only after prepareToPlay, which may otherwise wait for a suspension that nobody here
    // would lower.
    processor.engineSuspend.raise();
    juce::AudioBuffer<float> buffer (2, 64);
    // The buffer starts out non-zero, so the silence checked below must have been written by the
    // suspended block.
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.engineSuspend.acknowledgeFlag.load(), 1);
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
    EXPECT_TRUE (midi.isEmpty());
}

TEST (QUOXAudioProcessor, UnparseableSettingsAreErrorState13AndKeptAside)
{
    QUOXTestFolder folder;
    QUOXDataFolder::setOverride (folder.get());
    const auto file = QUOXSettingsFile::getSettingsFile (folder.get());
    // The root element is never closed properly, so the XML cannot be parsed. The file is placed
    // before the constructor runs, since that is where it is read.
    file.replaceWithText ("<QUOXQuillmothSettingsV1.000><broken");
    {
        QUOXAudioProcessor processor;
        EXPECT_EQ (processor.errorState.load(), 13);
        EXPECT_EQ (processor.pluginHeight, 820); // the defaults
        QUOXSettingsFile stored;
        // The same path now reads without error: the constructor has put a fresh file with valid
        // settings in place of the broken one.
        EXPECT_EQ (stored.read (file, QUOXMidiCCMap::getParameterIDs (processor)), QUOXSettingsFile::ReadStatus::ok);
        int keptAside = 0;
        // Exactly one file must carry the mark, so the broken settings are neither lost nor kept
        // twice.
        for (const auto& name : folder.listNames())
            keptAside += name.contains ("unreadable") ? 1 : 0;
        EXPECT_EQ (keptAside, 1);
    }
    QUOXDataFolder::clearOverride();
}

TEST (QUOXAudioProcessor, ARefusedOverlongBlockRaisesErrorState25)
{
    QUOXAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    // Reset after prepareToPlay, so that only the processBlock call below can have raised it.
    processor.showErrorState = false;
    // 32769 is 32768 + 1. A new AudioBuffer has undefined content, hence the clear before it is
    // passed on.
    juce::AudioBuffer<float> buffer (2, 32769);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (processor.showErrorState.load());
    EXPECT_EQ (processor.errorState.load(), 25);
}
