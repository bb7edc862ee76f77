/*
 * Joins a control to its parameter: each value the link reports goes to parameterChanged, which
 * records it before calling the subclass's setValue.
 */
#include "gui/controls/QUOXAttachedControlBase.h"

QUOXAttachedControlBase::QUOXAttachedControlBase (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID)
    : attachedState (state), attachedParameterID (parameterID)
{
    // An unknown id leaves link null, and no value then arrives.
    if (auto* parameter = state.getParameter (parameterID))
        link = std::make_unique<QUOXParameterLink> (*parameter, state.undoManager,
                                                     [this] (float value) { parameterChanged (attachedParameterID, value); });
}

void QUOXAttachedControlBase::parameterChanged (const juce::String&, float newValue)
{
    lastParameterValue = newValue;
    setValue (newValue);
}
