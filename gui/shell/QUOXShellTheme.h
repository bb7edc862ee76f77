#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QUOXAudioProcessor;

// Theme colours of the processor's current skin for the shell's own painting, looked up at
// every paint.
namespace QUOXShellTheme
{
juce::Colour colour (const QUOXAudioProcessor& processor, int colourID);
} // namespace QUOXShellTheme
