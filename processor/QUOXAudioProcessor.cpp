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
    if (sampleRate <= 0.0 || samplesPerBlock <= 0)
        return;
    engine.prepareToPlay (sampleRate, samplesPerBlock);
}

bool QUOXAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const int inputs = layouts.getMainInputChannels();
    if (inputs == 0)
        return true;
    return inputs == 2 && layouts.getMainOutputChannels() == 2;
}

void QUOXAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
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
