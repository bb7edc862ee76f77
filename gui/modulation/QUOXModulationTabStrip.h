#pragma once

#include "gui/controls/QUOXFrameTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class QUOXAudioProcessor;

// A strip of modulation pages (MSEG1 to MSEG5, LFO1 to LFO5, STEPSEQ1 to STEPSEQ3). Only the
// shown page's display runs its timer: every change of the current tab stops the displays of all
// pages and, while the strip's host is the current page of the main frame, starts the shown one.
// The mouse wheel over the tab buttons turns through the tabs; wheel events are never passed on.
// Message thread only.
class QUOXModulationTabStrip : public juce::TabbedComponent
{
public:
    // timerOf gives the display of a page (its content component), null when it has none.
    QUOXModulationTabStrip (const juce::String& name, std::function<QUOXFrameTimer* (juce::Component*)> timerOf, int timerMs);

    void currentTabChanged (int newIndex, const juce::String& newName) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    // Each tab button carries the drag tile of its modulation source.
    juce::TabBarButton* createTabButton (const juce::String& tabName, int tabIndex) override;

    // The drag name of a tab ("MSEG1" gives "c_dd_MSEG1Env", "LFO2" "c_dd_LFO2", "STEPSEQ3"
    // "c_dd_StepSeq3", ignoring case); empty for any other name.
    static juce::String dragNameForTab (const juce::String& tabName);
    QUOXAudioProcessor* processor = nullptr; // handed to the tiles; set before tabs are added

    // The host page's shared parts: tab backgrounds from theme colour firstColourId on (one per
    // held tab) and the tab texts in colours 76 and 75; a tab bar depth of 0.08 of the height; the
    // maximise button's place in the top right corner; and the button itself.
    static void applyTabColours (juce::TabbedComponent& tabs, const QUOXAudioProcessor* processor, int firstColourId);
    static void fitTabBarDepth (juce::TabbedComponent& tabs);
    static void placeMaximiseButton (juce::Component& button, int hostWidth, int hostHeight);
    static std::unique_ptr<juce::Button> makeMaximiseButton();
    // The maximise button's click: the main frame that holds the page enlarges its tab area.
    static void toggleMaximised (juce::Component& page);

    // The host became the current page (true) or stopped being it (false).
    void setActive (bool shouldRun);
    // The host's wheel clock, shared by its strips (the strip's own until set).
    void shareWheelClock (juce::int64* clock) noexcept { lastWheelTime = clock != nullptr ? clock : &ownWheelTime; }
    // The wheel throttle: an event less than 50 ms from the last accepted one (either way, for a
    // clock set back) is ignored; true (and the clock moved on) when the event counts. It compares
    // the elapsed time: comparing the milliseconds within the second let two events 20 ms apart
    // across a second boundary both switch and dropped any event a whole number of seconds
    // (give or take 50 ms) after the last, such as the first wheel turn over a page that took
    // half a second to build when the event came half a second after.
    static bool acceptWheel (juce::int64 eventMs, juce::int64& lastMs) noexcept;
    void stopAllTimers();
    bool isActive() const noexcept { return active; }

private:
    std::function<QUOXFrameTimer* (juce::Component*)> timerOf;
    int timerMs;
    bool active = false;
    juce::int64 ownWheelTime = juce::Time::currentTimeMillis();
    juce::int64* lastWheelTime = &ownWheelTime;
};
