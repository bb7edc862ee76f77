#pragma once

#include "engine/parameters/ModDestinationRange.h"

#include <juce_core/juce_core.h>

#include <cmath>

// Where the combined slots (c, -1 .. 1) put the destination within its range: the span the first
// slot's amount d and polarity e open around the raw value.
struct ModMatrixPlacement
{
    ModMatrixPlacement (const ModDestinationRange& range, float rawToUse, float dToUse, int eToUse, bool legacySkew)
        : raw (rawToUse), start (range.start), span (range.end - range.start), d (dToUse), e (eToUse)
    {
        // An empty range cannot be moved; it would only divide by zero.
        valid = span != 0.0f && std::isfinite (span);
        if (! valid)
            return;
        const float x = (raw - range.start) / span;
        const double a = std::abs ((double) d * 0.01);
        const double lo = juce::jlimit (0.0, 1.0, (double) x - a);
        const double hi = juce::jlimit (0.0, 1.0, (double) x + a);
        if (e != 0)
        {
            from = lo;
            to = hi;
        }
        else
        {
            from = x;
            to = d > 0.0f ? hi : lo;
        }
        if (range.skew != 1.0f && range.skew > 0.0f && legacySkew)
        {
            from = std::pow (juce::jmax (0.0, from), 1.0 / range.skew);
            to = std::pow (juce::jmax (0.0, to), 1.0 / range.skew);
        }
    }

    float operator() (float c) const
    {
        double t = juce::jlimit (-1.0f, 1.0f, c);
        if (e == 1)
            t = ((d < 0.0f ? -t : t) + 1.0) * 0.5;
        const float result = (float) (start + (double) span * (from + t * (to - from)));
        return std::isfinite (result) ? result : raw;
    }

    float raw, start, span, d;
    int e;
    bool valid = false;
    double from = 0.0, to = 0.0;
};
