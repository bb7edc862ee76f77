/*
 * Keeps one frame timer for each id, made the first time that id is started and reused by later
 * starts, and routes their ticks to the single timerCallback together with the id. Stopping or
 * querying an id looks it up without creating anything.
 */
#pragma once

#include "gui/controls/QUOXFrameTimer.h"

#include <memory>
#include <vector>

// juce::MultiTimer's interface over frame timers: several timers of one owner, told apart by id.
class QUOXFrameMultiTimer
{
public:
    QUOXFrameMultiTimer() = default;
    virtual ~QUOXFrameMultiTimer() = default;

    virtual void timerCallback (int timerID) = 0;

    void startTimer (int timerID, int intervalMilliseconds) { timerFor (timerID).startTimer (intervalMilliseconds); }
    void stopTimer (int timerID)
    {
        if (auto* timer = find (timerID))
            timer->stopTimer();
    }
    bool isTimerRunning (int timerID) const
    {
        auto* timer = find (timerID);
        return timer != nullptr && timer->isTimerRunning();
    }
    int getTimerInterval (int timerID) const
    {
        auto* timer = find (timerID);
        // 0 stands for an id that was never started as well as for one that is stopped.
        return timer != nullptr ? timer->getTimerInterval() : 0;
    }

private:
    struct Entry
    {
        int id;
        std::unique_ptr<QUOXFrameCallback> timer;
    };

    QUOXFrameCallback* find (int timerID) const
    {
        for (auto& entry : timers)
            if (entry.id == timerID)
                return entry.timer.get();
        return nullptr;
    }

    QUOXFrameCallback& timerFor (int timerID)
    {
        if (auto* timer = find (timerID))
            return *timer;
        // The function captures this, so the object must stay where it is, hence no copying.
        // Entries hold their timers by pointer, so a growing vector doesn't move a timer, even one
        // whose callback is starting a new id.
        timers.push_back ({ timerID, std::make_unique<QUOXFrameCallback> ([this, timerID] { timerCallback (timerID); }) });
        return *timers.back().timer;
    }

    std::vector<Entry> timers;

    JUCE_DECLARE_NON_COPYABLE (QUOXFrameMultiTimer)
};
