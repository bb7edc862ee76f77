#pragma once

#include "gui/controls/QUOXValueDialog.h"

class QUOXAudioProcessor;

// "Type in mod start and end values": the lower and upper end of a modulated knob's swing and a
// Unipolar switch; OK rewrites the parameter and the amount and polarity of the slot that
// modulates it. Lives inside a call-out box that points at the control.
class QUOXManualDualValueEditor : public QUOXValueDialog
{
public:
    static constexpr int kDesignWidth = 300;
    static constexpr int kDesignHeight = 60;

    QUOXManualDualValueEditor (QUOXAudioProcessor* processor, const juce::String& parameterID, juce::Component* control);

    static void open (QUOXAudioProcessor& processor, const juce::String& parameterID, juce::Component& control,
                      float modStart, float modEnd, int polarity);
    static std::unique_ptr<QUOXManualDualValueEditor> create (QUOXAudioProcessor& processor, const juce::String& parameterID,
                                                              juce::Component& control, float modStart, float modEnd, int polarity);

    void resized() override;

    bool applyAndClose() override;

    std::unique_ptr<juce::TextEditor> textEditorFrom;
    std::unique_ptr<juce::TextEditor> textEditorTo;
    std::unique_ptr<juce::Label> startLabel;
    std::unique_ptr<juce::Label> endLabel;
    std::unique_ptr<juce::ToggleButton> unipolarToggle;
    std::unique_ptr<juce::Label> unipolarLabel;

private:
    juce::String initialFrom, initialTo;
    bool initialUnipolar = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXManualDualValueEditor)
};
