#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class QUOXAudioProcessor;
class QUOXSamplerViewport;
class QUOXWaveTableEditorComponent;

// The small dialog that turns the sample view's selection into wavetable positions of the edited
// bank: "Chop after #samples" samples make one cycle, "Scale into #cycles" cycles are made, written
// from the bank's selected position on into an emptied table. Message thread only; it lives in a
// call-out box that owns it.
class QUOXManualScaleEditor : public juce::Component,
                              public juce::TextEditor::Listener,
                              public juce::Button::Listener
{
public:
    // The selection of the sample view, inclusive; negative: nothing selected (the whole sample).
    QUOXManualScaleEditor (QUOXAudioProcessor* processor, QUOXWaveTableEditorComponent* controller, int selectionStart, int selectionEnd);
    ~QUOXManualScaleEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void buttonClicked (juce::Button*) override;

    // The fields as the sample view fills them: (selection length) / c samples and c cycles.
    void fillFields (int cyclesFromParameter);

    enum class Outcome
    {
        noSample,     // nothing to cut: the dialog just closes
        outOfRange,   // cycles outside 1..256: nothing changes
        tooManyCycles,// the positions would pass 256: refused, the table stays, the user is told
        busy,         // another edit held the table: nothing changes
        applied
    };
    // What OK does, without closing.
    Outcome apply();

    // Where the dialog's message goes; unset: an asynchronous alert box.
    std::function<void (const juce::String& title, const juce::String& message)> onMessage;
    // Closes the call-out box that holds the dialog; the default ends its modal state.
    std::function<void()> onClose;

    QUOXAudioProcessor* const processor;
    QUOXWaveTableEditorComponent* const controller;
    int selectionStart, selectionEnd;
    // The sample view that opened the dialog (it may close before the dialog does): with nothing
    // selected, OK selects all of its sample, which also sets the loop.
    juce::Component::SafePointer<QUOXSamplerViewport> view;

    juce::TextEditor cyclesField { "c_cycles" };
    juce::TextButton okButton { "c_OK" }, cancelButton { "c_Cancel" };
    juce::TextEditor samplesField { "c_samples" };
    juce::Label samplesLabel { "new label", "Chop after #samples" }, cyclesLabel { "new label", "Scale into #cycles" };

private:
    void close();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXManualScaleEditor)
};
