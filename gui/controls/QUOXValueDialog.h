#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QUOXAudioProcessor;
class QUOXDialogFieldFocus;

// What both value dialogs share: the processor, the parameter and the control they edit, the OK
// and Cancel buttons, Return as OK and Escape as Cancel, and closing the call-out box around them.
class QUOXValueDialog : public juce::Component,
                        protected juce::TextEditor::Listener,
                        protected juce::Button::Listener
{
public:
    QUOXValueDialog (QUOXAudioProcessor* processor, const juce::String& parameterID, juce::Component* control);
    ~QUOXValueDialog() override;

    void paint (juce::Graphics& g) override;

    // OK: applies the fields and closes; false (and the dialog stays open) when a field was refused.
    virtual bool applyAndClose() = 0;
    void cancelAndClose() { close(); }

    QUOXAudioProcessor* processor;
    juce::String parameterID;
    juce::Component::SafePointer<juce::Component> control;
    std::unique_ptr<juce::TextButton> okButton;
    std::unique_ptr<juce::TextButton> cancelButton;

protected:
    void close();
    // The field that holds the keyboard while the dialog is up (the first one of the dialog).
    void keepKeyboardIn (juce::TextEditor& field);

private:
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override {}
    void buttonClicked (juce::Button* button) override;

    std::unique_ptr<QUOXDialogFieldFocus> fieldFocus;

    JUCE_DECLARE_NON_COPYABLE (QUOXValueDialog)
};
