#include "gui/controls/QUOXParameterLink.h"

#include "gui/controls/QUOXParameterLinkHub.h"

QUOXParameterLink::QUOXParameterLink (juce::RangedAudioParameter& p, juce::UndoManager* um, std::function<void (float)> show)
    : parameter (p), undoManager (um), showValue (std::move (show))
{
    hub->add (this);
}

QUOXParameterLink::~QUOXParameterLink()
{
    hub->remove (this);
    // A control destroyed in the middle of a drag still closes the host's gesture.
    while (gestureDepth > 0)
        endGesture();
}

void QUOXParameterLink::sendInitialUpdate()
{
    lastShownNormalised = parameter.getValue();
    if (showValue != nullptr)
        showValue (parameter.convertFrom0to1 (lastShownNormalised));
}

void QUOXParameterLink::beginGesture()
{
    if (gestureDepth++ > 0)
        return; // a gesture is one host gesture even when its parts nest
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();
    parameter.beginChangeGesture();
}

void QUOXParameterLink::endGesture()
{
    if (gestureDepth == 0)
        return;
    if (--gestureDepth == 0)
        parameter.endChangeGesture();
}

void QUOXParameterLink::setValueAsPartOfGesture (float unnormalisedValue)
{
    const float normalised = parameter.convertTo0to1 (unnormalisedValue);
    if (parameter.getValue() != normalised)
        parameter.setValueNotifyingHost (normalised);
}

void QUOXParameterLink::setValueAsCompleteGesture (float unnormalisedValue)
{
    setNormalisedAsCompleteGesture (parameter.convertTo0to1 (unnormalisedValue));
}

void QUOXParameterLink::setNormalisedAsCompleteGesture (float normalised)
{
    // A value that is not a number never differs, so it starts no gesture.
    if (std::isnan (normalised) || parameter.getValue() == normalised)
        return;
    beginGesture();
    parameter.setValueNotifyingHost (normalised);
    endGesture();
}

void QUOXParameterLink::poll()
{
    const float now = parameter.getValue();
    if (now == lastShownNormalised)
        return;
    lastShownNormalised = now;
    if (showValue != nullptr)
        showValue (parameter.convertFrom0to1 (now));
}
