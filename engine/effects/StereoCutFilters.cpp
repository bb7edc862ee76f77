#include "engine/effects/StereoCutFilters.h"

#include <cmath>

namespace
{
// The history of a section, in the order it is held.
constexpr double CQUOXBiQuad::* kHistory[4] = { &CQUOXBiQuad::m_f_Xz_1, &CQUOXBiQuad::m_f_Xz_2, &CQUOXBiQuad::m_f_Yz_1,
                                                &CQUOXBiQuad::m_f_Yz_2 };

// The left and right section of one cut side by side, each lane with the rules of runBiQuad and
// bit for bit its result, as StereoBiQuad runs them. The usual sample (finite, neither below the
// tiny limit nor beyond the output limit, where both rules leave it as it is) is told by one
// well-predicted test, so that one sample's output goes on to the next without passing through
// the limits.
class PairedSection
{
public:
    PairedSection (CQUOXBiQuad& l, CQUOXBiQuad& r) noexcept
        : left (l), right (r), a0 (l.m_f_a0), a1 (l.m_f_a1), a2 (l.m_f_a2), b1 (l.m_f_b1), b2 (l.m_f_b2)
    {
        for (int h = 0; h < 4; ++h)
            history[h] = QUOXSimdPair (l.*kHistory[h], r.*kHistory[h]);
    }

    void store() noexcept
    {
        for (int h = 0; h < 4; ++h)
        {
            left.*kHistory[h] = history[h].lane0();
            right.*kHistory[h] = history[h].lane1();
        }
    }

    QUOXSimdPair run (QUOXSimdPair x) noexcept
    {
        QUOXSimdPair y = a0 * x + a1 * history[0] + a2 * history[1] - b1 * history[2] - b2 * history[3];
        // A NaN fails both comparisons, an infinity the second.
        const QUOXSimdPair magnitude = QUOXSimdPair::abs (y);
        const QUOXSimdPair usual = QUOXSimdPair::greaterOrEqual (magnitude, QUOXSimdPair (1.0e-8))
                                   & QUOXSimdPair::lessOrEqual (magnitude, QUOXSimdPair (2.0));
        if (! usual.allLanes() || ! x.allFinite()) [[unlikely]]
        {
            if (! (y.allFinite() && x.allFinite()))
                return runApart (x);
            const auto tiny = QUOXSimdPair::lessThan (QUOXSimdPair::abs (y), QUOXSimdPair (1.0e-8));
            y = QUOXSimdPair::select (tiny, QUOXSimdPair(), QUOXSimdPair::min (QUOXSimdPair::max (y, QUOXSimdPair (-2.0)), QUOXSimdPair (2.0)));
        }
        history[1] = history[0];
        history[0] = x;
        history[3] = history[2];
        history[2] = y;
        return y;
    }

private:
    // A non-finite lane: each section takes its own step (one of them clears its history).
    QUOXSimdPair runApart (QUOXSimdPair x) noexcept
    {
        store();
        const double yl = runBiQuad (left, x.lane0());
        const double yr = runBiQuad (right, x.lane1());
        for (int h = 0; h < 4; ++h)
            history[h] = QUOXSimdPair (left.*kHistory[h], right.*kHistory[h]);
        return QUOXSimdPair (yl, yr);
    }

    CQUOXBiQuad& left;
    CQUOXBiQuad& right;
    QUOXSimdPair a0, a1, a2, b1, b2;
    QUOXSimdPair history[4];
};

// Runs shorter than this go channel by channel: the pairing's checks and the loading and storing
// of its histories cost more than one or two samples (a small host block).
constexpr int kShortestPairedRun = 3;
} // namespace

// Every step inlined into the loop, which keeps the histories in registers from one sample to the next.
#if defined(__GNUC__) || defined(__clang__)
__attribute__ ((flatten))
#endif
void runStereoCutsAheadOverBlock (CQUOXBiQuad& lowcutL, CQUOXBiQuad& lowcutR, CQUOXBiQuad& highcutL, CQUOXBiQuad& highcutR,
                                  const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
{
    // The low cut's output is rounded to single precision before it enters the high cut, as
    // runBiQuad on floats gives it.
    auto eachChannelAlone = [&] {
        for (int i = 0; i < numSamples; ++i)
            outL[i] = stereoCutChannelStep (lowcutL, highcutL, inL[i]);
        for (int i = 0; i < numSamples; ++i)
            outR[i] = stereoCutChannelStep (lowcutR, highcutR, inR[i]);
    };
    // Tested apart from the pairing's checks, which the compiler would otherwise work out ahead.
    if (numSamples < kShortestPairedRun)
    {
        eachChannelAlone();
        return;
    }
    if (StereoBiQuad::canPair (lowcutL, lowcutR) && StereoBiQuad::canPair (highcutL, highcutR))
    {
        PairedSection lowcut (lowcutL, lowcutR), highcut (highcutL, highcutR);
        for (int i = 0; i < numSamples; ++i)
        {
            const auto y = highcut.run (lowcut.run (QUOXSimdPair::fromFloats (inL[i], inR[i])).roundedToFloat());
            outL[i] = y.floatLane0();
            outR[i] = y.floatLane1();
        }
        lowcut.store();
        highcut.store();
        return;
    }
    eachChannelAlone();
}
