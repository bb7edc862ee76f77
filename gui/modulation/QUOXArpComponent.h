#pragma once

#include "gui/modulation/QUOXModulationTabStrip.h"
#include "gui/shell/QUOXTabPageTimers.h"

#include <memory>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;
class QUOXARPEditor;
class QUOXARPEditorPane;

// The main frame's "ARP" page: the step-sequencer strip (STEPSEQ1 to STEPSEQ3) above a tab "ARP"
// with the arpeggiator pane. Only the shown step editor and the arpeggiator editor run their
// timers, and only while this page is the current tab. Message thread only.
class QUOXArpComponent : public juce::Component,
                         public juce::Button::Listener,
                         public QUOXTabPageTimers
{
public:
    QUOXArpComponent (QUOXAudioProcessorEditor* editor, QUOXAudioProcessor* processor);
    ~QUOXArpComponent() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    void tabShown();
    // After a full refresh: every pane's INVERT and STEPS take their pattern's state.
    void updateStepSeqInvertButtons();

    void stopDisplayTimers() override;
    void startDisplayTimers() override { tabShown(); }

    QUOXModulationTabStrip& getStepSeqTabs() noexcept { return stepSeqTabs; }
    QUOXARPEditor& getARPEditor() noexcept;
    QUOXARPEditorPane& getARPPane() noexcept { return *arpPane; }

private:
    QUOXAudioProcessorEditor* editor = nullptr;
    QUOXAudioProcessor* processor = nullptr;
    juce::int64 lastWheelTime = juce::Time::currentTimeMillis();
    QUOXModulationTabStrip stepSeqTabs;
    std::unique_ptr<QUOXARPEditorPane> arpPane;
    juce::TabbedComponent arpTabs { juce::TabbedButtonBar::TabsAtTop }; // the single tab "ARP"
    std::unique_ptr<juce::Button> maximiseButton;
};
