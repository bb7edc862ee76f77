#pragma once

#include "gui/controls/QUOXButton.h"
#include "gui/controls/QUOXComboBox.h"
#include "gui/controls/QUOXParameterButton.h"
#include "gui/controls/QUOXParameterComboBox.h"
#include "gui/controls/QUOXParameterSlider.h"
#include "gui/controls/QUOXSlider.h"
#include "gui/modulation/QUOXStepSeqEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;
class CQUOXMSEGData;

// The page of one step sequencer: the pattern box, INVERT, STEPS, GLIDE, GATE, SPEED, SYNC and the
// beat division above the step editor. GLIDE, GATE, SPEED, SYNC and the division are bound to the
// step sequencer's parameters; the pattern box, INVERT and STEPS change the edited pattern under
// its lock. The pane leaves the pattern it finds as it is (the plug-in builds its editor ahead of
// time, after a patch may have been loaded), and STEPS and INVERT show the pattern's own count and
// state whenever the pattern changes, so turning STEPS never cuts a loaded pattern short.
// Message thread only.
class QUOXStepSeqEditorPane : public juce::Component,
                              public juce::ComboBox::Listener,
                              public juce::Button::Listener,
                              public juce::Slider::Listener
{
public:
    QUOXStepSeqEditorPane (QUOXAudioProcessorEditor* editor, QUOXAudioProcessor* processor, CQUOXMSEGData* editedData,
                           CQUOXMSEGData* audioData, const juce::String& name);
    ~QUOXStepSeqEditorPane() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;

    // STEPS and INVERT take the pattern's step count and invert state, without notification.
    void updateFromPattern();

    QUOXStepSeqEditor& getStepSeqEditor() noexcept { return stepSeqEditor; }
    QUOXComboBox& getPatternBox() noexcept { return loadEnv; }
    QUOXSlider& getNumStepsKnob() noexcept { return numSteps; }
    QUOXButton& getInvertSwitch() noexcept { return invertSwitch; }
    QUOXParameterSlider& getGlideKnob() noexcept { return glide; }
    QUOXParameterSlider& getGateKnob() noexcept { return gate; }

private:
    void loadTemplate (const juce::String& text);

    QUOXAudioProcessorEditor* editor = nullptr;
    QUOXAudioProcessor* processor = nullptr;
    CQUOXMSEGData* editedData = nullptr;
    CQUOXMSEGData* audioData = nullptr;
    juce::String paneName;
    QUOXStepSeqEditor stepSeqEditor;
    QUOXComboBox loadEnv { "c_loadEnv" };
    juce::Label stepsLabel, glideLabel, gateLabel, beatsLabel, syncLabel, speedLabel;
    QUOXParameterComboBox timeBeats { "m_uStepSeqTimeBeats" };
    QUOXParameterButton synch { "m_bStepSeqSynch" };
    QUOXParameterSlider speed { "m_fStepSeqSpeed" };
    QUOXParameterSlider gate { "m_fGate" };
    QUOXParameterSlider glide { "m_fGlide" };
    QUOXSlider numSteps { "c_numSteps" };
    juce::Label invertLabel;
    QUOXButton invertSwitch { "c_StepSeqInvert" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXStepSeqEditorPane)
};
