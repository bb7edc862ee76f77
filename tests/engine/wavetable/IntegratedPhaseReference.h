#pragma once

#include "engine/wavetable/QUOXWavetableKernels.h"

#include <algorithm>
#include <vector>

// The phases of per-sample increments as the sums written out group by group, span by span,
// wrapped, and the cycle ends found sample by sample: what the integrating kernels must give.
struct IntegratedPhaseReference
{
    std::vector<float> phases;
    std::vector<int> wraps;
    float after = 0.0f;
};

// The first n increments of inc, from the phase start, in spans of span samples.
inline IntegratedPhaseReference integratedPhaseReference (const std::vector<float>& inc, int n, float start, int span)
{
    using K = QUOXWavetableKernels;
    IntegratedPhaseReference r;
    r.phases.assign ((size_t) n, 0.0f);
    float* d = r.phases.data();
    float p = start;
    for (int s0 = 0; s0 < n; s0 += span)
    {
        const int end = std::min (s0 + span, n);
        int j = s0;
        for (; j + 4 <= end; j += 4)
        {
            const float i0 = inc[(size_t) j], i1 = inc[(size_t) j + 1], i2 = inc[(size_t) j + 2], i3 = inc[(size_t) j + 3];
            const float a = i0 + i1;
            d[j] = p;
            d[j + 1] = p + i0;
            d[j + 2] = p + a;
            d[j + 3] = p + (a + i2);
            p += a + (i2 + i3);
        }
        for (; j < end; ++j)
        {
            d[j] = p;
            p += inc[(size_t) j];
        }
        K::wrapPhases (d + s0, end - s0);
        p = K::wrapCarriedPhase (p);
    }
    r.after = p;
    for (int i = 0; i < n; ++i)
    {
        const float next = i + 1 < n ? d[i + 1] : p;
        const float x = inc[(size_t) i];
        if (x > 0.0f && (next < d[i] - 0.5f || (x >= 0.5f && d[i] + x >= 1.0f)))
            r.wraps.push_back (i);
    }
    return r;
}
