/*
 * Builds a complete skin from its index: createSkin picks the theme object, then copies theme
 * colours, font scale, both typefaces and the meter colours into it and hands it to the caller,
 * who owns it. The whole build runs under constructionLock, which is not recursive, so a thread
 * that already holds it must not call createSkin.
 */
#include "gui/lookandfeel/QUOXSkinConstruction.h"

#include "gui/lookandfeel/QUOXLookAndFeelThemeDark.h"
#include "gui/lookandfeel/QUOXLookAndFeelThemeDefault.h"
#include "gui/lookandfeel/QUOXLookAndFeelThemeIce.h"
#include "gui/lookandfeel/QUOXLookAndFeelThemeTech.h"
#include "gui/lookandfeel/QUOXThemeColourTables.h"

namespace
{
    struct SkinRecipe
    {
        const char* name;
        const char* regularTypeface;
        const char* boldTypeface;
        float fontScale;
    };

    // The row order is fixed by the index: it must match the cases of createTheme and the colour
    // tables. Index 3, for example, takes the "Dark" row and the default case, whose class reads
    // themeColours (3).
    constexpr SkinRecipe kSkins[QUOXSkinConstruction::kNumSkins] = {
        { "Classic", "Open Sans", "Open Sans Bold", 0.95f },
        { "IceCubes", "Alte Haas Grotesk", "Alte Haas Grotesk Bold", 0.85f },
        { "BloodTech", "SF UI Display Regular", "SF UI Display Bold", 0.9f },
        { "Dark", "TradeGothic LT", "TradeGothic LT Bold", 0.85f },
    };

    std::unique_ptr<QUOXLookAndFeel> createTheme (int index)
    {
        switch (index)
        {
            case 0: return std::make_unique<QUOXLookAndFeelThemeDefault>();
            case 1: return std::make_unique<QUOXLookAndFeelThemeIce>();
            case 2: return std::make_unique<QUOXLookAndFeelThemeTech>();
            default: return std::make_unique<QUOXLookAndFeelThemeDark>();
        }
    }

    juce::Font skinFont (QUOXLookAndFeel& skin, juce::Font font, const char* typefaceName, bool keepTypefaceStyle)
    {
        font.setTypefaceName (typefaceName);
        // Ties the font to the typeface the skin itself finds, so it no longer depends on a lookup
        // by name. If none is found, the font keeps the name only.
        if (auto typeface = skin.getTypefaceForFont (font))
            font = juce::Font (typeface);
        // Comes last because a font made from a typeface brings its own size and style. The bold
        // face keeps its style flags: getLabelFont needs them when both faces share a family name.
        font.setSizeAndStyle (12.0f, keepTypefaceStyle ? font.getStyleFlags() : (int) juce::Font::plain, 1.0f, 0.0f);
        return font;
    }
}

std::unique_ptr<QUOXLookAndFeel> QUOXSkinConstruction::createSkin (int index)
{
    // An index out of range is moved to the nearest skin, so -1 builds "Classic". The table access
    // below relies on it.
    index = juce::jlimit (0, kNumSkins - 1, index);
    const auto& recipe = kSkins[index];
    const std::lock_guard<std::mutex> lock (constructionLock());
    // A process-wide default the fonts are fitted with: set once, by the first skin built, before
    // any editor draws (later instances would only write the same value under running editors).
    static std::once_flag fontDefaultSet;
    std::call_once (fontDefaultSet, [] { juce::Font::setDefaultMinimumHorizontalScaleFactor (1.0f); });
    auto skin = createTheme (index);

    if (index == 1)
    {
        skin->setColour (juce::GroupComponent::outlineColourId, juce::Colours::darkgrey);
        skin->setColour (juce::GroupComponent::textColourId, juce::Colours::black);
    }
    skin->setColour (juce::Label::textColourId, skin->findThemeColour (0));
    skin->setColour (juce::FileSearchPathListComponent::backgroundColourId, skin->findThemeColour (13));
    skin->setColour (juce::FileChooserDialogBox::titleTextColourId, skin->findThemeColour (14));
    skin->setColour (juce::TextEditor::backgroundColourId, skin->findThemeColour (7));
    skin->setColour (juce::TextEditor::textColourId, skin->findThemeColour (6));

    skin->baseFontScale = recipe.fontScale;
    skin->fontScale = recipe.fontScale;
    skin->regularFont = skinFont (*skin, skin->regularFont, recipe.regularTypeface, false);
    skin->boldFont = skinFont (*skin, skin->boldFont, recipe.boldTypeface, true);

    for (int i = 0; i < QUOXThemeColourTables::kNumMeterIds; ++i)
        skin->setColour (QUOXLookAndFeel::kFirstMeterColourId + i, QUOXThemeColourTables::meterColour (index, i));

    return skin;
}

std::mutex& QUOXSkinConstruction::constructionLock()
{
    static std::mutex lock;
    return lock;
}

juce::String QUOXSkinConstruction::getSkinName (int index)
{
    return kSkins[juce::jlimit (0, kNumSkins - 1, index)].name;
}
