#pragma once

#include <cmath>

// Layout products (fractions of a panel's size) are rounded to the nearest integer, halves to even.
inline int roundHalfEven (double value)
{
    return (int) std::nearbyint (value);
}
