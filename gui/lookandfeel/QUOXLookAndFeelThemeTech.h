#pragma once

#include "gui/lookandfeel/QUOXLookAndFeel.h"

// The "BloodTech" skin: only its colour table differs from the other skins.
class QUOXLookAndFeelThemeTech : public QUOXLookAndFeel
{
public:
    QUOXLookAndFeelThemeTech() = default;
    juce::Colour findThemeColour (int colourId) override;
};
