#pragma once

#include "gui/controls/QUOXParameterLink.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Keeps a slider and a parameter equal in both directions: the slider takes the parameter's range,
// skew, text conversion and default (double-click) value; a drag is one gesture and one undo step,
// any other change of the slider (double click, typed value) is a complete gesture of its own.
class QUOXSliderParameterLink : private juce::Slider::Listener
{
public:
    QUOXSliderParameterLink (juce::RangedAudioParameter& parameter, juce::Slider& slider, juce::UndoManager* undoManager);
    ~QUOXSliderParameterLink() override;

    QUOXParameterLink& getLink() noexcept { return link; }

private:
    void showValue (float value);
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override { link.beginGesture(); }
    void sliderDragEnded (juce::Slider*) override { link.endGesture(); }

    juce::Slider& slider;
    QUOXParameterLink link;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (QUOXSliderParameterLink)
};
