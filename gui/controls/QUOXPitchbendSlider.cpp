/*
 * Runs a sprung pitch wheel that sends its moves to the processor's wheel queue. Releasing it,
 * leaving it or double-clicking it returns it to the stored rest value. That return notifies, so
 * it passes through valueChanged like a user's move.
 */
#include "gui/controls/QUOXPitchbendSlider.h"

#include "gui/controls/QUOXControlServices.h"
#include "gui/controls/QUOXRestValue.h"
#include "processor/QUOXAudioProcessor.h"

QUOXPitchbendSlider::QUOXPitchbendSlider (const juce::String& controlName)
    : popupHandler (controlName)
{
    QUOXControlServices::setUpControl (*this, popupHandler, controlName, true);
    setSliderStyle (LinearVertical);
    setTextBoxStyle (NoTextBox, true, 0, 0);
    setDefaultValue ((float) getMinimum());
}

QUOXPitchbendSlider::~QUOXPitchbendSlider()
{
    setLookAndFeel (nullptr);
    // The handler member is destroyed before the slider base, so it is detached first.
    removeMouseListener (&popupHandler);
}

void QUOXPitchbendSlider::setDefaultValue (float value)
{
    QUOXRestValue::setDefaultValue (*this, hasRestValue, restValue, value);
}

void QUOXPitchbendSlider::mouseDown (const juce::MouseEvent& e)
{
    // The wheel returns to rest before the base class handles the press.
    if (e.getNumberOfClicks() >= 2)
        QUOXRestValue::returnToRest (*this, hasRestValue, restValue);
    juce::Slider::mouseDown (e);
}

void QUOXPitchbendSlider::mouseUp (const juce::MouseEvent&)
{
    // The framework's own mouse-up is not run: the wheel is let go, not set.
    QUOXRestValue::returnToRest (*this, hasRestValue, restValue);
}

void QUOXPitchbendSlider::mouseExit (const juce::MouseEvent&)
{
    QUOXRestValue::returnToRest (*this, hasRestValue, restValue);
}

void QUOXPitchbendSlider::valueChanged()
{
    // The queue takes an offset value: a centred 0 is pushed as 8192, and -8192 as 0.
    if (processor != nullptr)
        processor->wheelEventQueue.push (QUOXWheelEventQueue::Wheel::pitchBend, juce::roundToInt (getValue()) + 8192);
}
