#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Keeps the keyboard with the value field of a dialog in a call-out box while the box is up, so
// that typing replaces the selected value and Return is OK however the dialog was opened. The box
// is modal and takes the keys that reach it, but the focus stays where the opening left it: on
// the control under the menu, or with whatever the window gives it back to when it is focused
// again after the menu closes. Both land outside the box, where keys never arrive.
//
// The window's focus can come back at any moment after the box is up (a window manager hands it
// back some time after the menu's window goes; some servers only with the first key typed), and
// it then goes to the component that had it before the menu, for a moment, until the focus
// callback brings it back to the field. Keys typed in that moment come to the box: they are
// handed on to the field, and the field keeps what was typed when it gets the focus back (it
// selects its whole text only once, when the dialog opens). Message thread only.
class QUOXDialogFieldFocus : private juce::FocusChangeListener,
                             private juce::ComponentListener,
                             private juce::KeyListener
{
public:
    explicit QUOXDialogFieldFocus (juce::TextEditor& field);
    ~QUOXDialogFieldFocus() override;

    // Gives the field the focus when it is on screen and does not have it; what it holds and
    // what of it is selected stay as they are.
    void focusField();

private:
    void globalFocusChanged (juce::Component* focused) override;
    void componentParentHierarchyChanged (juce::Component&) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void watchBox();

    juce::TextEditor& field;
    juce::Component::SafePointer<juce::TextEditor> safeField;
    juce::Component::SafePointer<juce::CallOutBox> box;

    JUCE_DECLARE_NON_COPYABLE (QUOXDialogFieldFocus)
};
