#pragma once

#include "gui/controls/QUOXPopupHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A choice box that its view fills and handles itself (no parameter behind it).
class QUOXComboBox : public juce::ComboBox,
                     public juce::LookAndFeel_V2
{
public:
    explicit QUOXComboBox (const juce::String& controlName);
    ~QUOXComboBox() override;

    QUOXPopupHandler popupHandler;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXComboBox)
};
