#pragma once

#include "gui/controls/QUOXPopupHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QUOXAudioProcessor;

// The keyboard panel's pitch wheel: it springs back to 0 when released, when the pointer leaves it and on a double click.
class QUOXPitchbendSlider : public juce::Slider
{
public:
    explicit QUOXPitchbendSlider (const juce::String& controlName);
    ~QUOXPitchbendSlider() override;

    void setDefaultValue (float value);
    void mouseDown (const juce::MouseEvent& e) override;
    // A move that notifies (the user's, or a return to rest) goes to the engine through the
    // processor's wheel queue; moves made without notification (the echo of incoming MIDI) do not.
    void valueChanged() override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    QUOXPopupHandler popupHandler;
    // Set by the keyboard panel; the wheel's value range is -8192 to 8192 (8192 is added for MIDI).
    QUOXAudioProcessor* processor = nullptr;
    bool hasRestValue = false;
    float restValue = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXPitchbendSlider)
};
