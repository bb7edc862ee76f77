/*
 * Puts together a page of two halves: a strip of three step-sequencer tabs above, and a single tab
 * with the arpeggiator pane below. Each pane receives a pair of pattern objects from the engine
 * settings, the edited one first. The page is built with its display timers stopped; tabShown
 * starts them and stopDisplayTimers halts them again, also before destruction.
 */
#include "gui/modulation/QUOXArpComponent.h"

#include "gui/modulation/QUOXARPEditorPane.h"
#include "gui/modulation/QUOXModulationDrawing.h"
#include "gui/modulation/QUOXStepSeqEditorPane.h"
#include "processor/QUOXAudioProcessor.h"

QUOXArpComponent::QUOXArpComponent (QUOXAudioProcessorEditor* e, QUOXAudioProcessor* p)
    : editor (e), processor (p),
      stepSeqTabs ("c_stepSeqTab",
                   [] (juce::Component* c) -> QUOXFrameTimer* {
                       // Tells the strip which timer belongs to a tab's content; content of
                       // another type has none and gives nullptr.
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
        // The tabs take theme colours 135 to 137, and the arpeggiator tab follows with 138. The
        // final true hands the pane over to the strip, which deletes it.
        stepSeqTabs.addTab ("STEPSEQ" + juce::String (n + 1), QUOXModulationDrawing::theme (processor, 135 + n), pane, true);
    }
    // The strip receives the address of a member declared before it, so the value outlives the
    // strip.
    stepSeqTabs.shareWheelClock (&lastWheelTime);
    addAndMakeVisible (stepSeqTabs);
    arpPane = std::make_unique<QUOXARPEditorPane> (editor, processor, &settings.m_ARPData_changed, &settings.m_ARPData);
    arpTabs.setOutline (0);
    // The final false leaves the pane with arpPane; with true it would be deleted twice.
    arpTabs.addTab ("ARP", QUOXModulationDrawing::theme (processor, 138), arpPane.get(), false);
    addAndMakeVisible (arpTabs);
    maximiseButton = QUOXModulationTabStrip::makeMaximiseButton();
    addAndMakeVisible (*maximiseButton);
    maximiseButton->addListener (this);
    setOpaque (true);
    lookAndFeelChanged();
    // setSize runs resized, which places the maximise button, so the button has to exist by now.
    setSize (800, 575);
    stopDisplayTimers();
}

QUOXArpComponent::~QUOXArpComponent()
{
    // Comes first, while the panes and their editors still exist.
    stopDisplayTimers();
    maximiseButton->removeListener (this);
    arpTabs.clearTabs();
}

void QUOXArpComponent::lookAndFeelChanged()
{
    QUOXModulationTabStrip::applyTabColours (stepSeqTabs, processor, 135);
    QUOXModulationTabStrip::applyTabColours (arpTabs, processor, 138);
}

void QUOXArpComponent::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    g.fillAll (juce::Colour (0xff323e44));
    g.setGradientFill (juce::ColourGradient (QUOXModulationDrawing::theme (processor, 112), (float) juce::roundToInt (0.1f * W),
                                             (float) juce::roundToInt (0.3448f * H), QUOXModulationDrawing::theme (processor, 113),
                                             (float) juce::roundToInt (0.4667f * W), (float) juce::roundToInt (0.8615f * H), false));
    g.fillAll();
}

void QUOXArpComponent::resized()
{
    const float H = (float) getHeight();
    // The two heights leave a thin gap between the halves. At a height of 575 the strip covers
    // rows 0 to 286 and the lower tab starts at 288 with 287 rows, ending exactly at the bottom
    // edge.
    stepSeqTabs.setBounds (0, 0, getWidth(), juce::roundToInt (0.4991f * H));
    arpTabs.setBounds (0, juce::roundToInt (0.5009f * H), getWidth(), juce::roundToInt (0.4991f * H));
    QUOXModulationTabStrip::placeMaximiseButton (*maximiseButton, getWidth(), getHeight());
    QUOXModulationTabStrip::fitTabBarDepth (stepSeqTabs);
    QUOXModulationTabStrip::fitTabBarDepth (arpTabs);
}

void QUOXArpComponent::buttonClicked (juce::Button* button)
{
    if (button == maximiseButton.get())
        QUOXModulationTabStrip::toggleMaximised (*this);
}

void QUOXArpComponent::tabShown()
{
    // The strip is only told that it is active and picks the editor to run itself; the arpeggiator
    // editor has no other tab beside it and is started directly.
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
    // The tab contents are known only as components, so each is cast first and any other type is
    // skipped.
    for (int i = 0; i < stepSeqTabs.getNumTabs(); ++i)
        if (auto* pane = dynamic_cast<QUOXStepSeqEditorPane*> (stepSeqTabs.getTabContentComponent (i)))
            pane->updateFromPattern();
    arpPane->updateFromPattern();
}
