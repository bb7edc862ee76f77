#pragma once

#include "engine/dsp/QUOXSimd.h"

#include <juce_core/juce_core.h>

#include <algorithm>

// A slot's source value (-1 .. 1) through its curve and polarity: 0 .. 1 unipolar, -1 .. 1 bipolar.
struct ModMatrixSlotShape
{
    ModMatrixSlotShape (float curve, int polarityToUse)
        : k (((double) curve + 100.0) * (double) 0.005f), curved (! juce::approximatelyEqual (k, 0.5)), polarity (polarityToUse)
    {
    }

    float operator() (float h) const
    {
        double u = unit (h);
        if (curved)
        {
            if (k <= 0.000001)
                u = 0.0;
            else if (k >= 0.999999)
                u = 1.0;
            else
                u = bend (u);
        }
        return polarity == 1 ? (float) (2.0 * u - 1.0) : (float) u;
    }

    // The same for n values at once, four lanes at a time (each lane rounds as the scalar form).
    void apply (const float* h, float* w, int n) const
    {
        if (curved && (k <= 0.000001 || k >= 0.999999))
        {
            std::fill (w, w + n, (*this) (0.0f));
            return;
        }
        const QUOXSimd minusOne (-1.0f), one (1.0f);
        const QUOXSimdPair zero (0.0), half (0.5), whole (1.0), two (2.0), bendK (k);
        auto shapePair = [&] (QUOXSimdPair u) {
            u = u * half + half;
            u = QUOXSimdPair::select (QUOXSimdPair::lessThan (u, zero), zero,
                                      QUOXSimdPair::select (QUOXSimdPair::lessThan (whole, u), whole, u));
            if (curved)
                for (int r = 0; r < 5; ++r)
                    u = ((whole - u) * two * bendK + u) * u;
            return polarity == 1 ? u * two - whole : u;
        };
        auto shapeFour = [&] (const float* in, float* out) {
            const QUOXSimd x = QUOXSimd::loadUnaligned (in);
            const QUOXSimd limited = QUOXSimd::select (QUOXSimd::lessThan (x, minusOne), minusOne,
                                                       QUOXSimd::select (QUOXSimd::lessThan (one, x), one, x));
            QUOXSimd::fromPairs (shapePair (QUOXSimdPair::fromLowLanes (limited)), shapePair (QUOXSimdPair::fromHighLanes (limited)))
                .storeUnaligned (out);
        };
        int s = 0;
        // Eight at a time: the curve's five steps depend on each other, so four chains side by
        // side keep the processor busy.
        for (; s + 2 * QUOXSimd::kLanes <= n; s += 2 * QUOXSimd::kLanes)
        {
            shapeFour (h + s, w + s);
            shapeFour (h + s + QUOXSimd::kLanes, w + s + QUOXSimd::kLanes);
        }
        for (; s + QUOXSimd::kLanes <= n; s += QUOXSimd::kLanes)
            shapeFour (h + s, w + s);
        for (; s < n; ++s)
            w[s] = (*this) (h[s]);
    }

    static double unit (float h)
    {
        const float limited = h < -1.0f ? -1.0f : (1.0f < h ? 1.0f : h);
        const double u = (double) limited * 0.5 + 0.5;
        return u < 0.0 ? 0.0 : (1.0 < u ? 1.0 : u);
    }

    double bend (double u) const
    {
        for (int r = 0; r < 5; ++r)
            u = ((1.0 - u) * 2.0 * k + u) * u;
        return u;
    }

    double k;
    bool curved;
    int polarity;
};
