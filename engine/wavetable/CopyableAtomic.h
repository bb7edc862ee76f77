#pragma once

#include <atomic>

// An atomic field that copies by value, for records that live in std::vector and are deep-copied
// (band-limited copies, positions): the audio thread reads these flags while other code copies
// whole records. Loads and stores are relaxed; the flags carry no ordering of other data.
template <typename T>
struct CopyableAtomic
{
    CopyableAtomic() noexcept = default;
    CopyableAtomic (T initial) noexcept : value (initial) {}
    CopyableAtomic (const CopyableAtomic& other) noexcept : value (other.load()) {}
    CopyableAtomic& operator= (const CopyableAtomic& other) noexcept
    {
        store (other.load());
        return *this;
    }
    CopyableAtomic& operator= (T newValue) noexcept
    {
        store (newValue);
        return *this;
    }

    T load() const noexcept { return value.load (std::memory_order_relaxed); }
    void store (T newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }
    T exchange (T newValue) noexcept { return value.exchange (newValue, std::memory_order_relaxed); }
    operator T() const noexcept { return load(); }

    std::atomic<T> value { T() };
};
