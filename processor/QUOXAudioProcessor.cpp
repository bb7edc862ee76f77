#include "processor/QUOXAudioProcessor.h"

#include "engine/parameters/CQUOXParamState.h"
#include "gui/shell/QUOXAudioProcessorEditor.h"

QUOXAudioProcessor::QUOXAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), false)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), false)),
      parameterState (*this, &undoManager),
      engine (this)
{
    m_paramState = std::make_shared<CQUOXParamState>();
    engine.m_settingsObject.m_paramState = m_paramState;

    engine.createAllParameters (parameterState);

    parameterState.state = juce::ValueTree ("QUOXquillmoth2");
    undoManager.clearUndoHistory();
    undoManager.beginNewTransaction ("");

    uiUpdateFlags[0] = true;
    initCompleted = true;
}

QUOXAudioProcessor::~QUOXAudioProcessor() = default;

void QUOXAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    if (! (sampleRate > 0.0) || samplesPerBlock <= 0)
        return;
    engine.prepareForPlay (samplesPerBlock, sampleRate);
}

bool QUOXAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const int inputs = layouts.getMainInputChannels();
    if (inputs == 0)
        return true;
    return inputs == 2 && layouts.getMainOutputChannels() == 2;
}

void QUOXAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    processBlockCalled = true;
    if (wasBypassed.exchange (false))
        prepareToPlay (getSampleRate(), getBlockSize());

    // Output channels that carry no input start silent.
    for (int ch = getTotalNumInputChannels(); ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    for (const auto event : midi)
    {
        const auto message = event.getMessage();
        if (message.isControllerOfType (0))
            midiBank = message.getControllerValue();
    }

    bool isPlaying = false, isLooping = false;
    double ppqPosition = 0.0, loopStart = 0.0, loopEnd = 0.0, lastBarStart = 0.0, bpm = 120.0;
    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            isPlaying = position->getIsPlaying();
            isLooping = position->getIsLooping();
            ppqPosition = position->getPpqPosition().orFallback (0.0);
            lastBarStart = position->getPpqPositionOfLastBarStart().orFallback (0.0);
            bpm = position->getBpm().orFallback (120.0);
            if (const auto loop = position->getLoopPoints())
            {
                loopStart = loop->ppqStart;
                loopEnd = loop->ppqEnd;
            }
        }
    }

    engine.processAudioBuffer (buffer, midi, isPlaying, isLooping, ppqPosition, loopStart, loopEnd, lastBarStart, bpm);

    const int numSamples = buffer.getNumSamples();
    vuMeterSource.measureBlock (buffer, numSamples, (int64_t) juce::Time::currentTimeMillis());
    if (auto* ring = engine.getOutputRingBuffer())
        ring->append (buffer, numSamples);

    midi.clear();
}

void QUOXAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    midi.clear();
    wasBypassed = true;
    // Edited wavetables and modulation data are still taken over, so the editor stays in step.
    engine.finishBlock();
}

juce::AudioProcessorEditor* QUOXAudioProcessor::createEditor()
{
    return new QUOXAudioProcessorEditor (*this);
}

void QUOXAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameterState.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void QUOXAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;
    auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml != nullptr && xml->hasTagName (parameterState.state.getType()))
        parameterState.replaceState (juce::ValueTree::fromXml (*xml));
}

juce::String QUOXAudioProcessor::buildVersionText()
{
    const auto type = juce::PluginHostType::getPluginLoadedAs();
    const juce::String wrapper = type == juce::AudioProcessor::wrapperType_Standalone ? "Standalone"
                                 : type == juce::AudioProcessor::wrapperType_VST3     ? "VST3"
                                                                                      : "undefined";
    juce::String text = "v" + juce::String (JucePlugin_VersionString) + " " + wrapper + " Linux64";
#if ! defined (__AVX__)
    text << " SSE2";
#endif
    return text;
}

void QUOXAudioProcessor::setParameterText (const juce::String& parameterID, const juce::String& text, bool silent)
{
    auto* parameter = parameterState.getParameter (parameterID);
    if (parameter == nullptr)
        return;
    const float normalised = parameter->getValueForText (text);
    if (silent)
        parameter->setValue (normalised);
    else
        parameter->setValueNotifyingHost (normalised);
}

void QUOXAudioProcessor::requestFullUIUpdate()
{
    uiUpdateFlags[0] = true;
    uiUpdateFlags[1] = true;
    uiUpdateFlags[2] = false;
    uiUpdateFlags[3] = false;
    uiUpdateParameter[0] = -1;
    uiUpdateParameter[1] = -1;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QUOXAudioProcessor();
}
