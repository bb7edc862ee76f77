#pragma once

#include "gui/panels/QUOXPanelTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QUOXAudioProcessor;
class QUOXOscilloscope;
class QUOXAudioProcessorEditor;
class QUOXWaveTableEditorComponent;

// The panel of one oscillator bank: the wavetable display area and the bank's 19 controls with
// their captions. Written once: its controls carry the ids without the bank suffix, and
// bindParameterControls attaches them to the bank "OscA" to "OscD", which also becomes the
// panel's component ID (the display and the title read it).
class QUOXOscillatorComponent : public juce::Component,
                                public juce::Slider::Listener,
                                public juce::ComboBox::Listener,
                                public juce::Button::Listener
{
public:
    QUOXOscillatorComponent (QUOXAudioProcessorEditor* editor, QUOXAudioProcessor* processor);
    ~QUOXOscillatorComponent() override;

    void bindParameterControls (const juce::String& suffix);
    // "OSC A" to "OSC D" for a bound panel, empty otherwise.
    static juce::String titleForSuffix (const juce::String& suffix);

    void lookAndFeelChanged() override { setOpaque (true); }
    void paint (juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged (juce::Slider*) override {}
    void comboBoxChanged (juce::ComboBox*) override {}
    void buttonClicked (juce::Button*) override {}

    QUOXAudioProcessorEditor* editor = nullptr;
    QUOXAudioProcessor* processor = nullptr;
    // The bank's wavetable display; it reads the bank from this panel's component ID.
    std::unique_ptr<QUOXOscilloscope> c_audioOscilloscope;
    juce::Label* title = nullptr;

private:
    // The WT EDITOR page of the main frame that holds this panel; null outside a frame.
    QUOXWaveTableEditorComponent* wavetableEditorPage() const;

    juce::OwnedArray<juce::Component> children;
    std::vector<QUOXPanelTable::Built> built;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXOscillatorComponent)
};
