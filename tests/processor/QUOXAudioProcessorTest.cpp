#include "processor/QUOXAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (QUOXAudioProcessor, IdentityAndBuses)
{
    QUOXAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Quillmoth2");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.parameterState.state.getType().toString(), "QUOXquillmoth2");
    EXPECT_EQ (QUOXAudioProcessor::buildVersionText(), "v3.2.0 undefined Linux64 SSE2");
}

TEST (QUOXAudioProcessor, AcceptsNoInputOrStereoToStereoOnly)
{
    struct Case
    {
        juce::AudioChannelSet in, out;
        bool supported;
    };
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
    for (int size : { 1, 32, 512, 4096 })
    {
        juce::AudioBuffer<float> buffer (2, size);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < size; ++i)
                buffer.setSample (ch, i, 0.5f);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        processor.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < size; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << size;
        EXPECT_LT (buffer.getMagnitude (0, size), 4.0f) << size;
    }
}

TEST (QUOXAudioProcessor, HostStateOfAnySizeNeverCrashes)
{
    QUOXAudioProcessor processor;
    juce::MemoryBlock good;
    processor.getStateInformation (good);
    EXPECT_GT (good.getSize(), 0u);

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
    processor.setStateInformation (nullptr, 100);
    SUCCEED();
}

TEST (QUOXAudioProcessor, BypassTakesOverEditsAndTheNextBlockPreparesAgain)
{
    QUOXAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

    auto& settings = processor.engine.m_settingsObject;
    settings.m_StepSeqData_changed[0].setStepSeqNumSteps (9, 25.0f, 65.0f);
    settings.m_StepSeqData_changed[0].needsRecalc = 1;
    processor.processBlockBypassed (buffer, midi);
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_TRUE (processor.wasBypassed.load());
    EXPECT_EQ (settings.m_StepSeqData[0].numSteps, 9);

    processor.processBlock (buffer, midi);
    EXPECT_FALSE (processor.wasBypassed.load());
    EXPECT_TRUE (processor.processBlockCalled.load());
    EXPECT_EQ (settings.m_iSampleRate, 48000);
    ASSERT_NE (processor.engine.getOutputRingBuffer(), nullptr);
    EXPECT_EQ (processor.engine.getOutputRingBuffer()->getLength(), 110250);
}
