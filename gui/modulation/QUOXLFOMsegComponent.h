#pragma once

#include "gui/modulation/QUOXModulationTabStrip.h"
#include "gui/shell/QUOXTabPageTimers.h"

#include <memory>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;

// The main frame's "LFO MSEG ENV" page: the MSEG strip (MSEG1 to MSEG5) in the upper half and the
// LFO strip (LFO1 to LFO5) in the lower half. Only the shown MSEG editor and the shown LFO
// display run their timers, and only while this page is the current tab. Message thread only.
class QUOXLFOMsegComponent : public juce::Component,
                             public juce::Button::Listener,
                             public QUOXTabPageTimers
{
public:
    QUOXLFOMsegComponent (QUOXAudioProcessorEditor* editor, QUOXAudioProcessor* processor);
    ~QUOXLFOMsegComponent() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    // The page became visible: the shown editors' timers start.
    void tabShown();
    // After a full refresh (a patch loaded): the MSEG editors draw the new envelopes.
    void updateMSEGPanes();
    // After a patch load: no template box names a template the new patch's envelopes never had.
    void resetTemplateBoxes();

    void stopDisplayTimers() override;
    void startDisplayTimers() override { tabShown(); }

    QUOXModulationTabStrip& getMSEGTabs() noexcept { return msegTabs; }
    QUOXModulationTabStrip& getLFOTabs() noexcept { return lfoTabs; }

private:
    QUOXAudioProcessorEditor* editor = nullptr;
    QUOXAudioProcessor* processor = nullptr;
    juce::int64 lastWheelTime = juce::Time::currentTimeMillis();
    QUOXModulationTabStrip msegTabs;
    std::unique_ptr<juce::Button> maximiseButton;
    QUOXModulationTabStrip lfoTabs;
};
