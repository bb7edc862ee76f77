#pragma once

#include "gui/controls/QUOXParameterLink.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Keeps a toggle button and a switch parameter equal: a click is one gesture and one undo step; a
// change of the parameter sets the toggle state with a synchronous click message, so the button's
// listeners hear the parameter's state (also the initial one).
class QUOXButtonParameterLink : private juce::Button::Listener
{
public:
    QUOXButtonParameterLink (juce::RangedAudioParameter& parameter, juce::Button& button, juce::UndoManager* undoManager);
    ~QUOXButtonParameterLink() override;

    QUOXParameterLink& getLink() noexcept { return link; }

private:
    void showValue (float value);
    void buttonClicked (juce::Button*) override;

    juce::Button& button;
    QUOXParameterLink link;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (QUOXButtonParameterLink)
};
