#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A strip of modulation pages (MSEG1 to MSEG5, LFO1 to LFO5, STEPSEQ1 to STEPSEQ3). Only the
// shown page's display runs its timer: every change of the current tab stops the displays of all
// pages and, while the strip's host is the current page of the main frame, starts the shown one.
// The mouse wheel over the tab buttons turns through the tabs. Message thread only.
class QUOXModulationTabStrip : public juce::TabbedComponent
{
public:
    // timerOf gives the display of a page (its content component), null when it has none.
    QUOXModulationTabStrip (const juce::String& name, std::function<juce::Timer* (juce::Component*)> timerOf, int timerMs);

    void currentTabChanged (int newIndex, const juce::String& newName) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    // The host became the current page (true) or stopped being it (false).
    void setActive (bool shouldRun);
    void stopAllTimers();
    bool isActive() const noexcept { return active; }

private:
    std::function<juce::Timer* (juce::Component*)> timerOf;
    int timerMs;
    bool active = false;
};
