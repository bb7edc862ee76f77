#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Calls back whenever the watched component may have started or stopped showing: its own or any
// parent's visibility changed, or it moved to another window. A component's visibilityChanged is
// not called when a parent (the host's window, a page) is shown or hidden, so timers that must run
// only while something is on screen follow this instead.
class QUOXShowingWatcher : private juce::ComponentMovementWatcher
{
public:
    QUOXShowingWatcher (juce::Component& watched, std::function<void()> onChange)
        : juce::ComponentMovementWatcher (&watched), callback (std::move (onChange))
    {
    }

    // Visible up to a desktop window: what isShowing() says but for the minimised test, which on
    // Linux is a round trip to the X server (too dear for a timer tick of many components).
    static bool isVisibleInAWindow (const juce::Component& component)
    {
        for (auto* c = &component; c != nullptr; c = c->getParentComponent())
            if (! c->isVisible())
                return false;
        return component.getPeer() != nullptr;
    }

private:
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { notify(); }
    void componentVisibilityChanged() override { notify(); }
    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    using juce::ComponentMovementWatcher::componentMovedOrResized;

    void notify()
    {
        if (callback)
            callback();
    }

    std::function<void()> callback;
};
