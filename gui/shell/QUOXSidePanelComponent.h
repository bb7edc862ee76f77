#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;
class QUOXDragSource;
class QUOXParameterSlider;

// The content of the "Modulation Sources" side panel: one drag tile per modulation source and
// the four custom modulator knobs, each with its tile below it.
class QUOXSidePanelComponent : public juce::Component,
                               public juce::Slider::Listener
{
public:
    QUOXSidePanelComponent (QUOXAudioProcessorEditor* editor, QUOXAudioProcessor* processor);
    ~QUOXSidePanelComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged (juce::Slider*) override {}

    // Writes the current preset's custom modulator names into the four custom tiles' captions.
    void showCustomModulatorNames();
    QUOXDragSource* getCustomModulatorTile (int index) const;

    QUOXAudioProcessorEditor* editor = nullptr;
    QUOXAudioProcessor* processor = nullptr;
    // In creation (and drawing) order.
    juce::OwnedArray<juce::Component> children;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXSidePanelComponent)
};
