#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cmath>
#include <cstdint>
#include <limits>

// Reading numbers out of pattern trees that come from patch files. Every value arrives as text
// there, so anything may turn up: words, "nan", "inf", twenty-digit counts. These helpers turn
// each into a finite value and never let a conversion overflow.
namespace QUOXPatternTreeValues
{
// The integer part of x, limited to the 32-bit range; not-a-number gives 0.
inline int32_t truncToInt (double x) noexcept
{
    if (! (x == x))
        return 0;
    if (x >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (x <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t> (x);
}

inline double readDouble (const juce::ValueTree& tree, const juce::Identifier& id, double fallback = 0.0)
{
    const double v = static_cast<double> (tree.getProperty (id));
    return std::isfinite (v) ? v : fallback;
}

// Read through double so that an absurd count saturates instead of wrapping.
inline int32_t readInt (const juce::ValueTree& tree, const juce::Identifier& id)
{
    return truncToInt (static_cast<double> (tree.getProperty (id)));
}

inline bool readBool (const juce::ValueTree& tree, const juce::Identifier& id)
{
    return static_cast<bool> (tree.getProperty (id));
}

inline double clampFinite (double v, double lo, double hi, double fallback) noexcept
{
    if (! std::isfinite (v))
        return fallback;
    return v < lo ? lo : (v > hi ? hi : v);
}

inline int32_t clampInt (int32_t v, int32_t lo, int32_t hi) noexcept
{
    return v < lo ? lo : (v > hi ? hi : v);
}
} // namespace QUOXPatternTreeValues
