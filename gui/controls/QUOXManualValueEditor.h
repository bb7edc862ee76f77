#pragma once

#include "gui/controls/QUOXValueDialog.h"

class QUOXAudioProcessor;

// "Type in value": one field; OK sets the parameter from the typed text (or a plain slider to the
// typed number). Lives inside a call-out box that points at the control.
class QUOXManualValueEditor : public QUOXValueDialog
{
public:
    static constexpr int kDesignWidth = 300;
    static constexpr int kDesignHeight = 30;

    QUOXManualValueEditor (QUOXAudioProcessor* processor, const juce::String& parameterID, juce::Component* control);

    // Builds the dialog for the control, sized to the window's zoom and filled with the value
    // text, and launches its call-out box in the control's main frame.
    static void open (QUOXAudioProcessor& processor, const juce::String& parameterID, juce::Component& control, const juce::String& valueText);
    // The dialog as open would show it, without a box (for the tests and for open).
    static std::unique_ptr<QUOXManualValueEditor> create (QUOXAudioProcessor& processor, const juce::String& parameterID,
                                                          juce::Component& control, const juce::String& valueText);

    void resized() override;

    bool applyAndClose() override;

    std::unique_ptr<juce::TextEditor> textEditor;

private:
    juce::String initialText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXManualValueEditor)
};
