/*
 * Holds a timer's interval and next due time and signs it on and off the shared clock; an interval
 * of 0 means stopped.
 */
#include "gui/controls/QUOXFrameTimer.h"

#include "gui/controls/QUOXFrameClock.h"

QUOXFrameTimer::QUOXFrameTimer() = default;

QUOXFrameTimer::~QUOXFrameTimer()
{
    stopTimer();
}

void QUOXFrameTimer::startTimer (int intervalMilliseconds)
{
    if (intervalMilliseconds <= 0)
    {
        stopTimer();
        return;
    }
    periodMs = intervalMilliseconds;
    nextDueMs = juce::Time::getMillisecondCounterHiRes() + periodMs;
    clock->add (*this);
}

void QUOXFrameTimer::startTimerHz (int timesPerSecond)
{
    // Whole milliseconds: 60 Hz gives 16 ms, and rates above 1000 give 1, since 0 would stop the
    // timer.
    if (timesPerSecond > 0)
        startTimer (juce::jmax (1, 1000 / timesPerSecond));
    else
        stopTimer();
}

void QUOXFrameTimer::stopTimer()
{
    // Repeated stops end here, as when a derived destructor has already stopped the timer.
    if (periodMs <= 0)
        return;
    periodMs = 0;
    clock->remove (*this);
}

bool QUOXFrameTimer::framesArriving() const
{
    return clock->framesArriving();
}
