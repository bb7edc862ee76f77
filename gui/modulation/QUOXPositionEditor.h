#pragma once

#include "gui/controls/QUOXDialogFieldFocus.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QUOXAudioProcessor;
class QUOXMSEGEditor;
class QUOXStepSeqEditor;

// The small dialog in which the user types the x or y value of an MSEG control point or a step's height: a one-line
// field with "OK" and "Cancel", shown in a call-out box that owns it. OK writes the value, clamped,
// into the edited record through the MSEG editor (which re-checks the point under the record's
// lock) and closes. Text that reads as no finite number ("nan", "inf", 1e999) is refused: nothing
// is written and the dialog stays open with the text selected. Message thread only.
class QUOXPositionEditor : public juce::Component,
                           public juce::TextEditor::Listener,
                           public juce::Button::Listener
{
public:
    QUOXPositionEditor (QUOXAudioProcessor* processor, QUOXMSEGEditor* msegEditor, bool isXValue, int index, float value);
    // The step form: the height of step `index` of a step-sequencer pattern.
    QUOXPositionEditor (QUOXAudioProcessor* processor, QUOXStepSeqEditor* stepSeqEditor, int index, float value);
    ~QUOXPositionEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void buttonClicked (juce::Button*) override;

    void setValueText (const juce::String& text);

    // The typed text as a number: a leading decimal number, 0 for text without one; NaN or an
    // infinity when the text reads as such (which apply() refuses).
    static float parseValue (const juce::String& text);

    // OK: true when the dialog closed (written, or nothing left to write to), false when refused.
    bool apply();

    juce::TextEditor& getTextField() noexcept { return textField; }
    juce::TextButton& getOKButton() noexcept { return okButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

private:
    void build();
    void close();

    QUOXAudioProcessor* processor = nullptr;
    float initialValue = 0.0f;
    juce::Component::SafePointer<QUOXMSEGEditor> msegEditor;
    juce::Component::SafePointer<QUOXStepSeqEditor> stepSeqEditor;
    bool isXValue = false;
    int index = 0;
    juce::TextEditor textField { "c_textEditor" };
    juce::TextButton okButton { "c_OK" };
    juce::TextButton cancelButton { "c_Cancel" };
    QUOXDialogFieldFocus fieldFocus { textField };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXPositionEditor)
};
