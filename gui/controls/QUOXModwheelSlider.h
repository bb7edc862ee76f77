#pragma once

#include "gui/controls/QUOXPopupHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QUOXAudioProcessor;

// The keyboard panel's mod wheel: it stays where it is released; a double click returns it to 0.
class QUOXModwheelSlider : public juce::Slider
{
public:
    explicit QUOXModwheelSlider (const juce::String& controlName);
    ~QUOXModwheelSlider() override;

    void setDefaultValue (float value);
    void mouseDown (const juce::MouseEvent& e) override;
    // A move that notifies (the user's, or a return to rest) goes to the engine through the
    // processor's wheel queue; moves made without notification (the echo of incoming MIDI) do not.
    void valueChanged() override;

    QUOXPopupHandler popupHandler;
    // Set by the keyboard panel; the wheel's value range is 0 to 127.
    QUOXAudioProcessor* processor = nullptr;
    bool hasRestValue = false;
    float restValue = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXModwheelSlider)
};
