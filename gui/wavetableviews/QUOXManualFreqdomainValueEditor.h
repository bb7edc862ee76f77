#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class QUOXAudioProcessor;
class QUOXFreqDomainViewport;
class QUOXWaveTableEditorComponent;

// "Type in values": the magnitude (display value 0..1) and phase value (0..1) of one bin of the
// selected position, typed in. Message thread only; it lives in a call-out box that owns it.
class QUOXManualFreqdomainValueEditor : public juce::Component,
                                        public juce::TextEditor::Listener,
                                        public juce::Button::Listener
{
public:
    QUOXManualFreqdomainValueEditor (QUOXAudioProcessor* processor, QUOXWaveTableEditorComponent* controller,
                                     QUOXFreqDomainViewport* view, int bin, double magnitude, double phase);
    ~QUOXManualFreqdomainValueEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void buttonClicked (juce::Button*) override;

    // What OK does, without closing: false, with the refused field marked, when a text is not a
    // finite number (the dialog then stays open); true once the values went to the view.
    bool apply();

    // Closes the call-out box that holds the dialog; unset: the box is dismissed.
    std::function<void()> onClose;

    // The whole text (spaces around it aside) is one finite number.
    static bool readValue (const juce::String& text, double& value);

    QUOXAudioProcessor* const processor;
    QUOXWaveTableEditorComponent* const controller;
    const int bin;

    std::unique_ptr<juce::TextEditor> c_textEditorMagnitude, c_textEditorPhase;
    std::unique_ptr<juce::TextButton> c_OK, c_Cancel;
    std::unique_ptr<juce::Label> magnitudeLabel, phaseLabel;

private:
    void close();

    juce::Component::SafePointer<QUOXFreqDomainViewport> view;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXManualFreqdomainValueEditor)
};
