#include "gui/controls/QUOXFrameClock.h"

#include "gui/controls/QUOXFrameTimer.h"
#include "processor/QUOXMessageThread.h"

#include <algorithm>
#include <cmath>

QUOXFrameClock::Source::Source (juce::Component& owner)
    : component (owner), frames (&owner, [this] { clock->frame(); })
{
    QUOX_ASSERT_OWNS_EDITOR_OBJECTS
    clock->sources.push_back (this);
}

QUOXFrameClock::Source::~Source()
{
    QUOX_ASSERT_OWNS_EDITOR_OBJECTS
    auto& list = clock->sources;
    list.erase (std::remove (list.begin(), list.end(), this), list.end());
    clock->reschedule();
}

void QUOXFrameClock::Source::windowChanged()
{
    clock->reschedule();
}

void QUOXFrameClock::add (QUOXFrameTimer& timer)
{
    QUOX_ASSERT_OWNS_EDITOR_OBJECTS
    if (std::find (running.begin(), running.end(), &timer) == running.end())
        running.push_back (&timer);
    reschedule();
}

void QUOXFrameClock::remove (QUOXFrameTimer& timer)
{
    QUOX_ASSERT_OWNS_EDITOR_OBJECTS
    // Cleared rather than erased while a tick walks the list: a callback may stop or delete timers.
    if (tickDepth > 0)
    {
        std::replace (running.begin(), running.end(), &timer, static_cast<QUOXFrameTimer*> (nullptr));
        return;
    }
    running.erase (std::remove (running.begin(), running.end(), &timer), running.end());
    reschedule();
}

int QUOXFrameClock::getNumRunning() const
{
    return (int) std::count_if (running.begin(), running.end(), [] (auto* t) { return t != nullptr; });
}

void QUOXFrameClock::tick (double nowMs)
{
    ++tickDepth;
    // Indexes, not iterators: a callback may start timers (the list may grow meanwhile). A timer
    // started during this tick is due an interval later, so it is not served twice.
    for (size_t i = 0; i < running.size(); ++i)
    {
        auto* timer = running[i];
        if (timer == nullptr || timer->nextDueMs > nowMs + kEarlyMs)
            continue;
        // The next one is due an interval after this one was due, not after it was served: served
        // up to kEarlyMs early, a timer still never runs more often than its interval on average
        // (a 17 ms scope stays under 60 frames a second on a 75 or 144 Hz display). One that fell
        // behind starts afresh rather than catching up in a burst.
        timer->nextDueMs += timer->periodMs;
        if (timer->nextDueMs <= nowMs)
            timer->nextDueMs = nowMs + timer->periodMs;
        timer->timerCallback();
    }
    if (--tickDepth == 0)
    {
        running.erase (std::remove (running.begin(), running.end(), nullptr), running.end());
        reschedule();
    }
}

bool QUOXFrameClock::framesArriving() const
{
    // A window delivers frames while it has a peer; the last frame's age tells that it really does.
    const bool windowed = std::any_of (sources.begin(), sources.end(), [] (auto* s) { return s->hasWindow(); });
    return windowed && juce::Time::getMillisecondCounterHiRes() - lastFrameMs < kWatchdogMs;
}

void QUOXFrameClock::frame()
{
    lastFrameMs = juce::Time::getMillisecondCounterHiRes();
    if (! running.empty())
        tick (lastFrameMs);
    else if (isTimerRunning())
        stopTimer();
}

void QUOXFrameClock::timerCallback()
{
    // While frames arrive this is only the watchdog; otherwise it serves what is due.
    if (framesArriving())
        reschedule();
    else
        tick (juce::Time::getMillisecondCounterHiRes());
}

void QUOXFrameClock::reschedule()
{
    if (tickDepth > 0)
        return;
    if (getNumRunning() == 0)
    {
        stopTimer();
        return;
    }
    if (framesArriving())
    {
        if (getTimerInterval() != kWatchdogMs)
            startTimer (kWatchdogMs);
        return;
    }
    double earliest = 1.0e300;
    for (auto* timer : running)
        if (timer != nullptr)
            earliest = std::min (earliest, timer->nextDueMs);
    const auto wait = (int) std::ceil (earliest - juce::Time::getMillisecondCounterHiRes());
    startTimer (juce::jlimit (1, kWatchdogMs, wait));
}
