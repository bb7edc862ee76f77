#pragma once

#include "gui/controls/QUOXComboBox.h"
#include "gui/controls/QUOXParameterButton.h"
#include "gui/controls/QUOXParameterComboBox.h"
#include "gui/controls/QUOXParameterSlider.h"
#include "gui/modulation/QUOXMSEGEditor.h"

class QUOXAudioProcessorEditor;

// The page of one MSEG: the template box, polarity, ATK, DEC, SUS and REL (times while free
// running, steps of the beat division while synchronised), PER VOICE, SYNC and the division,
// above the envelope editor. The parameter controls are bound to this MSEG's parameters; the
// template box and the polarity change the edited envelope under its lock. Message thread only.
class QUOXMSEGEditorPane : public juce::Component,
                           public juce::ComboBox::Listener,
                           public juce::Slider::Listener,
                           public juce::Button::Listener
{
public:
    QUOXMSEGEditorPane (QUOXAudioProcessorEditor* editor, QUOXAudioProcessor* processor, CQUOXMSEGData* editedData,
                        CQUOXMSEGData* audioData, const juce::String& paneName, int msegIndex);
    ~QUOXMSEGEditorPane() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override {}

    // Shows the time knobs (free running) or the step knobs (synchronised) by the SYNC switch.
    void updateTimeControls();
    // Loads a template by its name ("ADR", "ADSR", "AHDSR", "Ramp", "Sine", "Stairs", any case).
    void loadTemplate (const juce::String& text);

    QUOXMSEGEditor& getMSEGEditor() noexcept { return msegEditor; }
    QUOXComboBox& getTemplateBox() noexcept { return loadEnv; }
    QUOXParameterButton& getSyncSwitch() noexcept { return synch; }
    QUOXParameterSlider& getAttackTimeKnob() noexcept { return attackTime; }
    QUOXParameterSlider& getAttackStepsKnob() noexcept { return attackSteps; }

private:
    QUOXAudioProcessorEditor* editor = nullptr;
    QUOXAudioProcessor* processor = nullptr;
    CQUOXMSEGData* editedData = nullptr;
    CQUOXMSEGData* audioData = nullptr;
    int msegIndex = 0;
    juce::String paneName;
    QUOXMSEGEditor msegEditor;
    QUOXComboBox loadEnv { "c_loadEnv" };
    juce::Label atkLabel, decLabel, susLabel, relLabel;
    QUOXParameterComboBox polarity { "m_uMSEGPolarity" };
    QUOXParameterSlider attackTime { "m_fAttackTime" }, decayTime { "m_fDecayTime" }, sustainLevel { "m_fSustainLevel" },
        releaseTime { "m_fReleaseTime" };
    juce::Label beatsLabel, syncLabel;
    QUOXParameterComboBox timeBeats { "m_uMSEGTimeBeats" };
    QUOXParameterButton synch { "m_bMSEGSynch" };
    juce::Label perVoiceLabel;
    QUOXParameterButton perVoice { "m_bMSEGPerVoice" };
    QUOXParameterSlider attackSteps { "m_fAttackSteps" }, decaySteps { "m_fDecaySteps" }, releaseSteps { "m_fReleaseSteps" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXMSEGEditorPane)
};
