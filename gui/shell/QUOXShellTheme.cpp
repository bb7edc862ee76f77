/*
 * Resolves a theme colour number through the processor's current skin, or gives dark grey while
 * the skin list is empty.
 */
#include "gui/shell/QUOXShellTheme.h"

#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "processor/QUOXAudioProcessor.h"

namespace QUOXShellTheme
{
juce::Colour colour (const QUOXAudioProcessor& processor, int colourID)
{
    if (processor.lookAndFeels.isEmpty())
        return juce::Colours::darkgrey;
    return processor.getCurrentLookAndFeel().findThemeColour (colourID);
}
} // namespace QUOXShellTheme
