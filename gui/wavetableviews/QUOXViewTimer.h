#pragma once

#include "gui/controls/QUOXShowingWatcher.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The refresh timer rule every wavetable view shares: the owner gives an interval, and the timer
// runs at it only while the view is on screen, following the view and every parent being shown or
// hidden (a hidden cached editor or page costs nothing).
class QUOXViewTimer
{
public:
    QUOXViewTimer (juce::Component& viewToFollow, juce::Timer& timerToRun) : view (viewToFollow), timer (timerToRun) {}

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

private:
    juce::Component& view;
    juce::Timer& timer;
    int interval = 0;
    QUOXShowingWatcher showingWatcher { view, [this] { follow(); } };
};
