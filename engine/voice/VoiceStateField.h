#pragma once

#include <atomic>
#include <cstdint>

// A field of a voice that the synthesiser's scan for its oldest, newest and oldest held voice
// reads (whether it plays, its note-on order, whether its key is down). Every write that changes
// it moves the revision its voice points to, so the scan's result is kept while the revision
// stands, whoever writes the field: the synthesiser, the voice's own end, a test. The value is a
// relaxed atomic, as the editor reads it on the message thread; the revision is moved after the
// value (a release store), so a reader that acquires the moved revision sees the new value.
template <typename T>
class VoiceStateField
{
public:
    VoiceStateField (T initial, std::atomic<uint32_t>* const* revisionToMove) noexcept : value (initial), revision (revisionToMove) {}
    // A field belongs to its voice: a copy would move the revision of another.
    VoiceStateField (const VoiceStateField&) = delete;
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
        // Written under the synthesiser's lock or with the audio thread held: a plain increment,
        // not a locked one. Two writers racing could only both move it, never leave it standing.
        auto& r = **revision;
        r.store (r.load (std::memory_order_relaxed) + 1u, std::memory_order_release);
    }

private:
    std::atomic<T> value;
    std::atomic<uint32_t>* const* revision;
};
