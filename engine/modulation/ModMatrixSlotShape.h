#pragma once

#include <juce_core/juce_core.h>

// A slot's source value (-1 .. 1) through its curve and polarity: 0 .. 1 unipolar, -1 .. 1 bipolar.
struct ModMatrixSlotShape
{
    ModMatrixSlotShape (float curve, int polarityToUse)
        : k (((double) curve + 100.0) * (double) 0.005f), curved (! juce::approximatelyEqual (k, 0.5)), polarity (polarityToUse)
    {
    }

    float operator() (float h) const
    {
        double u = juce::jlimit (0.0, 1.0, (double) juce::jlimit (-1.0f, 1.0f, h) * 0.5 + 0.5);
        if (curved)
        {
            if (k <= 0.000001)
                u = 0.0;
            else if (k >= 0.999999)
                u = 1.0;
            else
                for (int r = 0; r < 5; ++r)
                    u = ((1.0 - u) * 2.0 * k + u) * u;
        }
        return polarity == 1 ? (float) (2.0 * u - 1.0) : (float) u;
    }

    double k;
    bool curved;
    int polarity;
};
