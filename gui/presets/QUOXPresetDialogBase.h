#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QUOXAudioProcessor;
class QUOXPresetComponent;

// What the rename and tags dialogs share: a text field, OK and Cancel in a call-out box over the
// browser; Return clicks OK, Escape Cancel. OK runs apply, which acts on the preset presetID
// (the row the menu was opened on); a refusal or failure shows its message in the browser.
class QUOXPresetDialogBase : public juce::Component,
                             public juce::TextEditor::Listener,
                             public juce::Button::Listener
{
public:
    QUOXPresetDialogBase (QUOXAudioProcessor* processor, QUOXPresetComponent* presetComponent, const juce::String& presetID);
    ~QUOXPresetDialogBase() override;

    void paint (juce::Graphics& g) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override { okButton->triggerClick(); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { cancelButton->triggerClick(); }
    // Characters the skin's face lacks show in a system face that has them.
    void textEditorTextChanged (juce::TextEditor&) override;
    // The skin's font of the field, which its text is shown in where that face has the characters.
    void setFieldFont (const juce::Font& font);
    void buttonClicked (juce::Button* button) override;

    QUOXAudioProcessor* processor = nullptr;
    QUOXPresetComponent* presetComponent = nullptr;
    juce::String presetID;
    std::unique_ptr<juce::TextEditor> textField;
    std::unique_ptr<juce::TextButton> okButton, cancelButton;

protected:
    // The action of OK: the empty text when it succeeded, else the message to show.
    virtual juce::String apply() = 0;
    void placeButtons();

private:
    void close();

    juce::Font fieldFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXPresetDialogBase)
};
