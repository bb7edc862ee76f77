#pragma once

#include "gui/controls/QUOXAttachedControlBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QUOXParameterComboBox;

// The combo box's attachment: item id = roundToInt ((n - 1) x normalised) + 1 and back, with each
// selection by the user one undo step inside one host change gesture.
class QUOXPimpl : public QUOXAttachedControlBase,
                  private juce::ComboBox::Listener
{
public:
    QUOXPimpl (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, QUOXParameterComboBox& box);
    ~QUOXPimpl() override;

    void setValue (float newValue) override;

    // The number of items with a non-zero id, sub menus included.
    static int countItems (juce::PopupMenu& menu);

private:
    void comboBoxChanged (juce::ComboBox*) override;

    QUOXParameterComboBox& attachedComboBox;
    bool suppressComboCallbacks = false;
    juce::CriticalSection comboLock;

    JUCE_DECLARE_NON_COPYABLE (QUOXPimpl)
};
