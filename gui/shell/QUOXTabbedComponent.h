#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The main frame's tab host. Its owner hooks tab changes through tabChangeCallback, which runs
// after the host has switched its display timers.
class QUOXTabbedComponent : public juce::TabbedComponent
{
public:
    explicit QUOXTabbedComponent (juce::TabbedButtonBar::Orientation orientation);
    ~QUOXTabbedComponent() override;

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;

    // Runs first on every tab change (the frame stops and starts the pages' timers there).
    std::function<void (int)> tabTimersCallback;
    // Runs last on every tab change.
    std::function<void (int)> tabChangeCallback;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXTabbedComponent)
};
