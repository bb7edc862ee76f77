#pragma once

#include "gui/controls/QUOXParameterLink.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

// Base of the system's own control attachments. It follows its parameter through a
// QUOXParameterLink, whose message-thread poll calls parameterChanged; nothing of it runs on the
// thread that changed the parameter.
class QUOXAttachedControlBase
{
public:
    QUOXAttachedControlBase (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID);
    virtual ~QUOXAttachedControlBase() = default;

    // Message thread: the parameter now holds this unnormalised value.
    virtual void parameterChanged (const juce::String& parameterID, float newValue);
    virtual void setValue (float newValue) = 0;

    juce::AudioProcessorValueTreeState& attachedState;
    const juce::String attachedParameterID;
    std::atomic<float> lastParameterValue { 0.0f };

protected:
    // The parameter's link (null when the state does not know the id).
    std::unique_ptr<QUOXParameterLink> link;

    JUCE_DECLARE_NON_COPYABLE (QUOXAttachedControlBase)
};
