#pragma once

#include <juce_events/juce_events.h>

class QUOXFrameClock;

// A message-thread timer with juce::Timer's interface that rides on the editor window's frame
// callback instead of waking the process on its own. Every juce::Timer costs a wake of the timer
// thread and of the message thread at its own moments; the editor's refreshes, polls and meters,
// a dozen of them, would wake an idle editor hundreds of times a second. These all run inside the
// frame callback the window already gets, so they add no wake at all. With no editor window on
// screen (a test's off-screen component, a hidden editor) the clock falls back to one timer of
// its own, armed for the earliest due callback.
//
// Intervals shorter than a display frame run once a frame.
class QUOXFrameTimer
{
public:
    QUOXFrameTimer();
    virtual ~QUOXFrameTimer();

    virtual void timerCallback() = 0;

    // As juce::Timer: (re)starts counting the interval from now; 0 or less stops the timer.
    void startTimer (int intervalMilliseconds);
    void startTimerHz (int timesPerSecond);
    void stopTimer();
    bool isTimerRunning() const noexcept { return periodMs > 0; }
    int getTimerInterval() const noexcept { return periodMs; }

protected:
    // Whether some editor window delivers display frames: false while nothing is on screen.
    bool framesArriving() const;

private:
    friend class QUOXFrameClock;
    int periodMs = 0;
    double nextDueMs = 0.0;
    juce::SharedResourcePointer<QUOXFrameClock> clock;

    JUCE_DECLARE_NON_COPYABLE (QUOXFrameTimer)
};

// A frame timer that calls a function: for owners that run several timers.
class QUOXFrameCallback : public QUOXFrameTimer
{
public:
    explicit QUOXFrameCallback (std::function<void()> onTick) : callback (std::move (onTick)) {}
    ~QUOXFrameCallback() override { stopTimer(); }

    void timerCallback() override
    {
        if (callback)
            callback();
    }

private:
    std::function<void()> callback;
};
