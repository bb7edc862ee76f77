#pragma once

#include <cstdint>
#include <cstring>

// A float's bit pattern: compares that must tell -0 from 0 and see a NaN equal to itself.
inline std::uint32_t quoxBitsOf (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}
