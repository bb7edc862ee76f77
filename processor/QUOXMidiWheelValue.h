#pragma once

#include <atomic>
#include <cstdint>

// The newest position of a wheel as incoming MIDI set it: published by the audio callback, polled
// by the editor's keyboard panel, which moves its wheel on screen without sending anything back.
// A change counter tells the poller that a new message arrived even when the value repeats.
class QUOXMidiWheelValue
{
public:
    explicit QUOXMidiWheelValue (int initialValue) noexcept : value (initialValue) {}

    // Audio thread.
    void publish (int newValue) noexcept
    {
        value.store (newValue, std::memory_order_relaxed);
        changes.fetch_add (1, std::memory_order_release);
    }

    // Any thread: true and the newest value when a message arrived since `seenChanges`, which is
    // then brought up to date.
    bool takeChange (uint32_t& seenChanges, int& newestValue) const noexcept
    {
        const uint32_t now = changes.load (std::memory_order_acquire);
        if (now == seenChanges)
            return false;
        seenChanges = now;
        newestValue = value.load (std::memory_order_relaxed);
        return true;
    }

    int getValue() const noexcept { return value.load (std::memory_order_relaxed); }
    uint32_t getChangeCount() const noexcept { return changes.load (std::memory_order_acquire); }

private:
    std::atomic<int> value;
    std::atomic<uint32_t> changes { 0 };
};
