/*
 * Connects a plain slider to its popup handler and gives it a rest value, at first its minimum,
 * for double clicks.
 */
#include "gui/controls/QUOXSlider.h"

#include "gui/controls/QUOXControlServices.h"
#include "gui/controls/QUOXRestValue.h"

QUOXSlider::QUOXSlider (const juce::String& controlName)
    : popupHandler (controlName)
{
    QUOXControlServices::setUpControl (*this, popupHandler, controlName, true);
    setDefaultValue ((float) getMinimum());
}

QUOXSlider::~QUOXSlider()
{
    setLookAndFeel (nullptr);
    // The handler is a member and dies before the juce::Slider base, so it is unregistered first.
    removeMouseListener (&popupHandler);
}

void QUOXSlider::setDefaultValue (float value)
{
    QUOXRestValue::setDefaultValue (*this, hasRestValue, restValue, value);
}

void QUOXSlider::mouseDown (const juce::MouseEvent& e)
{
    if (e.getNumberOfClicks() >= 2 && getSliderStyle() != IncDecButtons)
        QUOXRestValue::returnToRest (*this, hasRestValue, restValue);
    juce::Slider::mouseDown (e);
}
