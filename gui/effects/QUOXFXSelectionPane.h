/*
 * Declares the left column as a component that owns its controls and listens to the slider and the
 * combo box with empty handlers, since parameter binding carries their values.
 */
#pragma once

#include "gui/controls/QUOXParameterComboBox.h"
#include "gui/controls/QUOXParameterSlider.h"
#include "gui/effects/QUOXGenericSelector.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;
class QUOXGUINotifier;

// The left column of an effects page: the bus's mono low cut and routing, and its effect list.
class QUOXFXSelectionPane : public juce::Component,
                            public juce::Slider::Listener,
                            public juce::ComboBox::Listener
{
public:
    QUOXFXSelectionPane (QUOXAudioProcessorEditor* editor, QUOXAudioProcessor* processor, int busIndex, QUOXGUINotifier* notifier);
    ~QUOXFXSelectionPane() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    // The bound parameters do the work.
    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override {}
    void comboBoxChanged (juce::ComboBox*) override {}

    QUOXAudioProcessorEditor* editor;
    QUOXAudioProcessor* processor;
    // Zero-based, while the parameter suffixes count from one: index 2 binds the "_Bus3" ids.
    const int busIndex;
    // Not owned; the page that holds this pane passes itself, so it outlives the pane.
    QUOXGUINotifier* notifier;
    std::unique_ptr<juce::Label> monoCutLabel;
    std::unique_ptr<QUOXParameterSlider> monoSlider;
    // Public because the page calls its resized() directly after a reorder, when no bounds change
    // would trigger it.
    std::unique_ptr<QUOXGenericSelector> selector;
    std::unique_ptr<QUOXParameterComboBox> routingCombo;
    std::unique_ptr<juce::Label> routingLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXFXSelectionPane)
};
