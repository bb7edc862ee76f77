#include "engine/filters/FilterLaneDecimator.h"

#include "engine/dsp/CDecimator.h"

#include <cstddef>

namespace
{
struct Coefficients
{
    QUOXSimd a[FilterLaneDecimator::kNumStages], b[FilterLaneDecimator::kNumStages];
};

// Taken from a CDecimator, so the two can never drift apart.
const Coefficients& coefficients() noexcept
{
    static const Coefficients c = [] {
        Coefficients r;
        const CDecimator reference;
        for (int j = 0; j < FilterLaneDecimator::kNumStages; ++j)
        {
            r.a[j] = QUOXSimd (reference.stageCoefficient[j].lane (0));
            r.b[j] = QUOXSimd (reference.stageCoefficient[j].lane (1));
        }
        return r;
    }();
    return c;
}

// One branch of one channel for four lanes: six first-order all-pass stages at the base rate.
struct Branch
{
    QUOXSimd x1[FilterLaneDecimator::kNumStages], y1[FilterLaneDecimator::kNumStages];

    void clearLanes (QUOXSimd keep) noexcept
    {
        for (int j = 0; j < FilterLaneDecimator::kNumStages; ++j)
        {
            x1[j] = x1[j] & keep;
            y1[j] = y1[j] & keep;
        }
    }
};
} // namespace

template <int NG>
void FilterLaneDecimator::processGroups (VoiceState* const* states, const QUOXSimd* inL, const QUOXSimd* inR, int count,
                                         float* const* outL, float* const* outR) noexcept
{
    constexpr int kChains = 4 * NG; // [group][channel][branch A (odd inputs), B (even inputs)]
    constexpr int kChunk = 64;
    constexpr std::size_t kChainCount = (std::size_t) kChains, kChunkSize = (std::size_t) kChunk;
    const Coefficients& c = coefficients();

    Branch branch[kChainCount];
    for (int lane = 0; lane < 4 * NG; ++lane)
        if (states[lane] != nullptr)
            for (int ch = 0; ch < 2; ++ch)
                for (int br = 0; br < 2; ++br)
                {
                    Branch& b = branch[(lane >> 2) * 4 + ch * 2 + br];
                    for (int j = 0; j < kNumStages; ++j)
                    {
                        b.x1[j].laneRef (lane & 3) = states[lane]->x1[ch][br][j];
                        b.y1[j].laneRef (lane & 3) = states[lane]->y1[ch][br][j];
                    }
                }

    const QUOXSimd half (0.5f);
    const int numOutputs = count / 2;
    // Raw floats: a vector array would be zeroed on every call for nothing.
    alignas (16) float work[kChainCount][kChunkSize][4];
    auto get = [&work] (int chain, int m) { return QUOXSimd::load (work[chain][m]); };
    auto put = [&work] (int chain, int m, QUOXSimd v) { v.store (work[chain][m]); };
    for (int start = 0; start < numOutputs; start += kChunk)
    {
        const int n = numOutputs - start < kChunk ? numOutputs - start : kChunk;
        for (int g = 0; g < NG; ++g)
            for (int ch = 0; ch < 2; ++ch)
            {
                const QUOXSimd* in = (ch == 0 ? inL : inR) + g * count + 2 * start;
                for (int m = 0; m < n; ++m)
                {
                    put (g * 4 + ch * 2, m, in[2 * m + 1]);
                    put (g * 4 + ch * 2 + 1, m, in[2 * m]);
                }
            }
        // Stage by stage over the block: the chains' recurrences are independent of each other,
        // so they overlap instead of each waiting out its own latency.
        for (int j = 0; j < kNumStages; ++j)
        {
            QUOXSimd x1[kChainCount], y1[kChainCount];
            for (int chain = 0; chain < kChains; ++chain)
            {
                x1[chain] = branch[chain].x1[j];
                y1[chain] = branch[chain].y1[j];
            }
            const QUOXSimd aA = c.a[j], aB = c.b[j];
            for (int m = 0; m < n; ++m)
                for (int chain = 0; chain < kChains; ++chain)
                {
                    const QUOXSimd x = get (chain, m);
                    const QUOXSimd y = x1[chain] + ((chain & 1) != 0 ? aB : aA) * (x - y1[chain]);
                    x1[chain] = x;
                    y1[chain] = y;
                    put (chain, m, y);
                }
            for (int chain = 0; chain < kChains; ++chain)
            {
                branch[chain].x1[j] = x1[chain];
                branch[chain].y1[j] = y1[chain];
            }
        }
        for (int g = 0; g < NG; ++g)
            for (int m = 0; m < n; ++m)
            {
                QUOXSimd yL = half * (get (g * 4, m) + get (g * 4 + 1, m));
                QUOXSimd yR = half * (get (g * 4 + 2, m) + get (g * 4 + 3, m));
                if (! (yL.allFinite() && yR.allFinite()))
                {
                    // As CDecimator: the lane's state is cleared and it writes 0. The stages above
                    // ran ahead, so that lane's later outputs of this block are silenced as well.
                    const QUOXSimd finite = QUOXSimd::lessThan (QUOXSimd::abs (yL), QUOXSimd (3.0e38f))
                                            & QUOXSimd::lessThan (QUOXSimd::abs (yR), QUOXSimd (3.0e38f));
                    for (int chain = g * 4; chain < g * 4 + 4; ++chain)
                    {
                        branch[chain].clearLanes (finite);
                        for (int k = m; k < n; ++k)
                            put (chain, k, get (chain, k) & finite);
                    }
                    yL = yL & finite;
                    yR = yR & finite;
                }
                for (int lane = 0; lane < 4; ++lane)
                    if (states[g * 4 + lane] != nullptr)
                    {
                        outL[g * 4 + lane][start + m] = yL.laneRef (lane);
                        outR[g * 4 + lane][start + m] = yR.laneRef (lane);
                    }
            }
    }

    for (int lane = 0; lane < 4 * NG; ++lane)
        if (states[lane] != nullptr)
            for (int ch = 0; ch < 2; ++ch)
                for (int br = 0; br < 2; ++br)
                {
                    Branch& b = branch[(lane >> 2) * 4 + ch * 2 + br];
                    for (int j = 0; j < kNumStages; ++j)
                    {
                        states[lane]->x1[ch][br][j] = b.x1[j].laneRef (lane & 3);
                        states[lane]->y1[ch][br][j] = b.y1[j].laneRef (lane & 3);
                    }
                }
}

void FilterLaneDecimator::process (VoiceState* const* states, const QUOXSimd* inL, const QUOXSimd* inR, int count,
                                   float* const* outL, float* const* outR, int numGroups) noexcept
{
    if (numGroups == 2)
        processGroups<2> (states, inL, inR, count, outL, outR);
    else
        processGroups<1> (states, inL, inR, count, outL, outR);
}
