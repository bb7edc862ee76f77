#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>

// The colour tables of the four skins as written entries, and their resolution to colours. Each
// skin resolves its table once (the tables are constant), so a lookup is one array read.
namespace QUOXThemeColourTables
{
    constexpr int kNumSkins = 4;
    constexpr int kNumThemeIds = 175;
    constexpr int kNumMeterIds = 17;

    extern const char* const kThemeEntries[kNumThemeIds][kNumSkins];
    extern const char* const kMeterEntries[kNumMeterIds][kNumSkins];

    // Every theme colour of one skin (0 Classic, 1 IceCubes, 2 BloodTech, 3 Dark), resolved once.
    const std::array<juce::Colour, kNumThemeIds>& themeColours (int skin);
    // The level-meter colour i (id 0x2200001 + i) of one skin.
    juce::Colour meterColour (int skin, int index);
    // Resolves one entry text; references "=N" are answered by lookup. Unknown words give darkgrey.
    juce::Colour resolveEntry (const juce::String& entry, const std::function<juce::Colour (int)>& lookup);
}
