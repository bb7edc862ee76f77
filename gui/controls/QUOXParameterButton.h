/*
 * Declares a toggle button that owns its popup handler and parameter link, and reports its
 * processor to the look-and-feel.
 */
#pragma once

#include "gui/controls/QUOXButtonParameterLink.h"
#include "gui/controls/QUOXPopupHandler.h"
#include "gui/lookandfeel/QUOXLookAndFeelClient.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QUOXAudioProcessor;

// A switch bound to a host parameter.
class QUOXParameterButton : public juce::ToggleButton,
                            public QUOXLookAndFeelClient
{
public:
    explicit QUOXParameterButton (const juce::String& controlName);
    ~QUOXParameterButton() override;

    void bindParameter (const juce::String& parameterID);

    QUOXAudioProcessor* getLookAndFeelProcessor() const noexcept override { return processor; }
    bool isParameterBoundControl() const noexcept override { return true; }

    QUOXPopupHandler popupHandler;
    // Not owned. It stays null until set from outside, and must be set before bindParameter can
    // link anything.
    QUOXAudioProcessor* processor = nullptr;
    // Null until a bind succeeds, and again after binding an unknown id.
    std::unique_ptr<QUOXButtonParameterLink> attachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXParameterButton)
};
