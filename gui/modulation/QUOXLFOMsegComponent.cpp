/*
 * Stacks two tab strips, five MSEG panes above five LFO panes, and decides when the strips are
 * active. Each strip is given a function that finds the frame timer inside one of its panes, so it
 * need not know the pane's type. The constructor leaves both strips inactive; tabShown activates
 * them, and stopDisplayTimers, also called by the destructor, turns them off again.
 */
#include "gui/modulation/QUOXLFOMsegComponent.h"

#include "gui/modulation/QUOXLFOEditorPane.h"
#include "gui/modulation/QUOXMSEGEditorPane.h"
#include "gui/modulation/QUOXModulationDrawing.h"
#include "processor/QUOXAudioProcessor.h"

QUOXLFOMsegComponent::QUOXLFOMsegComponent (QUOXAudioProcessorEditor* e, QUOXAudioProcessor* p)
    : editor (e), processor (p),
      msegTabs ("c_envTab",
                [] (juce::Component* c) -> QUOXFrameTimer* {
                    // The timer is the editor inside the pane, not the pane itself. Content of
                    // another type yields null.
                    auto* pane = dynamic_cast<QUOXMSEGEditorPane*> (c);
                    return pane != nullptr ? &pane->getMSEGEditor() : nullptr;
                },
                QUOXMSEGEditor::kTimerMs),
      lfoTabs ("c_lfoTab",
               [] (juce::Component* c) -> QUOXFrameTimer* {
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
        // The pane receives pointers into the processor's settings, so the processor must outlive
        // this component.
        auto* mseg = new QUOXMSEGEditorPane (editor, processor, &settings.m_MSEGData_changed[n], &settings.m_MSEGData[n],
                                             "MSEG" + juce::String (n + 1), n);
        // The final true hands the pane to the tab component, which deletes it; that is why a
        // plain new is enough. MSEG tabs use theme colours 123 to 127 and LFO tabs 128 to 132,
        // with the same starting numbers as in lookAndFeelChanged.
        msegTabs.addTab ("MSEG" + juce::String (n + 1), QUOXModulationDrawing::theme (processor, 123 + n), mseg, true);
        auto* lfo = new QUOXLFOEditorPane (editor, processor, "LFO" + juce::String (n + 1));
        lfoTabs.addTab ("LFO" + juce::String (n + 1), QUOXModulationDrawing::theme (processor, 128 + n), lfo, true);
    }
    // Both strips get the address of the same member, so a wheel time stored through one is seen
    // by the other.
    msegTabs.shareWheelClock (&lastWheelTime);
    lfoTabs.shareWheelClock (&lastWheelTime);
    addAndMakeVisible (msegTabs);
    maximiseButton = QUOXModulationTabStrip::makeMaximiseButton();
    addAndMakeVisible (*maximiseButton);
    addAndMakeVisible (lfoTabs);
    msegTabs.setCurrentTabIndex (0);
    lfoTabs.setCurrentTabIndex (0);
    setOpaque (true);
    maximiseButton->addListener (this);
    lookAndFeelChanged();
    setSize (800, 575);
    // Comes last so that the tab selection and layout above cannot leave a strip active before
    // tabShown is called.
    stopDisplayTimers();
}

QUOXLFOMsegComponent::~QUOXLFOMsegComponent()
{
    // Deactivates the strips while their panes still exist, as the members are destroyed only
    // after this body.
    stopDisplayTimers();
    maximiseButton->removeListener (this);
}

void QUOXLFOMsegComponent::lookAndFeelChanged()
{
    QUOXModulationTabStrip::applyTabColours (msegTabs, processor, 123);
    QUOXModulationTabStrip::applyTabColours (lfoTabs, processor, 128);
}

void QUOXLFOMsegComponent::paint (juce::Graphics& g)
{
    // A solid base for the opaque component, in case the theme colour drawn over it is
    // translucent.
    g.fillAll (juce::Colour (0xff323e44));
    g.fillAll (QUOXModulationDrawing::theme (processor, 133));
}

void QUOXLFOMsegComponent::resized()
{
    const float W = (float) getWidth(), H = (float) getHeight();
    // At a height of 575 the upper strip covers 0 to 287 and the lower one starts at 288, leaving
    // a gap of one pixel.
    msegTabs.setBounds (0, 0, getWidth(), juce::roundToInt (0.4991f * H));
    QUOXModulationTabStrip::placeMaximiseButton (*maximiseButton, getWidth(), getHeight());
    lfoTabs.setBounds (0, juce::roundToInt (0.5009f * H), juce::roundToInt (W), juce::roundToInt (0.4991f * H));
    // Called after both strips have their new bounds.
    QUOXModulationTabStrip::fitTabBarDepth (msegTabs);
    QUOXModulationTabStrip::fitTabBarDepth (lfoTabs);
}

void QUOXLFOMsegComponent::buttonClicked (juce::Button* button)
{
    if (button == maximiseButton.get())
        QUOXModulationTabStrip::toggleMaximised (*this);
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

// Puts each template box back to its first entry without notifying listeners, so the reset is not
// taken for a user's choice of template.
void QUOXLFOMsegComponent::resetTemplateBoxes()
{
    for (int i = 0; i < msegTabs.getNumTabs(); ++i)
        if (auto* pane = dynamic_cast<QUOXMSEGEditorPane*> (msegTabs.getTabContentComponent (i)))
            pane->getTemplateBox().setSelectedItemIndex (0, juce::dontSendNotification);
}

void QUOXLFOMsegComponent::updateMSEGPanes()
{
    for (int i = 0; i < msegTabs.getNumTabs(); ++i)
        if (auto* pane = dynamic_cast<QUOXMSEGEditorPane*> (msegTabs.getTabContentComponent (i)))
            pane->updateTimeControls();
}
