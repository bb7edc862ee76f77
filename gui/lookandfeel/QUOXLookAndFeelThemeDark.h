#pragma once

#include "gui/lookandfeel/QUOXLookAndFeel.h"

// The "Dark" skin: only its colour table differs from the other skins.
class QUOXLookAndFeelThemeDark : public QUOXLookAndFeel
{
public:
    QUOXLookAndFeelThemeDark() = default;
    juce::Colour findThemeColour (int colourId) override;
};
