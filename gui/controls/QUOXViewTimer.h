#pragma once

#include "gui/controls/QUOXFrameTimer.h"
#include "gui/controls/QUOXShowingWatcher.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The refresh timer rule the editor's displays share: the owner gives an interval, and the timer
// runs at it only while the view is on screen, following the view and every parent being shown or
// hidden (a hidden cached editor or page costs nothing).
class QUOXViewTimer
{
public:
    QUOXViewTimer (juce::Component& viewToFollow, QUOXFrameTimer& timerToRun) : view (viewToFollow), timer (timerToRun) {}

    // Sets the interval (0: never run) and starts or stops the timer as the view is showing or not.
    void start (int intervalMs)
    {
        interval = intervalMs;
        follow();
    }

    void follow()
    {
        if (interval > 0 && view.isShowing())
            timer.startTimer (interval);
        else
            timer.stopTimer();
    }

    // For the owner's timer callback: false when this tick should draw nothing. A view that no
    // longer shows stops its timer (the watcher restarts it); a minimised window only skips ticks,
    // so the view carries on once the window is back.
    bool tickWanted()
    {
        if (! shownOnDesktop())
        {
            timer.stopTimer();
            return false;
        }
        return ! windowMinimised();
    }

    // What Component::isShowing() says, without asking the window system on every tick: on Linux
    // the minimised test is a round trip to the X server, so it is asked at most once a second.
    bool onScreen() { return shownOnDesktop() && ! windowMinimised(); }

private:
    bool shownOnDesktop() const { return QUOXShowingWatcher::isVisibleInAWindow (view); }

    bool windowMinimised()
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (auto* peer = view.getPeer(); peer != nullptr && (! minimisedKnown || now - minimisedCheckedAt >= kMinimisedCheckMs))
        {
            minimised = peer->isMinimised();
            minimisedCheckedAt = now;
            minimisedKnown = true;
        }
        return minimised;
    }

public:

private:
    juce::Component& view;
    QUOXFrameTimer& timer;
    int interval = 0;
    static constexpr juce::uint32 kMinimisedCheckMs = 1000;
    juce::uint32 minimisedCheckedAt = 0;
    bool minimisedKnown = false, minimised = false;
    QUOXShowingWatcher showingWatcher { view, [this] { follow(); } };
};
