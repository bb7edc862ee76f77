#pragma once

#include "gui/controls/QUOXPopupHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A toggle switch that its view handles itself (no parameter behind it).
class QUOXButton : public juce::ToggleButton
{
public:
    explicit QUOXButton (const juce::String& controlName);
    ~QUOXButton() override;

    QUOXPopupHandler popupHandler;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXButton)
};
