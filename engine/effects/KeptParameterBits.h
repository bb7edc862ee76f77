#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Raw parameter values that a block works something out from, kept as the bit patterns it last
// worked it out from. A raw value has no revision: the host, the editor, a patch load or a direct
// store may write it at any time, from any thread. So every block loads each value and compares
// its bits with the kept ones, a load and two operations a value; only when one differs does the
// caller work its result out again, and then from the values loaded for the kept bits (a second
// read could see a newer value than the one kept, which the next block would then not notice).
template <std::size_t N>
class KeptParameterBits
{
public:
    using Sources = std::array<const std::atomic<float>*, N>;

    KeptParameterBits() noexcept { sources.fill (&zero()); }

    // The values to follow. A missing one (null) reads as 0.0f. Nothing stands until the next look.
    void bind (const Sources& toFollow) noexcept
    {
        for (std::size_t i = 0; i < N; ++i)
            sources[i] = toFollow[i] != nullptr ? toFollow[i] : &zero();
        valid = false;
    }

    // True when every value still holds its kept bits. Otherwise loads them all anew as the kept
    // bits (see bits) and gives false: the caller works its result out from those.
    bool stands() noexcept
    {
        uint32_t differ = valid ? 0u : 1u;
        // Written out: the turn of a loop would cost more than the look at a value.
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC unroll 32
#endif
        for (std::size_t i = 0; i < N; ++i)
            differ |= bitsOf (*sources[i]) ^ kept[i];
        if (differ == 0)
            return true;
        for (std::size_t i = 0; i < N; ++i)
            kept[i] = bitsOf (*sources[i]);
        valid = true;
        return false;
    }

    // The kept bit patterns, that of value i, and the value itself.
    const std::array<uint32_t, N>& allBits() const noexcept { return kept; }
    uint32_t bits (std::size_t i) const noexcept { return kept[i]; }
    float value (std::size_t i) const noexcept
    {
        float v;
        std::memcpy (&v, &kept[i], sizeof v);
        return v;
    }

    // The bit pattern of a float as the comparisons see it: two values are the same exactly when
    // their patterns are (so +0 and -0, or two NaNs of other patterns, count as a change).
    static uint32_t bitsOf (float v) noexcept
    {
        uint32_t b;
        std::memcpy (&b, &v, sizeof b);
        return b;
    }

private:
    static uint32_t bitsOf (const std::atomic<float>& value) noexcept { return bitsOf (value.load (std::memory_order_relaxed)); }
    static const std::atomic<float>& zero() noexcept
    {
        static const std::atomic<float> z { 0.0f };
        return z;
    }

    std::array<const std::atomic<float>*, N> sources {};
    std::array<uint32_t, N> kept {};
    bool valid = false;
};
