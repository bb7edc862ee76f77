#pragma once

#include "gui/controls/QUOXComboBox.h"
#include "gui/controls/QUOXParameterButton.h"
#include "gui/controls/QUOXParameterComboBox.h"
#include "gui/controls/QUOXParameterSlider.h"
#include "gui/controls/QUOXSlider.h"
#include "gui/modulation/QUOXARPEditor.h"

class QUOXAudioProcessorEditor;

// The arpeggiator half of the ARP page: pattern box, ON/OFF, MODE, STEPS, SPEED, SYNC and the beat
// division above the arpeggiator step editor. The pattern box and STEPS change the edited pattern
// under its lock; STEPS shows the pattern's own count whenever the pattern changes (a load, an
// import, an edit taken over), so turning it never cuts a loaded pattern short. Message thread only.
class QUOXARPEditorPane : public juce::Component,
                          public juce::ComboBox::Listener,
                          public juce::Button::Listener,
                          public juce::Slider::Listener
{
public:
    QUOXARPEditorPane (QUOXAudioProcessorEditor* editor, QUOXAudioProcessor* processor, CQUOXARPData* editedData, CQUOXARPData* audioData);
    ~QUOXARPEditorPane() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;

    // STEPS takes the pattern's step count, without notification.
    void updateFromPattern();

    QUOXARPEditor& getARPEditor() noexcept { return arpEditor; }
    QUOXComboBox& getPatternBox() noexcept { return pattern; }
    QUOXSlider& getNumStepsKnob() noexcept { return numSteps; }
    QUOXParameterSlider& getSpeedKnob() noexcept { return speed; }

private:
    void markChanged();

    QUOXAudioProcessorEditor* editor = nullptr;
    QUOXAudioProcessor* processor = nullptr;
    CQUOXARPData* editedData = nullptr;
    CQUOXARPData* audioData = nullptr;
    juce::Label modeLabel, onOffLabel;
    QUOXARPEditor arpEditor;
    juce::Label stepsLabel, beatsLabel, syncLabel, speedLabel;
    QUOXParameterComboBox timeBeats { "m_uARPTimeBeats" };
    QUOXComboBox pattern { "c_ARPPattern" };
    QUOXParameterButton onOff { "m_bARPOnOff" };
    QUOXParameterComboBox mode { "m_uARPMode" };
    QUOXSlider numSteps { "c_numSteps" };
    QUOXParameterSlider speed { "m_fARPSpeed" };
    QUOXParameterButton synch { "m_bARPSynch" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXARPEditorPane)
};
