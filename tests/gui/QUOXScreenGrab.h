#pragma once

#include <juce_graphics/juce_graphics.h>

namespace QUOXGuiTest
{
// What the X server shows in an area of the screen, OpenGL windows included (a component snapshot
// holds only what the software renderer paints). Empty where no display or no libX11 is at hand.
// Its own connection, opened and closed per grab: the framework's stays untouched.
juce::Image grabScreen (juce::Rectangle<int> area);
} // namespace QUOXGuiTest
