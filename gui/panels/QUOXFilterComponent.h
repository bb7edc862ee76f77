#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;
class QUOXFilterDisplay;

// The FILTER tab: one row of twelve controls per filter slot (switch, type, mix, drive, cutoff,
// resonance, scale, gain, envelope, envelope amount, two routings) with their captions, the column
// headers, the response display and the maximize button. Every change of a filter control asks
// the display for a new curve.
class QUOXFilterComponent : public juce::Component,
                            public juce::Slider::Listener,
                            public juce::Button::Listener,
                            public juce::ComboBox::Listener
{
public:
    QUOXFilterComponent (QUOXAudioProcessorEditor* editor, QUOXAudioProcessor* processor);
    ~QUOXFilterComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox*) override;

    QUOXFilterDisplay* getDisplay() const { return display; }
    juce::Button* getMaximizeButton() const { return maximizeButton; }

    QUOXAudioProcessorEditor* editor = nullptr;
    QUOXAudioProcessor* processor = nullptr;

    // What a child is, for the layout: a parameter control of a member and filter, a caption of a
    // member and filter, a column header, the display or the maximize button.
    struct Item
    {
        char kind; // 'k' knob, 's' switch, 'c' combo box, 'l' caption, 'h' header, 'd' display, 'm' maximize
        juce::String member;
        int filter;
        juce::Component* component;
    };
    std::vector<Item> items;

private:
    juce::OwnedArray<juce::Component> children;
    QUOXFilterDisplay* display = nullptr;
    juce::Button* maximizeButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXFilterComponent)
};
