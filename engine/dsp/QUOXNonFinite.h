#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Replaces NaN and infinities by 0; true when there were any. The common case, all finite, is
// one pass over the exponent bits that the compiler can vectorise.
inline bool quoxReplaceNonFinite (float* x, int n) noexcept
{
    constexpr uint32_t exponent = 0x7f800000u;
    uint32_t bad = 0;
    for (int i = 0; i < n; ++i)
    {
        uint32_t bits;
        std::memcpy (&bits, x + i, sizeof (bits));
        bad |= (uint32_t) ((bits & exponent) == exponent);
    }
    if (bad == 0)
        return false;
    for (int i = 0; i < n; ++i)
        if (! std::isfinite (x[i]))
            x[i] = 0.0f;
    return true;
}
