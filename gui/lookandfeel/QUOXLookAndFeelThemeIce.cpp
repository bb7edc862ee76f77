#include "gui/lookandfeel/QUOXLookAndFeelThemeIce.h"

#include "gui/lookandfeel/QUOXThemeColourTables.h"

juce::Colour QUOXLookAndFeelThemeIce::findThemeColour (int colourId)
{
    // The unsigned test sends negative ids to the fallback as well.
    if ((unsigned int) colourId >= (unsigned int) kNumThemeColourIds)
        return juce::Colour (kOutOfRangeThemeColour);
    static const auto& table = QUOXThemeColourTables::themeColours (1);
    return table[(size_t) colourId];
}
