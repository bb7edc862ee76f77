#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;
class QUOXOscillatorComponent;
class QUOXSamplerNoiseComponent;

// The oscillator column: the panels of banks A to D, bound to their banks, above the sampler and
// noise panel.
class QUOXGeneratorsComponent : public juce::Component
{
public:
    QUOXGeneratorsComponent (QUOXAudioProcessorEditor* editor, QUOXAudioProcessor* processor);
    ~QUOXGeneratorsComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    QUOXAudioProcessorEditor* editor = nullptr;
    QUOXAudioProcessor* processor = nullptr;
    std::unique_ptr<QUOXOscillatorComponent> oscillatorAComponent, oscillatorBComponent, oscillatorCComponent, oscillatorDComponent;
    std::unique_ptr<QUOXSamplerNoiseComponent> samplerNoiseComponent;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXGeneratorsComponent)
};
