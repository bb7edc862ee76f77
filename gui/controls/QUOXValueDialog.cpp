/*
 * Common behaviour of the value dialogs: keys and buttons meet in buttonClicked, which calls the
 * derived class's applyAndClose or closes without applying.
 */
#include "gui/controls/QUOXValueDialog.h"

#include "gui/controls/QUOXDialogFieldFocus.h"
#include "gui/controls/QUOXValueDialogParts.h"

QUOXValueDialog::QUOXValueDialog (QUOXAudioProcessor* p, const juce::String& id, juce::Component* c)
    : processor (p), parameterID (id), control (c)
{
    okButton = QUOXValueDialogParts::makeButton ("c_OK", "OK", *this);
    cancelButton = QUOXValueDialogParts::makeButton ("c_Cancel", "Cancel", *this);
    // Covers Escape when no text field has the keyboard; inside a field,
    // textEditorEscapeKeyPressed handles it.
    cancelButton->addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
}

QUOXValueDialog::~QUOXValueDialog()
{
    setLookAndFeel (nullptr);
}

void QUOXValueDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (QUOXValueDialogParts::kBackground));
}

void QUOXValueDialog::keepKeyboardIn (juce::TextEditor& field)
{
    fieldFocus = std::make_unique<QUOXDialogFieldFocus> (field);
}

void QUOXValueDialog::close()
{
    QUOXValueDialogParts::closeBoxOf (*this);
}

void QUOXValueDialog::textEditorTextChanged (juce::TextEditor& field)
{
    // A refused field loses its mark as soon as the user edits it.
    field.removeColour (juce::TextEditor::outlineColourId);
    field.removeColour (juce::TextEditor::focusedOutlineColourId);
}

void QUOXValueDialog::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Going through the button gives Return the same path as a mouse click. triggerClick is
    // asynchronous, so the dialog isn't closed from inside the field's own key handling.
    okButton->triggerClick();
}

void QUOXValueDialog::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    cancelButton->triggerClick();
}

void QUOXValueDialog::buttonClicked (juce::Button* button)
{
    if (button == okButton.get())
        applyAndClose();
    else if (button == cancelButton.get())
        cancelAndClose();
}
