#include "gui/modulation/QUOXLFOMsegComponent.h"

#include "gui/modulation/QUOXLFOEditorPane.h"
#include "gui/modulation/QUOXMSEGEditorPane.h"
#include "gui/modulation/QUOXModulationDrawing.h"
#include "processor/QUOXAudioProcessor.h"

QUOXLFOMsegComponent::QUOXLFOMsegComponent (QUOXAudioProcessorEditor* e, QUOXAudioProcessor* p)
    : editor (e), processor (p),
      msegTabs ("c_envTab",
                [] (juce::Component* c) -> juce::Timer* {
                    auto* pane = dynamic_cast<QUOXMSEGEditorPane*> (c);
                    return pane != nullptr ? &pane->getMSEGEditor() : nullptr;
                },
                QUOXMSEGEditor::kTimerMs),
      lfoTabs ("c_lfoTab",
               [] (juce::Component* c) -> juce::Timer* {
                   auto* pane = dynamic_cast<QUOXLFOEditorPane*> (c);
                   return pane != nullptr ? &pane->getLFOEditor() : nullptr;
               },
               QUOXLFOEditor::kTimerMs)
{
    auto& settings = processor->engine.m_settingsObject;
    msegTabs.processor = processor;
    lfoTabs.processor = processor;
    for (int n = 0; n < 5; ++n)
    {
        auto* mseg = new QUOXMSEGEditorPane (editor, processor, &settings.m_MSEGData_changed[n], &settings.m_MSEGData[n],
                                             "MSEG" + juce::String (n + 1), n);
        msegTabs.addTab ("MSEG" + juce::String (n + 1), QUOXModulationDrawing::theme (processor, 123 + n), mseg, true);
        auto* lfo = new QUOXLFOEditorPane (editor, processor, "LFO" + juce::String (n + 1));
        lfoTabs.addTab ("LFO" + juce::String (n + 1), QUOXModulationDrawing::theme (processor, 128 + n), lfo, true);
    }
    msegTabs.shareWheelClock (&lastWheelTime);
    lfoTabs.shareWheelClock (&lastWheelTime);
    addAndMakeVisible (msegTabs);
    addAndMakeVisible (lfoTabs);
    stopDisplayTimers();
}

QUOXLFOMsegComponent::~QUOXLFOMsegComponent()
{
    stopDisplayTimers();
}

void QUOXLFOMsegComponent::paint (juce::Graphics& g)
{
    g.fillAll (QUOXModulationDrawing::theme (processor, 133));
}

void QUOXLFOMsegComponent::resized()
{
    auto area = getLocalBounds();
    msegTabs.setBounds (area.removeFromTop (area.getHeight() / 2));
    lfoTabs.setBounds (area);
}

void QUOXLFOMsegComponent::tabShown()
{
    msegTabs.setActive (true);
    lfoTabs.setActive (true);
}

void QUOXLFOMsegComponent::stopDisplayTimers()
{
    msegTabs.setActive (false);
    lfoTabs.setActive (false);
}

void QUOXLFOMsegComponent::updateMSEGPanes()
{
    for (int i = 0; i < msegTabs.getNumTabs(); ++i)
        if (auto* pane = dynamic_cast<QUOXMSEGEditorPane*> (msegTabs.getTabContentComponent (i)))
            pane->updateTimeControls();
}
