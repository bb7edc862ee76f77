/*
 * Sets up a vertical wheel without a text box, gives it a rest value for double clicks, and queues
 * its notified moves for the engine as whole numbers.
 */
#include "gui/controls/QUOXModwheelSlider.h"

#include "gui/controls/QUOXControlServices.h"
#include "gui/controls/QUOXRestValue.h"
#include "processor/QUOXAudioProcessor.h"

QUOXModwheelSlider::QUOXModwheelSlider (const juce::String& controlName)
    : popupHandler (controlName)
{
    QUOXControlServices::setUpControl (*this, popupHandler, controlName, true);
    setSliderStyle (LinearVertical);
    setTextBoxStyle (NoTextBox, true, 0, 0);
    // The minimum is read once, here; a range set later doesn't change the rest value by itself.
    setDefaultValue ((float) getMinimum());
}

QUOXModwheelSlider::~QUOXModwheelSlider()
{
    setLookAndFeel (nullptr);
    removeMouseListener (&popupHandler);
}

void QUOXModwheelSlider::setDefaultValue (float value)
{
    QUOXRestValue::setDefaultValue (*this, hasRestValue, restValue, value);
}

void QUOXModwheelSlider::mouseDown (const juce::MouseEvent& e)
{
    if (e.getNumberOfClicks() >= 2)
        QUOXRestValue::returnToRest (*this, hasRestValue, restValue);
    juce::Slider::mouseDown (e);
}

void QUOXModwheelSlider::valueChanged()
{
    // Without a processor a move changes only the slider. Fractions are rounded, so 63.6 is sent
    // as 64.
    if (processor != nullptr)
        processor->wheelEventQueue.push (QUOXWheelEventQueue::Wheel::modWheel, juce::roundToInt (getValue()));
}
