#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The rest value of the plain sliders and wheels: where a double click (and, for the pitch wheel,
// letting go) returns them, with Alt+click as the single-click way to it.
namespace QUOXRestValue
{
inline void setDefaultValue (juce::Slider& slider, bool& hasRestValue, float& restValue, float value)
{
    hasRestValue = true;
    restValue = value;
    slider.setDoubleClickReturnValue (true, value, juce::ModifierKeys::altModifier);
}

inline void returnToRest (juce::Slider& slider, bool hasRestValue, float restValue)
{
    if (hasRestValue)
        slider.setValue (restValue, juce::sendNotificationAsync);
}
} // namespace QUOXRestValue
