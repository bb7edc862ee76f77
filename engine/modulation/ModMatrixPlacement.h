#pragma once

#include "engine/dsp/QUOXSimd.h"
#include "engine/modulation/ModMatrixWideKernels.h"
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
        const float result = (float) (start + (double) span * (from + position (c) * (to - from)));
        return std::isfinite (result) ? result : raw;
    }

    // Four values at once (each lane rounds as the scalar form).
    QUOXSimd placeFour (QUOXSimd x) const
    {
        const QUOXSimd minusOne (-1.0f), one (1.0f), rawValue (raw), zeroF (0.0f);
        const QUOXSimdPair startPair ((double) start), spanPair ((double) span), fromPair (from), width (to - from),
            sign (d < 0.0f ? -1.0 : 1.0), whole (1.0), half (0.5);
        auto placePair = [&] (QUOXSimdPair t) {
            if (e == 1)
                t = (t * sign + whole) * half;
            return startPair + spanPair * (fromPair + t * width);
        };
        const QUOXSimd limited = QUOXSimd::select (QUOXSimd::lessThan (x, minusOne), minusOne,
                                                   QUOXSimd::select (QUOXSimd::lessThan (one, x), one, x));
        const QUOXSimd result = QUOXSimd::fromPairs (placePair (QUOXSimdPair::fromLowLanes (limited)),
                                                     placePair (QUOXSimdPair::fromHighLanes (limited)));
        // Finite lanes are those where x - x is 0.
        return QUOXSimd::select (QUOXSimd::equal (result - result, zeroF), result, rawValue);
    }

    // The same for n values at once, eight or four lanes at a time.
    void apply (const float* c, float* out, int n) const
    {
        int s = ModMatrixWideKernels::placeEight (*this, c, out, n);
        for (; s + QUOXSimd::kLanes <= n; s += QUOXSimd::kLanes)
            placeFour (QUOXSimd::loadUnaligned (c + s)).storeUnaligned (out + s);
        for (; s < n; ++s)
            out[s] = (*this) (c[s]);
    }

    double position (float c) const
    {
        const double t = c < -1.0f ? -1.0f : (1.0f < c ? 1.0f : c);
        return e == 1 ? ((d < 0.0f ? -t : t) + 1.0) * 0.5 : t;
    }

    float raw, start, span, d;
    int e;
    bool valid = false;
    double from = 0.0, to = 0.0;
};
