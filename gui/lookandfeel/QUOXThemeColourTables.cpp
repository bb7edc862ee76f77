/*
 * Turns written colour entries into juce colours. An entry is a row of words parted by spaces: the
 * first picks a base colour and the later ones change it from left to right. themeColours resolves
 * the tables on its first call and afterwards returns references to the stored arrays, while
 * meterColour resolves its entry on every call against the finished theme array of the same skin.
 * Skin numbers out of range are limited to the nearest skin, and ids out of range give dark grey.
 */
#include "gui/lookandfeel/QUOXThemeColourTables.h"

namespace
{
    struct NamedColour
    {
        const char* name;
        juce::uint32 argb;
    };

    // The framework's named colours that the tables use.
    constexpr NamedColour kNamedColours[] = {
        { "black", 0xff000000 }, { "white", 0xffffffff }, { "red", 0xffff0000 }, { "darkred", 0xff8b0000 },
        { "darkgrey", 0xff555555 }, { "grey", 0xff808080 }, { "darkgreen", 0xff006400 }, { "green", 0xff008000 },
        { "darkcyan", 0xff008b8b }, { "darkgoldenrod", 0xffb8860b }, { "yellow", 0xffffff00 },
        { "lightblue", 0xffadd8e6 }, { "lightcyan", 0xffe0ffff }, { "lightgoldenrodyellow", 0xfffafad2 },
        { "lightgreen", 0xff90ee90 }, { "lightgrey", 0xffd3d3d3 }, { "orange", 0xffffa500 },
        { "orangered", 0xffff4500 }, { "darkorange", 0xffff8c00 }, { "goldenrod", 0xffdaa520 },
        { "cornflowerblue", 0xff6495ed },
    };

    // The order of the tests decides: "=12" asks lookup for id 12, then the names are compared
    // with case respected, then the word is read as hex digits.
    juce::Colour baseColour (const juce::String& word, const std::function<juce::Colour (int)>& lookup)
    {
        if (word.startsWithChar ('='))
            return lookup (word.substring (1).getIntValue());
        for (const auto& named : kNamedColours)
            if (word == named.name)
                return juce::Colour (named.argb);
        // Exactly eight digits with alpha first, as in "ff6495ed"; a six-digit word fails this
        // test and ends up dark grey.
        if (word.length() == 8 && word.containsOnly ("0123456789abcdefABCDEF"))
            return juce::Colour ((juce::uint32) word.getHexValue64());
        jassertfalse;
        return juce::Colour (0xff555555);
    }
}

juce::Colour QUOXThemeColourTables::resolveEntry (const juce::String& entry, const std::function<juce::Colour (int)>& lookup)
{
    auto words = juce::StringArray::fromTokens (entry, " ", {});
    words.removeEmptyStrings();
    if (words.isEmpty())
        return juce::Colour (0xff555555);

    auto colour = baseColour (words[0], lookup);
    // "white d1 a80" goes from ffffffff to ff7f7f7f, since darker (1) halves each channel, and
    // then to 807f7f7f. The alpha is hex and replaces the old one.
    for (int i = 1; i < words.size(); ++i)
    {
        const auto& word = words[i];
        const auto argument = word.substring (1);
        switch (word[0])
        {
            case 'd': colour = colour.darker (argument.getFloatValue()); break;
            case 'b': colour = colour.brighter (argument.getFloatValue()); break;
            case 'a': colour = colour.withAlpha ((juce::uint8) argument.getHexValue32()); break;
            default: jassertfalse; break;
        }
    }
    return colour;
}

const std::array<juce::Colour, QUOXThemeColourTables::kNumThemeIds>& QUOXThemeColourTables::themeColours (int skin)
{
    // Built once per process for all four skins; the tables never change.
    static const auto tables = [] {
        std::array<std::array<juce::Colour, kNumThemeIds>, kNumSkins> result {};
        for (int s = 0; s < kNumSkins; ++s)
        {
            std::array<bool, kNumThemeIds> done {};
            // Held in a std::function so that it can call itself through resolveEntry. If entry 3
            // is "=40", id 40 is resolved first and the loop below later finds it done. The flag
            // is set only after resolving, so the references of a skin must not form a circle.
            std::function<juce::Colour (int)> resolve = [&] (int id) -> juce::Colour {
                if (id < 0 || id >= kNumThemeIds)
                    return juce::Colour (0xff555555);
                if (! done[(size_t) id])
                {
                    result[(size_t) s][(size_t) id] = resolveEntry (kThemeEntries[id][s], resolve);
                    done[(size_t) id] = true;
                }
                return result[(size_t) s][(size_t) id];
            };
            for (int id = 0; id < kNumThemeIds; ++id)
                resolve (id);
        }
        return result;
    }();
    return tables[(size_t) juce::jlimit (0, kNumSkins - 1, skin)];
}

juce::Colour QUOXThemeColourTables::meterColour (int skin, int index)
{
    skin = juce::jlimit (0, kNumSkins - 1, skin);
    if (index < 0 || index >= kNumMeterIds)
        return juce::Colour (0xff555555);
    const auto& theme = themeColours (skin);
    // "=N" in a meter entry names a theme id, not another meter id.
    return resolveEntry (kMeterEntries[index][skin], [&theme] (int id) {
        return (id >= 0 && id < kNumThemeIds) ? theme[(size_t) id] : juce::Colour (0xff555555);
    });
}
