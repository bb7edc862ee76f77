#include "gui/lookandfeel/QUOXLookAndFeelThemeDark.h"

#include "gui/lookandfeel/QUOXThemeColourTables.h"

juce::Colour QUOXLookAndFeelThemeDark::findThemeColour (int colourId)
{
    // The unsigned test sends negative ids to the fallback as well.
    if ((unsigned int) colourId >= (unsigned int) kNumThemeColourIds)
        return juce::Colour (kOutOfRangeThemeColour);
    static const auto& table = QUOXThemeColourTables::themeColours (3);
    return table[(size_t) colourId];
}
