/*
 * Keeps a combo box and its parameter in step in both directions. setValue turns a parameter value
 * into an item id, and comboBoxChanged turns a selected id back into a normalised value for the
 * link. Both rely on ids running from 1 to the item count.
 */
#include "gui/controls/QUOXPimpl.h"

#include "gui/controls/QUOXParameterComboBox.h"

QUOXPimpl::QUOXPimpl (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, QUOXParameterComboBox& box)
    : QUOXAttachedControlBase (state, parameterID), attachedComboBox (box)
{
    // The first value is shown before listening starts, so it cannot come back as a user's choice.
    if (link != nullptr)
        link->sendInitialUpdate();
    attachedComboBox.addListener (this);
}

QUOXPimpl::~QUOXPimpl()
{
    attachedComboBox.removeListener (this);
}

int QUOXPimpl::countItems (juce::PopupMenu& menu)
{
    int n = 0;
    juce::PopupMenu::MenuItemIterator it (menu, true);
    while (it.next())
        if (it.getItem().itemID != 0 && it.getItem().subMenu == nullptr)
            ++n;
    return n;
}

void QUOXPimpl::setValue (float newValue)
{
    const juce::ScopedLock sl (comboLock);
    auto* parameter = attachedState.getParameter (attachedParameterID);
    if (parameter == nullptr)
        return;
    // The range's own conversion: the parameter's would snap the value to a step first.
    const float normalised = parameter->getNormalisableRange().convertTo0to1 (newValue);
    const int n = countItems (*attachedComboBox.getRootMenu());
    // With 5 items, a normalised 0.5 gives roundToInt (4 x 0.5) + 1 = id 3.
    const int id = juce::roundToInt ((float) (n - 1) * normalised) + 1;
    if (id != attachedComboBox.getSelectedId())
    {
        // The synchronous notification re-enters comboBoxChanged on this thread, and the flag
        // makes it return there.
        const juce::ScopedValueSetter<bool> guard (suppressComboCallbacks, true);
        attachedComboBox.setSelectedId (id, juce::sendNotificationSync);
    }
}

void QUOXPimpl::comboBoxChanged (juce::ComboBox*)
{
    const juce::ScopedLock sl (comboLock);
    if (suppressComboCallbacks || link == nullptr)
        return;
    const int n = countItems (*attachedComboBox.getRootMenu());
    // Fewer than two items would also make the division below divide by zero.
    if (attachedComboBox.getSelectedId() <= 0 || n < 2)
        return; // an emptied box is no choice of the user
    const float newValue = (float) (attachedComboBox.getSelectedId() - 1) / (float) (n - 1);
    link->setNormalisedAsCompleteGesture (newValue);
}
