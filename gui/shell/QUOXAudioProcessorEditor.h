#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class QUOXAudioProcessor;

// The editor window. Until the full editor lands it shows the product and version.
class QUOXAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int kDefaultWidth = 1420;
    static constexpr int kDefaultHeight = 820;

    explicit QUOXAudioProcessorEditor (QUOXAudioProcessor& owner);
    ~QUOXAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;

private:
    juce::String m_versionText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXAudioProcessorEditor)
};
