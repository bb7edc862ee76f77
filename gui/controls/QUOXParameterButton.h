#pragma once

#include "gui/controls/QUOXButtonParameterLink.h"
#include "gui/controls/QUOXPopupHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QUOXAudioProcessor;

// A switch bound to a host parameter.
class QUOXParameterButton : public juce::ToggleButton
{
public:
    explicit QUOXParameterButton (const juce::String& componentName);
    ~QUOXParameterButton() override;

    void bindParameter (const juce::String& parameterID);

    QUOXPopupHandler popupHandler;
    QUOXAudioProcessor* processor = nullptr;
    std::unique_ptr<QUOXButtonParameterLink> attachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXParameterButton)
};
