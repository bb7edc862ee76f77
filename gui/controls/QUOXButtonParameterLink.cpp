/*
 * Carries values both ways between a button and a parameter, with ignoreCallbacks keeping the two
 * directions from feeding each other.
 */
#include "gui/controls/QUOXButtonParameterLink.h"

QUOXButtonParameterLink::QUOXButtonParameterLink (juce::RangedAudioParameter& parameter, juce::Button& b, juce::UndoManager* undoManager)
    : button (b), link (parameter, undoManager, [this] (float v) { showValue (v); })
{
    link.sendInitialUpdate();
    button.addListener (this);
}

QUOXButtonParameterLink::~QUOXButtonParameterLink()
{
    button.removeListener (this);
}

void QUOXButtonParameterLink::showValue (float value)
{
    // The synchronous notification can reach buttonClicked before setToggleState returns;
    // unguarded, it would write the value back as a new gesture.
    const juce::ScopedValueSetter<bool> guard (ignoreCallbacks, true);
    button.setToggleState (value >= 0.5f, juce::sendNotificationSync);
}

void QUOXButtonParameterLink::buttonClicked (juce::Button*)
{
    if (ignoreCallbacks)
        return;
    link.setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}
