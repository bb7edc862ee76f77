#pragma once

#include "gui/effects/QUOXGenericEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;

// The right column of an effects page: one generic editor per effect of the bus, the switched-on
// ones stacked in processing order.
class QUOXFXEffectPane : public juce::Component
{
public:
    QUOXFXEffectPane (QUOXAudioProcessorEditor* editor, QUOXAudioProcessor* processor, int busIndex);
    ~QUOXFXEffectPane() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Shows and stacks the editors: a non-empty name is the switch that was just clicked (its
    // editor shows or hides by the state before the effect follows); every other editor follows its
    // effect's on/off flag.
    void filter (const juce::String& name, bool state);

    QUOXAudioProcessorEditor* editor;
    QUOXAudioProcessor* processor;
    const int busIndex;
    juce::OwnedArray<QUOXGenericEditor> editors; // index = effect index of the bus
    bool editorsCreated = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXFXEffectPane)
};
