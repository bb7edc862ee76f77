#pragma once

#include "gui/controls/QUOXFrameTimer.h"
#include "gui/controls/QUOXShowingWatcher.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Runs a framework component's own juce::Timer (the on-screen keyboard's key refresh, the tooltip
// window's mouse watch) as a frame timer at the same interval, and only while a component it
// serves is on screen. Left alone, each would wake an idle editor, or a hidden one, on its own
// schedule. The framework classes start their timer once, in their constructor, so stopping it
// here keeps it stopped.
class QUOXAdoptedTimer : private QUOXFrameTimer
{
public:
    QUOXAdoptedTimer (juce::Timer& timerToAdopt, juce::Component& componentToFollow)
        : adopted (timerToAdopt), follow (componentToFollow), interval (timerToAdopt.getTimerInterval())
    {
        update();
    }
    ~QUOXAdoptedTimer() override { stopTimer(); }

    bool isRunning() const noexcept { return isTimerRunning(); }
    int getInterval() const noexcept { return interval; }

    // The framework classes keep their juce::Timer as a private base; a C-style cast is the one
    // conversion that reaches an inaccessible base, and the timer's public interface is all that
    // is used through it.
    template <typename FrameworkComponent>
    static juce::Timer& timerOf (FrameworkComponent& component)
    {
        return (juce::Timer&) component;
    }

private:
    void update()
    {
        adopted.stopTimer();
        if (interval > 0 && QUOXShowingWatcher::isVisibleInAWindow (follow))
            startTimer (interval);
        else
            stopTimer();
    }

    void timerCallback() override { adopted.timerCallback(); }

    juce::Timer& adopted;
    juce::Component& follow;
    const int interval;
    QUOXShowingWatcher watcher { follow, [this] { update(); } };
};
