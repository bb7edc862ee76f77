#include "gui/modulation/QUOXArpComponent.h"

#include "gui/modulation/QUOXARPEditorPane.h"
#include "gui/modulation/QUOXModulationDrawing.h"
#include "gui/modulation/QUOXStepSeqEditorPane.h"
#include "processor/QUOXAudioProcessor.h"

QUOXArpComponent::QUOXArpComponent (QUOXAudioProcessorEditor* e, QUOXAudioProcessor* p)
    : editor (e), processor (p),
      stepSeqTabs ("c_stepSeqTab",
                   [] (juce::Component* c) -> juce::Timer* {
                       auto* pane = dynamic_cast<QUOXStepSeqEditorPane*> (c);
                       return pane != nullptr ? &pane->getStepSeqEditor() : nullptr;
                   },
                   QUOXStepSeqEditor::kTimerMs)
{
    auto& settings = processor->engine.m_settingsObject;
    stepSeqTabs.processor = processor;
    for (int n = 0; n < 3; ++n)
    {
        auto* pane = new QUOXStepSeqEditorPane (editor, processor, &settings.m_StepSeqData_changed[n], &settings.m_StepSeqData[n],
                                                "STEPSEQ" + juce::String (n + 1));
        stepSeqTabs.addTab ("STEPSEQ" + juce::String (n + 1), QUOXModulationDrawing::theme (processor, 135 + n), pane, true);
    }
    stepSeqTabs.shareWheelClock (&lastWheelTime);
    addAndMakeVisible (stepSeqTabs);
    arpPane = std::make_unique<QUOXARPEditorPane> (editor, processor, &settings.m_ARPData_changed, &settings.m_ARPData);
    arpTabs.setOutline (0);
    arpTabs.addTab ("ARP", QUOXModulationDrawing::theme (processor, 138), arpPane.get(), false);
    addAndMakeVisible (arpTabs);
    stopDisplayTimers();
}

QUOXArpComponent::~QUOXArpComponent()
{
    stopDisplayTimers();
    arpTabs.clearTabs();
}

void QUOXArpComponent::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (QUOXModulationDrawing::theme (processor, 112), 0.0f, 0.0f,
                                             QUOXModulationDrawing::theme (processor, 113), (float) getWidth(), (float) getHeight(), false));
    g.fillAll();
}

void QUOXArpComponent::resized()
{
    auto area = getLocalBounds();
    stepSeqTabs.setBounds (area.removeFromTop (area.getHeight() / 2));
    arpTabs.setBounds (area);
}

void QUOXArpComponent::tabShown()
{
    stepSeqTabs.setActive (true);
    arpPane->getARPEditor().startTimer (QUOXARPEditor::kTimerMs);
}

void QUOXArpComponent::stopDisplayTimers()
{
    stepSeqTabs.setActive (false);
    if (arpPane != nullptr)
        arpPane->getARPEditor().stopTimer();
}

QUOXARPEditor& QUOXArpComponent::getARPEditor() noexcept
{
    return arpPane->getARPEditor();
}

void QUOXArpComponent::updateStepSeqInvertButtons()
{
    for (int i = 0; i < stepSeqTabs.getNumTabs(); ++i)
        if (auto* pane = dynamic_cast<QUOXStepSeqEditorPane*> (stepSeqTabs.getTabContentComponent (i)))
            pane->updateFromPattern();
    arpPane->updateFromPattern();
}
