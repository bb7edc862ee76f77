#include "gui/wavetableviews/QUOXMSEGCycle.h"

#include "engine/modulation/CQUOXMSEGData.h"
#include "engine/modulation/CQUOXMSEGEnvelope.h"
#include "engine/modulation/MSEGPlayTiming.h"
#include "engine/wavetable/CQUOXWaveTable.h"

#include <algorithm>
#include <cmath>

namespace QUOXMSEGCycle
{
namespace
{
// Envelope samples per cycle point above which the envelope is played at a lower rate (the same
// shape, sampled more coarsely): a minutes-long envelope would otherwise render hundreds of
// megabytes for 2048 points.
constexpr double kMaxSamplesPerPoint = 1024.0;

int lastFlagged (const std::vector<MSEGControlPoint>& points, bool MSEGControlPoint::*flag)
{
    for (int i = (int) points.size() - 1; i >= 0; --i)
        if (points[(size_t) i].*flag)
            return i;
    return -1;
}

double finiteTime (double ms)
{
    return std::isfinite (ms) && ms > 0.0 ? ms : 0.0;
}
} // namespace

std::vector<float> render (const CQUOXMSEGData& source, int sampleRate)
{
    constexpr int n = CQUOXWaveTable::kCycleLength;
    CQUOXMSEGData shape (source);
    // Times that are negative or not finite count as 0, for the length here and for the player.
    for (double* time : { &shape.attackTime, &shape.decayTime, &shape.releaseTime, &shape.m_fAttackTimeExternalSet,
                          &shape.m_fDecayTimeExternalSet, &shape.m_fReleaseTimeExternalSet })
        *time = finiteTime (*time);

    // The length of one pass: decay always, attack and release only where the shape has them.
    double total = shape.m_fDecayTimeExternalSet;
    if (lastFlagged (shape.controlPoints, &MSEGControlPoint::isDecay) > 0)
        total += shape.m_fAttackTimeExternalSet;
    else
        shape.attackTime = shape.m_fAttackTimeExternalSet = 0.0;
    const int sustain = lastFlagged (shape.controlPoints, &MSEGControlPoint::isSustain);
    if (sustain >= 0 && sustain != (int) shape.controlPoints.size() - 1)
        total += shape.m_fReleaseTimeExternalSet;
    else
        shape.releaseTime = shape.m_fReleaseTimeExternalSet = 0.0;
    // One pass from start to end, without going back to a loop start.
    for (auto& point : shape.controlPoints)
        point.isLoopStart = false;
    shape.loopEnabled = false;
    shape.loopStartIndex = -1;
    shape.needsRecalc = 1;

    MSEGPlayTiming timing;
    timing.sampleRate = std::max (1, sampleRate);
    double spp = total * (double) timing.sampleRate * 4.8828127e-7;
    if (spp > kMaxSamplesPerPoint)
    {
        timing.sampleRate = std::max (1, (int) ((double) timing.sampleRate * kMaxSamplesPerPoint / spp));
        spp = total * (double) timing.sampleRate * 4.8828127e-7;
    }

    // One envelope sample more than the points reach, so the interpolation of the last point has
    // its right neighbour also when spp is a whole number; at least two for a shape of no length.
    const int len = std::max (2, (int) std::ceil (spp) * n + 1);
    std::vector<float> envelope ((size_t) len, 0.0f);
    CQUOXMSEGEnvelope player;
    player.init (&timing, &shape, nullptr, 0);
    player.start();
    // Played through the sustain point: the pass includes the release.
    player.getEnvelopeBlock (envelope.data(), 0, len, true);

    std::vector<float> cycle ((size_t) n, 0.0f);
    for (int i = 0; i < n; ++i)
    {
        const double x = spp * (double) i;
        const int j = std::clamp ((int) x, 0, len - 2);
        const float a = envelope[(size_t) j], b = envelope[(size_t) j + 1];
        const float value = (a + (b - a) * (float) (x - (double) j)) * 2.0f - 1.0f;
        cycle[(size_t) i] = std::isfinite (value) ? std::clamp (value, -1.0f, 1.0f) : 0.0f;
    }
    return cycle;
}
} // namespace QUOXMSEGCycle
