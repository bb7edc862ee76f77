#pragma once

#include "gui/controls/QUOXPopupHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The keyboard panel's pitch wheel: it springs back to 0 when released, when the pointer leaves it and on a double click.
class QUOXPitchbendSlider : public juce::Slider
{
public:
    explicit QUOXPitchbendSlider (const juce::String& componentName);
    ~QUOXPitchbendSlider() override;

    void setDefaultValue (float value);
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    QUOXPopupHandler popupHandler;
    bool hasRestValue = false;
    float restValue = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXPitchbendSlider)
};
