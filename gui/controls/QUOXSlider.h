#pragma once

#include "gui/controls/QUOXPopupHandler.h"
#include "gui/lookandfeel/QUOXLookAndFeelClient.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;

// A knob for a value that is no host parameter; its component id is its name, so the MIDI
// controller map can address it.
class QUOXSlider : public juce::Slider,
                   public QUOXLookAndFeelClient
{
public:
    explicit QUOXSlider (const juce::String& controlName);
    ~QUOXSlider() override;

    void setDefaultValue (float value);
    void mouseDown (const juce::MouseEvent& e) override;

    QUOXAudioProcessor* getLookAndFeelProcessor() const noexcept override { return processor; }

    QUOXPopupHandler popupHandler;
    QUOXAudioProcessor* processor = nullptr;
    QUOXAudioProcessorEditor* editor = nullptr; // set by views that need it; the menu finds the editor itself
    bool hasRestValue = false;
    float restValue = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXSlider)
};
