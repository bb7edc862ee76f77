#pragma once

#include "engine/dsp/CQUOXBiQuad.h"
#include "engine/dsp/QUOXSimd.h"
#include "engine/effects/QUOXEffectSignal.h"

#include <cstddef>

// The oversampled shapers run their filters on thousands of samples per block, and the per-sample
// limits of a section (outputs below 1e-8 to 0, the output held to -2..2, a non-finite step
// clearing the history) cost as much as the filter arithmetic itself while they almost never act.
// So a run of samples is first tried without them: UnlimitedStereoBiQuad is the left and right
// section of a stereo filter (one set of coefficients, two histories) doing the arithmetic of
// StereoBiQuad::run, in the same order, and SectionWatch notes whether any limit would have acted
// on an output. When none would, every output and the history are bit for bit what the limited
// section gives (the limits leave such values as they are; the only difference is the sign of an
// exact zero). When one would, the caller drops the trial (the sections' own histories are only
// written by store) and runs the samples again through the limited section.

// What the outputs of one or more sections did over a run.
class SectionWatch
{
public:
    void note (QUOXSimdPair y) noexcept
    {
        const QUOXSimdPair magnitude = QUOXSimdPair::abs (y);
        // A NaN may slip past the maximum, but it never leaves the recursion again (every later
        // output is NaN as well), so the histories' test in regular() sees it.
        largest = QUOXSimdPair::max (largest, magnitude);
        // Non-zero outputs below 1e-8, which the limited section would have set to 0.
        tiny = QUOXSimdPair::max (tiny, QUOXSimdPair::lessThan (magnitude, QUOXSimdPair (1.0e-8)) & magnitude);
    }

    // True when no output lay beyond 2 in magnitude, none was tiny but not 0, and none was
    // NaN or infinite.
    bool regular() const noexcept
    {
        return largest.lane0() <= 2.0 && largest.lane1() <= 2.0 && tiny.lane0() == 0.0 && tiny.lane1() == 0.0;
    }

private:
    QUOXSimdPair largest, tiny;
};

class UnlimitedStereoBiQuad : private StereoBiQuadHistory
{
public:
    UnlimitedStereoBiQuad (const CQUOXBiQuad& l, const CQUOXBiQuad& r) noexcept
        : StereoBiQuadHistory (l, r), a0 (l.m_f_a0), a1 (l.m_f_a1), a2 (l.m_f_a2), b1 (l.m_f_b1), b2 (l.m_f_b2)
    {
    }

    QUOXSimdPair run (QUOXSimdPair x, SectionWatch& watch) noexcept
    {
        const QUOXSimdPair y = a0 * x + a1 * x1 + a2 * x2 - b1 * y1 - b2 * y2;
        watch.note (y);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    // A non-finite output stays in the output history to the end of the run.
    bool historyFinite() const noexcept { return y1.allFinite() && y2.allFinite() && x1.allFinite() && x2.allFinite(); }

    using StereoBiQuadHistory::store;

private:
    QUOXSimdPair a0, a1, a2, b1, b2;
};

// Four samples of one channel from a buffer holding count samples from start on: the lanes past
// the end are 0.
inline QUOXSimd loadQuad (const float* samples, int start, int count) noexcept
{
    if (start + QUOXSimd::kLanes <= count)
        return QUOXSimd::loadUnaligned (samples + start);
    alignas (16) float lanes[QUOXSimd::kLanes] = {};
    for (int i = start; i < count; ++i)
        lanes[i - start] = samples[i];
    return QUOXSimd::load (lanes);
}

// The matching store: only the lanes up to count are written.
inline void storeQuad (QUOXSimd value, float* samples, int start, int count) noexcept
{
    if (start + QUOXSimd::kLanes <= count)
    {
        value.storeUnaligned (samples + start);
        return;
    }
    for (int i = start; i < count; ++i)
        samples[i] = value.laneRef (i - start);
}

// The last pass of an unlimited piece of count samples (at most maxCount): the shaped stereo pairs
// (interleaved, as QUOXSimd::interleave writes them) mixed with the dry samples as
// wet x shaped + (1 - wet) x dry, then the output guard. When every mixed sample lies strictly
// inside -10 .. 10 (so none is NaN), gain x the mix is written to left and right and the result is
// true; otherwise nothing is written (the guard trips in this piece: the sample-by-sample steps
// find where).
template <std::size_t maxCount>
inline bool mixPieceGuarded (const float* pairs, float* left, float* right, int count, float wet, float gain) noexcept
{
    alignas (16) float mixedL[maxCount];
    alignas (16) float mixedR[maxCount];
    const QUOXSimd shapedShare (wet), dryShare (1.0f - wet), lowest (-10.0f), highest (10.0f);
    QUOXSimd sane = QUOXSimd::equal (QUOXSimd(), QUOXSimd());
    for (int i = 0; i < count; i += QUOXSimd::kLanes)
    {
        QUOXSimd shapedL, shapedR;
        QUOXSimd::deinterleave (pairs + 2 * i, shapedL, shapedR);
        const QUOXSimd mL = dryShare * loadQuad (left, i, count) + shapedShare * shapedL;
        const QUOXSimd mR = dryShare * loadQuad (right, i, count) + shapedShare * shapedR;
        // The lanes past count mix zeros and are never written.
        sane = sane & QUOXSimd::greaterThan (mL, lowest) & QUOXSimd::lessThan (mL, highest)
               & QUOXSimd::greaterThan (mR, lowest) & QUOXSimd::lessThan (mR, highest);
        mL.store (mixedL + i);
        mR.store (mixedR + i);
    }
    if (! sane.allLanes())
        return false;

    const QUOXSimd g (gain);
    for (int i = 0; i < count; i += QUOXSimd::kLanes)
    {
        storeQuad (g * QUOXSimd::load (mixedL + i), left, i, count);
        storeQuad (g * QUOXSimd::load (mixedR + i), right, i, count);
    }
    return true;
}
