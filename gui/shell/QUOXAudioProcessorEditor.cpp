#include "gui/shell/QUOXAudioProcessorEditor.h"

#include "processor/QUOXAudioProcessor.h"

QUOXAudioProcessorEditor::QUOXAudioProcessorEditor (QUOXAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      m_versionText (QUOXAudioProcessor::buildVersionText())
{
    setSize (kDefaultWidth, kDefaultHeight);
}

QUOXAudioProcessorEditor::~QUOXAudioProcessorEditor() = default;

void QUOXAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1d22));
    g.setColour (juce::Colours::white);
    g.setFont (40.0f);
    g.drawText ("Quillmoth2", getLocalBounds().removeFromTop (getHeight() / 2), juce::Justification::centredBottom);
    g.setFont (16.0f);
    g.drawText (m_versionText, getLocalBounds().removeFromBottom (getHeight() / 2).removeFromTop (40),
                juce::Justification::centred);
}
