#include "gui/controls/QUOXDialogFieldFocus.h"

QUOXDialogFieldFocus::QUOXDialogFieldFocus (juce::TextEditor& f) : field (f), safeField (&f)
{
    field.setSelectAllWhenFocused (true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    // The dialog is shown by the code that made it, and a closing menu hands the focus back only
    // after that: the first try comes once those have run.
    // (The field and this are members of one dialog: while the field lives, so does this.)
    juce::MessageManager::callAsync ([this, safe = safeField] {
        if (safe != nullptr)
            focusField();
    });
}

QUOXDialogFieldFocus::~QUOXDialogFieldFocus()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void QUOXDialogFieldFocus::focusField()
{
    if (field.isShowing() && ! field.hasKeyboardFocus (false))
        field.grabKeyboardFocus();
}

void QUOXDialogFieldFocus::globalFocusChanged (juce::Component* focused)
{
    // Only focus that went where no key can reach is taken back: the box's own buttons (Tab) and
    // another window's modal dialog above this one keep theirs.
    if (focused == nullptr || focused == &field || ! field.isShowing())
        return;
    if (auto* box = field.findParentComponentOfClass<juce::CallOutBox>(); box == nullptr || box->isParentOf (focused))
        return;
    if (focused->isCurrentlyBlockedByAnotherModalComponent() && ! field.isCurrentlyBlockedByAnotherModalComponent())
        focusField();
}
