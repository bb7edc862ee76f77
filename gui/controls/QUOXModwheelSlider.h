#pragma once

#include "gui/controls/QUOXPopupHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The keyboard panel's mod wheel: it stays where it is released; a double click returns it to 0.
class QUOXModwheelSlider : public juce::Slider
{
public:
    explicit QUOXModwheelSlider (const juce::String& componentName);
    ~QUOXModwheelSlider() override;

    void setDefaultValue (float value);
    void mouseDown (const juce::MouseEvent& e) override;

    QUOXPopupHandler popupHandler;
    bool hasRestValue = false;
    float restValue = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXModwheelSlider)
};
