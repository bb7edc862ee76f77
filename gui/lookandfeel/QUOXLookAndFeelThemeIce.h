#pragma once

#include "gui/lookandfeel/QUOXLookAndFeel.h"

// The "IceCubes" skin: only its colour table differs from the other skins.
class QUOXLookAndFeelThemeIce : public QUOXLookAndFeel
{
public:
    QUOXLookAndFeelThemeIce() = default;
    juce::Colour findThemeColour (int colourId) override;
    bool showsLowerCaseCaptions() const override { return true; }
};
