#include "processor/QUOXParameterSliderList.h"

#include <juce_events/juce_events.h>

void QUOXParameterSliderList::add (QUOXParameterSlider* slider)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (slider != nullptr)
        sliders.addIfNotAlreadyThere (slider);
}

void QUOXParameterSliderList::remove (const QUOXParameterSlider* slider)
{
    JUCE_ASSERT_MESSAGE_THREAD
    sliders.removeAllInstancesOf (const_cast<QUOXParameterSlider*> (slider));
}

void QUOXParameterSliderList::clear()
{
    JUCE_ASSERT_MESSAGE_THREAD
    sliders.clear();
}

bool QUOXParameterSliderList::contains (const QUOXParameterSlider* slider) const
{
    return sliders.contains (const_cast<QUOXParameterSlider*> (slider));
}
