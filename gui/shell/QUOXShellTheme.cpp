#include "gui/shell/QUOXShellTheme.h"

#include "processor/QUOXAudioProcessor.h"

namespace QUOXShellTheme
{
juce::Colour colour (const QUOXAudioProcessor&, int colourID)
{
    // Neutral dark tones stand in for the skins' colours.
    switch (colourID)
    {
        case 1: return juce::Colour (0xffd0d6da);
        case 57: return juce::Colour (0xff2b353a);
        case 58: return juce::Colour (0xff1d2428);
        case 59: return juce::Colour (0xff3a474e);
        case 75: return juce::Colour (0xffffffff);
        case 76: return juce::Colour (0xff000000);
        case 77: return juce::Colour (0xff8fa3ad);
        case 78: return juce::Colour (0xff3a474e);
        case 79: return juce::Colour (0xff1d2428);
        default: break;
    }
    if (colourID >= 68 && colourID <= 74)
        return juce::Colour (0xff3e4a50).brighter (0.08f * (float) (colourID - 68));
    return juce::Colour (0xff323e44);
}
} // namespace QUOXShellTheme
