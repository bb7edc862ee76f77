#pragma once

#include "gui/modulation/QUOXLFOEditor.h"

#include <memory>
#include <vector>

class QUOXAudioProcessorEditor;

// The page of one LFO: wave, polarity, MSEG, FREQ, RAMP, PHASE, PER VOICE, RETRIG, SYNC and the
// beat division, each bound to the LFO's parameter, above the LFO wave display, which follows the
// parameters on its own timer. The pane holds no LFO state. Message thread only.
class QUOXLFOEditorPane : public juce::Component,
                          public juce::ComboBox::Listener,
                          public juce::Button::Listener,
                          public juce::Slider::Listener
{
public:
    QUOXLFOEditorPane (QUOXAudioProcessorEditor* editor, QUOXAudioProcessor* processor, const juce::String& paneName);
    ~QUOXLFOEditorPane() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override { lfoEditor->repaint(); }
    void buttonClicked (juce::Button*) override { lfoEditor->repaint(); }
    void sliderValueChanged (juce::Slider*) override { lfoEditor->repaint(); }

    QUOXLFOEditor& getLFOEditor() noexcept { return *lfoEditor; }
    // A child by its component name (a control's name is its parameter id's stem), null when none.
    juce::Component* findChild (const juce::String& name) const;

private:
    QUOXAudioProcessorEditor* editor = nullptr;
    QUOXAudioProcessor* processor = nullptr;
    juce::String paneName;
    std::unique_ptr<QUOXLFOEditor> lfoEditor;
    std::vector<std::unique_ptr<juce::Component>> controls; // rows 2 to 18, in creation order

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXLFOEditorPane)
};
