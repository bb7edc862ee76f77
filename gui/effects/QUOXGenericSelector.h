#pragma once

#include "gui/controls/QUOXDragFX.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;
class QUOXGUINotifier;

// The effect list of one bus: one row per effect (row k belongs to effect k), laid out in the
// bus's processing order.
class QUOXGenericSelector : public juce::Component,
                            public juce::Button::Listener
{
public:
    QUOXGenericSelector (QUOXAudioProcessor* processor, QUOXAudioProcessorEditor* editor, QUOXGUINotifier* notifier, int busIndex);
    ~QUOXGenericSelector() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button* button) override;

    QUOXAudioProcessor* processor;
    QUOXAudioProcessorEditor* editor;
    QUOXGUINotifier* notifier;
    const int busIndex;
    juce::OwnedArray<QUOXDragFX> rows;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXGenericSelector)
};
