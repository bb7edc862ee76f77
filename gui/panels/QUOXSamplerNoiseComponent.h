#pragma once

#include "gui/panels/QUOXPanelTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;

// The sampler half ("SAMPLER") and the noise half ("NOISE") of the generator column: 27 controls
// bound to their parameters, with captions. The switches enable or disable no other control.
class QUOXSamplerNoiseComponent : public juce::Component,
                                  public juce::Slider::Listener,
                                  public juce::Button::Listener,
                                  public juce::ComboBox::Listener
{
public:
    QUOXSamplerNoiseComponent (QUOXAudioProcessorEditor* editor, QUOXAudioProcessor* processor);
    ~QUOXSamplerNoiseComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged (juce::Slider*) override {}
    void buttonClicked (juce::Button*) override {}
    void comboBoxChanged (juce::ComboBox*) override {}

    QUOXAudioProcessorEditor* editor = nullptr;
    QUOXAudioProcessor* processor = nullptr;

private:
    juce::OwnedArray<juce::Component> children;
    std::vector<QUOXPanelTable::Built> built;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXSamplerNoiseComponent)
};
