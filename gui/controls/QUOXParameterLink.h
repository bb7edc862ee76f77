#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class QUOXParameterLinkHub;

// The link between one editor control and one host parameter, shared by the slider, button and
// combo-box attachments.
//
// Editor to parameter: every change gesture opens one new transaction of the undo manager and is
// wrapped in exactly one begin/end change gesture for the host. Parameter to editor: the link
// reads the parameter's value (an atomic) on the message thread timer of QUOXParameterLinkHub and
// shows it when it changed, so the audio thread never notifies the editor.
class QUOXParameterLink
{
public:
    // showValue receives the unnormalised value on the message thread.
    QUOXParameterLink (juce::RangedAudioParameter& parameter, juce::UndoManager* undoManager,
                       std::function<void (float)> showValue);
    ~QUOXParameterLink();

    // Shows the current value at once.
    void sendInitialUpdate();

    void beginGesture();
    void endGesture();
    bool isInGesture() const noexcept { return gestureDepth > 0; }
    void setValueAsPartOfGesture (float unnormalisedValue);
    // One undo step and one begin/end pair, only when the value differs from the parameter's.
    void setValueAsCompleteGesture (float unnormalisedValue);
    void setNormalisedAsCompleteGesture (float normalisedValue);

    // Message thread: shows the parameter's value if it moved since it was last shown.
    void poll();

    juce::RangedAudioParameter& getParameter() const noexcept { return parameter; }

private:
    juce::RangedAudioParameter& parameter;
    juce::UndoManager* const undoManager;
    std::function<void (float)> showValue;
    float lastShownNormalised = -1.0f;
    int gestureDepth = 0;
    juce::SharedResourcePointer<QUOXParameterLinkHub> hub;

    JUCE_DECLARE_NON_COPYABLE (QUOXParameterLink)
};
