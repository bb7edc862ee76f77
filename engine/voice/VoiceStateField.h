#pragma once

#include <atomic>
#include <cstdint>

// Moved by every change of a field below, in any voice of any engine in the process. One word
// for all: a field needs no pointer to its own synthesiser and keeps the size of its value, so
// the voices' members stay where they were. A change in another engine only costs this one a
// scan it did not need.
inline std::atomic<uint32_t> quoxVoiceStateRevision { 0 };

// A field of a voice that the synthesiser's scan for its oldest, newest and oldest held voice
// reads (whether it plays, its note-on order, whether its key is down). Every write that changes
// it moves quoxVoiceStateRevision, so the scan's result is kept while the revision stands,
// whoever writes the field: the synthesiser, the voice's own end, a test. The value is a relaxed
// atomic, as the editor reads it on the message thread; the revision is moved after the value
// with a release, so a reader that acquires the moved revision sees the new value. The move is a
// locked increment: writers on several engines' audio threads may race, and none may undo
// another's move. It is made only when a value changes (a note starts or ends, a key goes up).
template <typename T>
class VoiceStateField
{
public:
    VoiceStateField (T initial) noexcept : value (initial) {}
    VoiceStateField (const VoiceStateField& other) noexcept : value (other.load()) {}
    VoiceStateField& operator= (const VoiceStateField& other) noexcept { return *this = other.load(); }

    VoiceStateField& operator= (T newValue) noexcept
    {
        store (newValue);
        return *this;
    }

    T load() const noexcept { return value.load (std::memory_order_relaxed); }
    operator T() const noexcept { return load(); }

    void store (T newValue) noexcept
    {
        if (value.load (std::memory_order_relaxed) == newValue)
            return;
        value.store (newValue, std::memory_order_relaxed);
        quoxVoiceStateRevision.fetch_add (1u, std::memory_order_release);
    }

private:
    std::atomic<T> value;
};
