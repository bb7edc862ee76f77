// What hosts do to an instrument: every common rate and block size, blocks of varying length,
// automation while playing, state saves and restores while playing, bypass, release and prepare
// again, several instances at once on different threads, programs by any index.
#include "QUOXPatchTestSupport.h"

#include <atomic>
#include <thread>

using namespace QUOXPatchTestSupport;

namespace
{
bool renderFinite (QUOXAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int numSamples, juce::MidiBuffer& midi)
{
    juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, numSamples);
    view.clear();
    const juce::ScopedLock lock (processor.getCallbackLock());
    processor.processBlock (view, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (view.getSample (ch, i)))
                return false;
    return true;
}
} // namespace

TEST (QUOXHostRobustness, EveryRateAndBlockSizeThenVaryingBlocks)
{
    QUOXAudioProcessor processor;
    juce::Random random (1);
    juce::MidiBuffer midi;
    for (double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
        for (int size : { 1, 2, 17, 64, 512, 1000, 4096 })
        {
            processor.setRateAndBufferSizeDetails (rate, size);
            processor.prepareToPlay (rate, size);
            juce::AudioBuffer<float> buffer (2, size);
            for (int block = 0; block < 8; ++block)
            {
                midi.clear();
                if (block == 1)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
                ASSERT_TRUE (renderFinite (processor, buffer, block == 0 ? size : 1 + random.nextInt (size), midi)) << rate << " " << size;
            }
            processor.releaseResources();
        }
    EXPECT_EQ (processor.engine.m_settingsObject.m_iSampleRate, 192000);
}

TEST (QUOXHostRobustness, AutomationStatesBypassAndPreparesWhilePlaying)
{
    QUOXAudioProcessor processor;
    QUOXAudioProcessor other;
    changeEverything (other, 77);
    juce::MemoryBlock otherState;
    other.getStateInformation (otherState);

    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> stop { false }, settling { false }, finite { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::Random random (2);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        auto& parameters = processor.getParameters();
        while (! stop)
        {
            // Host automation arrives on the audio thread.
            for (int i = 0; i < 8 && ! settling; ++i)
                parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());
            if (! settling && random.nextInt (10) == 0)
            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                processor.processBlockBypassed (buffer, midi);
            }
            else if (! renderFinite (processor, buffer, 1 + random.nextInt (256), midi))
                finite = false;
            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    });

    for (int round = 0; round < 6; ++round)
    {
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        processor.setStateInformation (otherState.getData(), (int) otherState.getSize());
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
        processor.releaseResources();
        processor.prepareToPlay (round % 2 == 0 ? 96000.0 : 48000.0, 256);
        for (int index : { -3, 0, 1, 500, 9999 })
            processor.setCurrentProgram (index);
    }
    // The audio thread keeps answering, with plain blocks, until the last load and the preparation
    // that follows a bypass have ended: both wait for its answer, and on a busy machine some are
    // still waiting when the rounds end. A bypassed block just before the settling asks for its
    // preparation only in the next plain block, so two of those come first.
    settling = true;
    const int blocksAtSettling = blocks.load();
    for (int waited = 0; waited < QUOXWaitBound::kHangMs && blocks.load() < blocksAtSettling + 2; waited += 2)
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    waitForLoaders (processor);
    stop = true;
    audio.join();
    EXPECT_TRUE (finite.load());
    EXPECT_GT (blocks.load(), 10);
    EXPECT_FALSE (processor.engineSuspend.isSuspended());
    EXPECT_EQ (processor.pendingPatchLoads, 0);
}

TEST (QUOXHostRobustness, InstancesMadeAndDestroyedOnSeveralThreadsAtOnce)
{
    std::atomic<int> failures { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([t, &failures] {
            for (int round = 0; round < 2; ++round)
            {
                QUOXAudioProcessor processor;
                processor.setRateAndBufferSizeDetails (44100.0, 128);
                processor.prepareToPlay (44100.0, 128);
                randomiseParameters (processor, t * 10 + round);
                juce::MemoryBlock state;
                processor.getStateInformation (state);
                QUOXAudioProcessor copy;
                copy.setStateInformation (state.getData(), (int) state.getSize());
                for (int i = 0; i < processor.getParameters().size(); ++i)
                    if (QUOXPatchFormat::parameterText (parameter (processor, i)) != QUOXPatchFormat::parameterText (parameter (copy, i))
                        && ! parameter (processor, i).paramID.startsWith ("m_f"))
                        ++failures;
                juce::AudioBuffer<float> buffer (2, 128);
                juce::MidiBuffer midi;
                if (! renderFinite (processor, buffer, 128, midi))
                    ++failures;
                processor.setCurrentProgram (0); // a load still running when the instance goes
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ (failures.load(), 0);
}
