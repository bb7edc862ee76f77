#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Keeps the keyboard with the value field of a dialog in a call-out box while the box is up, so
// that typing replaces the selected value and Return is OK however the dialog was opened. The box
// is modal and takes the keys that reach it, but the focus stays where the opening left it: on
// the control under the menu, or with whatever the window gives it back to when it is focused
// again after the menu closes. Both land outside the box, where keys never arrive. Message thread only.
class QUOXDialogFieldFocus : private juce::FocusChangeListener
{
public:
    explicit QUOXDialogFieldFocus (juce::TextEditor& field);
    ~QUOXDialogFieldFocus() override;

    // Gives the field the focus (its whole text selected) when it is on screen and does not have it.
    void focusField();

private:
    void globalFocusChanged (juce::Component* focused) override;

    juce::TextEditor& field;
    juce::Component::SafePointer<juce::TextEditor> safeField;

    JUCE_DECLARE_NON_COPYABLE (QUOXDialogFieldFocus)
};
