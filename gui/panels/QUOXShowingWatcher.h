#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Calls back on the message thread whenever the watched component may have started or stopped
// showing: its own or any parent's visibility changed, or it moved onto or off a window. Displays
// use it to start their timers when the editor window opens, which no visibility callback of
// their own reports.
class QUOXShowingWatcher : public juce::ComponentMovementWatcher
{
public:
    QUOXShowingWatcher (juce::Component& watched, std::function<void()> onChange)
        : juce::ComponentMovementWatcher (&watched), callback (std::move (onChange))
    {
    }

    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { notify(); }
    void componentVisibilityChanged() override { notify(); }

private:
    void notify()
    {
        if (callback != nullptr)
            callback();
    }

    std::function<void()> callback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXShowingWatcher)
};
