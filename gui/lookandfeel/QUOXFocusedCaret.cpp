#include "gui/lookandfeel/QUOXFocusedCaret.h"

QUOXFocusedCaret::QUOXFocusedCaret (juce::Component* keyFocusOwner) : juce::CaretComponent (keyFocusOwner), owner (keyFocusOwner)
{
}

QUOXFocusedCaret::~QUOXFocusedCaret()
{
    blink.stopTimer();
}

bool QUOXFocusedCaret::shouldShow() const
{
    return owner == nullptr || (owner->hasKeyboardFocus (false) && ! owner->isCurrentlyBlockedByAnotherModalComponent());
}

void QUOXFocusedCaret::setCaretPosition (const juce::Rectangle<int>& characterArea)
{
    // A placed caret shows at once and blinks from there, so that a moved caret is seen where it is.
    if (owner == nullptr || owner->hasKeyboardFocus (false))
        blink.startTimer (kBlinkIntervalMs);
    else
        blink.stopTimer();
    setVisible (shouldShow());
    setBounds (characterArea.withWidth (2));
}
