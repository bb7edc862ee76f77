#pragma once

#include "gui/lookandfeel/QUOXLookAndFeel.h"

// The "Classic" skin: only its colour table differs from the other skins.
class QUOXLookAndFeelThemeDefault : public QUOXLookAndFeel
{
public:
    QUOXLookAndFeelThemeDefault() = default;
    juce::Colour findThemeColour (int colourId) override;
};
