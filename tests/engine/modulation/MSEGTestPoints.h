/*
 * Builds MSEG data for tests from a list of points and three times, so a fixture can state its
 * whole shape in a few lines.
 */
#pragma once

#include "engine/modulation/CQUOXMSEGData.h"

#include <vector>

// Small builders for MSEG fixtures shared by the pattern-data, tree and player tests.
namespace quox::test
{
inline MSEGControlPoint makePoint (double x, double y, float curvy = 0.5f, bool isDecay = false, bool isSustain = false,
                                   bool isLoopStart = false, bool isMPELift = false, int curveStyle = 1)
{
    MSEGControlPoint p;
    p.xVal = x;
    p.yVal = y;
    p.curvy = curvy;
    p.isDecay = isDecay;
    p.isSustain = isSustain;
    p.isLoopStart = isLoopStart;
    p.isMPELift = isMPELift;
    p.curveStyle = curveStyle;
    return p;
}

inline void setPoints (CQUOXMSEGData& d, const std::vector<MSEGControlPoint>& points)
{
    // Drops the points already there, so the object ends up with just the given list, added in its
    // order.
    d.controlPoints.clear();
    for (const auto& p : points)
        d.addControlPoint (p);
}

// Writes each time to both the external field and the working one, so the two start out equal.
inline void setTimes (CQUOXMSEGData& d, double attack, double decay, double release)
{
    d.m_fAttackTimeExternalSet = d.attackTime = attack;
    d.m_fDecayTimeExternalSet = d.decayTime = decay;
    d.m_fReleaseTimeExternalSet = d.releaseTime = release;
}
} // namespace quox::test
