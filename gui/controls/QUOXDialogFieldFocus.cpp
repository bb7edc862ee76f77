#include "gui/controls/QUOXDialogFieldFocus.h"

QUOXDialogFieldFocus::QUOXDialogFieldFocus (juce::TextEditor& f) : field (f), safeField (&f)
{
    // Selecting all on every focus gain would throw away what was typed before a late return of
    // the window's focus: the opener selects the value once, and the selection survives focus.
    field.setSelectAllWhenFocused (false);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    field.addComponentListener (this);
    watchBox();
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
    if (auto* b = box.getComponent())
        b->removeKeyListener (this);
    if (safeField != nullptr)
        field.removeComponentListener (this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void QUOXDialogFieldFocus::focusField()
{
    if (field.isShowing() && ! field.hasKeyboardFocus (false))
        field.grabKeyboardFocus();
}

void QUOXDialogFieldFocus::componentParentHierarchyChanged (juce::Component&)
{
    watchBox();
}

void QUOXDialogFieldFocus::watchBox()
{
    auto* now = field.findParentComponentOfClass<juce::CallOutBox>();
    if (now == box.getComponent())
        return;
    if (auto* old = box.getComponent())
        old->removeKeyListener (this);
    box = now;
    if (now != nullptr)
        now->addKeyListener (this);
}

bool QUOXDialogFieldFocus::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // While the focus is outside the box (on a component the box blocks), the window gives the
    // box the keys: they were typed for the field. Keys the box's own buttons had pass by.
    auto* b = box.getComponent();
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (b == nullptr || ! field.isShowing() || field.hasKeyboardFocus (false) || (focused != nullptr && b->isParentOf (focused)))
        return false;
    focusField();
    return field.keyPressed (key);
}

void QUOXDialogFieldFocus::globalFocusChanged (juce::Component* focused)
{
    // Only focus that went where no key can reach is taken back: the box's own buttons (Tab) and
    // another window's modal dialog above this one keep theirs.
    if (focused == nullptr || focused == &field || ! field.isShowing())
        return;
    if (auto* b = field.findParentComponentOfClass<juce::CallOutBox>(); b == nullptr || b->isParentOf (focused))
        return;
    if (focused->isCurrentlyBlockedByAnotherModalComponent() && ! field.isCurrentlyBlockedByAnotherModalComponent())
        focusField();
}
