#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;

// The FX tab: one page per effect bus ("BUS1" to "BUS3") in an inner tab host, and the maximize
// button. The mouse wheel over the bus tabs switches pages, at most once per 50 ms.
class QUOXFXComponent : public juce::Component,
                        public juce::Button::Listener
{
public:
    static constexpr int kWheelIntervalMs = 50;

    QUOXFXComponent (QUOXAudioProcessorEditor* editor, QUOXAudioProcessor* processor);
    ~QUOXFXComponent() override;

    // Lays every bus page out again in its bus's effect order.
    void updateAllBusPanes();
    // The wheel rule on its own: a positive delta the next bus, a negative one the previous,
    // wrapping; false when the event came too soon after the last switch.
    bool wheelSwitchBus (float deltaY, juce::int64 timeMs);

    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    QUOXAudioProcessorEditor* editor = nullptr;
    QUOXAudioProcessor* processor = nullptr;
    juce::int64 lastTabWheelTime = 0;
    std::unique_ptr<juce::TabbedComponent> busTabs;
    std::unique_ptr<juce::Button> maximizeButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXFXComponent)
};
