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
// A voice's x1 (and y1) are 24 floats in the order [channel][branch][stage], and the four chains of
// a group are [channel][branch] too: float f of the voices' records is stage f % 6 of chain f / 6.
// Four voices' records are moved four floats at a time through a transposition. Load: records to
// the chains (a voice without a state reads zeros); save: the chains back to the records.
template <bool Load> void moveStates (FilterLaneDecimator::VoiceState* const* states, Branch* chains) noexcept
{
    constexpr int kFloats = 4 * FilterLaneDecimator::kNumStages;
    alignas (16) static const float silence[kFloats] {};
    float sink[kFloats];
    for (int which = 0; which < 2; ++which)
    {
        float* records[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            FilterLaneDecimator::VoiceState* v = states[lane];
            records[lane] = v == nullptr ? (Load ? const_cast<float*> (silence) : sink) : &(which == 0 ? v->x1 : v->y1)[0][0][0];
        }
        auto vectorAt = [chains, which] (int f) -> QUOXSimd& {
            Branch& b = chains[f / FilterLaneDecimator::kNumStages];
            return (which == 0 ? b.x1 : b.y1)[f % FilterLaneDecimator::kNumStages];
        };
        for (int f = 0; f < kFloats; f += 4)
        {
            if constexpr (Load)
            {
                QUOXSimd a = QUOXSimd::loadUnaligned (records[0] + f), b = QUOXSimd::loadUnaligned (records[1] + f);
                QUOXSimd c = QUOXSimd::loadUnaligned (records[2] + f), d = QUOXSimd::loadUnaligned (records[3] + f);
                QUOXSimd::transpose4 (a, b, c, d);
                vectorAt (f) = a;
                vectorAt (f + 1) = b;
                vectorAt (f + 2) = c;
                vectorAt (f + 3) = d;
            }
            else
            {
                QUOXSimd a = vectorAt (f), b = vectorAt (f + 1), c = vectorAt (f + 2), d = vectorAt (f + 3);
                QUOXSimd::transpose4 (a, b, c, d);
                a.storeUnaligned (records[0] + f);
                b.storeUnaligned (records[1] + f);
                c.storeUnaligned (records[2] + f);
                d.storeUnaligned (records[3] + f);
            }
        }
    }
}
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
    for (int g = 0; g < NG; ++g)
        moveStates<true> (states + 4 * g, branch + 4 * g);

    const QUOXSimd half (0.5f), zero;
    const int numOutputs = count / 2;
    // Two work areas, each stage's input and output in turn. Element 0 of a chain holds the stage's
    // previous input, elements 1 to n the chunk, so that no previous input has to wait in a register:
    // only the outputs' recurrence does, and all chains' outputs fit in registers together.
    // Raw floats: a vector array would be zeroed on every call for nothing.
    alignas (16) float work[2][kChainCount][kChunkSize + 1][4];
    alignas (16) float result[(std::size_t) NG][2][kChunkSize][4];
    float discard[kChunkSize];
    auto get = [] (const float (*chain)[4], int m) { return QUOXSimd::load (chain[m]); };
    for (int start = 0; start < numOutputs; start += kChunk)
    {
        const int n = numOutputs - start < kChunk ? numOutputs - start : kChunk;
        for (int g = 0; g < NG; ++g)
            for (int ch = 0; ch < 2; ++ch)
            {
                const QUOXSimd* in = (ch == 0 ? inL : inR) + g * count + 2 * start;
                float (*odd)[4] = work[0][g * 4 + ch * 2];
                float (*even)[4] = work[0][g * 4 + ch * 2 + 1];
                for (int m = 0; m < n; ++m)
                {
                    in[2 * m + 1].store (odd[m + 1]);
                    in[2 * m].store (even[m + 1]);
                }
            }
        // Stage by stage over the chunk: the chains' recurrences are independent of each other,
        // so they overlap instead of each waiting out its own latency.
        for (int j = 0; j < kNumStages; ++j)
        {
            float (*src)[kChunkSize + 1][4] = work[j & 1];
            float (*dst)[kChunkSize + 1][4] = work[(j + 1) & 1];
            QUOXSimd y1[kChainCount];
            for (int chain = 0; chain < kChains; ++chain)
            {
                branch[chain].x1[j].store (src[chain][0]);
                y1[chain] = branch[chain].y1[j];
            }
            const QUOXSimd aA = c.a[j], aB = c.b[j];
            for (int m = 0; m < n; ++m)
            {
#pragma GCC unroll 8
                for (int chain = 0; chain < kChains; ++chain)
                {
                    const QUOXSimd x = get (src[chain], m + 1);
                    const QUOXSimd y = get (src[chain], m) + ((chain & 1) != 0 ? aB : aA) * (x - y1[chain]);
                    y1[chain] = y;
                    y.store (dst[chain][m + 1]);
                }
            }
            for (int chain = 0; chain < kChains; ++chain)
            {
                branch[chain].x1[j] = get (src[chain], n);
                branch[chain].y1[j] = y1[chain];
            }
        }
        float (*last)[kChunkSize + 1][4] = work[kNumStages & 1];
        for (int g = 0; g < NG; ++g)
        {
            // Any lane that is not finite turns the check NaN: x times 0 is 0 only for finite x.
            QUOXSimd check;
            for (int m = 0; m < n; ++m)
            {
                const QUOXSimd yL = half * (get (last[g * 4], m + 1) + get (last[g * 4 + 1], m + 1));
                const QUOXSimd yR = half * (get (last[g * 4 + 2], m + 1) + get (last[g * 4 + 3], m + 1));
                yL.store (result[g][0][m]);
                yR.store (result[g][1][m]);
                check += (yL + yR) * zero;
            }
            if (! check.allFinite())
            {
                // As CDecimator: from its first output that is not finite on, a lane's state is
                // cleared and it writes 0. The stages above ran ahead, so its later outputs of this
                // chunk are silenced as well.
                QUOXSimd keep = QUOXSimd::equal (zero, zero);
                for (int m = 0; m < n; ++m)
                {
                    QUOXSimd yL = get (result[g][0], m) & keep;
                    QUOXSimd yR = get (result[g][1], m) & keep;
                    if (! (yL.allFinite() && yR.allFinite()))
                    {
                        keep = keep & QUOXSimd::lessThan (QUOXSimd::abs (yL), QUOXSimd (3.0e38f))
                               & QUOXSimd::lessThan (QUOXSimd::abs (yR), QUOXSimd (3.0e38f));
                        yL = yL & keep;
                        yR = yR & keep;
                    }
                    yL.store (result[g][0][m]);
                    yR.store (result[g][1][m]);
                }
                for (int chain = g * 4; chain < g * 4 + 4; ++chain)
                    branch[chain].clearLanes (keep);
            }
            for (int ch = 0; ch < 2; ++ch)
            {
                float* dst[4];
                for (int lane = 0; lane < 4; ++lane)
                    dst[lane] = states[g * 4 + lane] == nullptr ? discard : (ch == 0 ? outL : outR)[g * 4 + lane] + start;
                const float (*y)[4] = result[g][ch];
                int m = 0;
                for (; m + 4 <= n; m += 4)
                {
                    // Four outputs of the four voices become four outputs per voice.
                    QUOXSimd a = get (y, m), b = get (y, m + 1), cc = get (y, m + 2), d = get (y, m + 3);
                    QUOXSimd::transpose4 (a, b, cc, d);
                    a.storeUnaligned (dst[0] + m);
                    b.storeUnaligned (dst[1] + m);
                    cc.storeUnaligned (dst[2] + m);
                    d.storeUnaligned (dst[3] + m);
                }
                for (; m < n; ++m)
                    for (int lane = 0; lane < 4; ++lane)
                        dst[lane][m] = y[m][lane];
            }
        }
    }

    for (int g = 0; g < NG; ++g)
        moveStates<false> (states + 4 * g, branch + 4 * g);
}

void FilterLaneDecimator::process (VoiceState* const* states, const QUOXSimd* inL, const QUOXSimd* inR, int count,
                                   float* const* outL, float* const* outR, int numGroups) noexcept
{
    if (numGroups == 2)
        processGroups<2> (states, inL, inR, count, outL, outR);
    else
        processGroups<1> (states, inL, inR, count, outL, outR);
}
