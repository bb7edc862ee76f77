/*
 * Keeps the slider list free of null and duplicate pointers; the methods that change it first
 * assert the owning thread, while contains only looks.
 */
#include "processor/QUOXParameterSliderList.h"

#include "processor/QUOXMessageThread.h"

void QUOXParameterSliderList::add (QUOXParameterSlider* slider)
{
    QUOX_ASSERT_OWNS_EDITOR_OBJECTS
    if (slider != nullptr)
        sliders.addIfNotAlreadyThere (slider);
}

// The cast only fits the array's element type; the slider is never changed.
void QUOXParameterSliderList::remove (const QUOXParameterSlider* slider)
{
    QUOX_ASSERT_OWNS_EDITOR_OBJECTS
    sliders.removeAllInstancesOf (const_cast<QUOXParameterSlider*> (slider));
}

void QUOXParameterSliderList::clear()
{
    QUOX_ASSERT_OWNS_EDITOR_OBJECTS
    sliders.clear();
}

bool QUOXParameterSliderList::contains (const QUOXParameterSlider* slider) const
{
    return sliders.contains (const_cast<QUOXParameterSlider*> (slider));
}
