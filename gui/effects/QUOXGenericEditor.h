#pragma once

#include "gui/controls/QUOXParameterButton.h"
#include "gui/controls/QUOXParameterComboBox.h"
#include "gui/controls/QUOXParameterSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CQUOXEffect;
class QUOXAudioProcessor;

// The editor of one effect, built from the effect's own parameter list: a knob for every
// continuous or integer parameter, a switch for every switch, a choice box for every choice, each
// with its caption, in columns of a twentieth of the width inside a frame with the effect's name.
class QUOXGenericEditor : public juce::Component
{
public:
    static constexpr int kColumns = 20;

    QUOXGenericEditor (CQUOXEffect& effect, QUOXAudioProcessor* processor);
    ~QUOXGenericEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    float sliderHeight = 40.0f;
    float columnWidth = 80.0f;
    float baseWidthExtra = 80.0f;
    float startWidth = 300.0f;
    QUOXAudioProcessor* processor;
    CQUOXEffect* effect;
    juce::Label noParamLabel { "noparam", "No parameters available" };
    juce::GroupComponent group;
    juce::OwnedArray<QUOXParameterSlider> sliders;
    juce::OwnedArray<juce::Label> sliderCaptions;
    juce::OwnedArray<juce::Label> toggleCaptions;
    juce::OwnedArray<juce::Label> comboCaptions;
    juce::OwnedArray<QUOXParameterButton> toggles;
    juce::OwnedArray<QUOXParameterComboBox> combos;
    // Every control in parameter order, the order of the columns.
    juce::Array<juce::Component*> controls;

private:
    // The caption of a control (same index in its kind's caption array).
    juce::Label* captionOf (juce::Component* control) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXGenericEditor)
};
