#pragma once

#include "tests/QUOXMessageLoopStep.h"
#include "tests/QUOXWaitBound.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <thread>

namespace QUOXMessagePump
{
// Message thread: dispatches messages until done() holds or the wait is a hang; false then.
inline bool runUntil (const std::function<bool()>& done, int timeoutMs = QUOXWaitBound::kHangMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

// Message thread: dispatches whatever arrives during the next milliseconds.
inline void runFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    runUntil ([end] { return juce::Time::getMillisecondCounter() > end; }, milliseconds + 1000);
}
} // namespace QUOXMessagePump
