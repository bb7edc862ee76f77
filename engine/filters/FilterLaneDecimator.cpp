#include "engine/filters/FilterLaneDecimator.h"

#include "engine/dsp/CDecimator.h"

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

    // Runs the inputs at in[first], in[first + 2], ... through the stages into out[0 .. n - 1].
    void run (const QUOXSimd* in, int first, int n, const QUOXSimd* a, QUOXSimd* out) noexcept
    {
        QUOXSimd sx[FilterLaneDecimator::kNumStages], sy[FilterLaneDecimator::kNumStages];
        for (int j = 0; j < FilterLaneDecimator::kNumStages; ++j)
        {
            sx[j] = x1[j];
            sy[j] = y1[j];
        }
        for (int m = 0; m < n; ++m)
        {
            QUOXSimd x = in[first + 2 * m];
            for (int j = 0; j < FilterLaneDecimator::kNumStages; ++j)
            {
                const QUOXSimd y = sx[j] + a[j] * (x - sy[j]);
                sx[j] = x;
                sy[j] = y;
                x = y;
            }
            out[m] = x;
        }
        for (int j = 0; j < FilterLaneDecimator::kNumStages; ++j)
        {
            x1[j] = sx[j];
            y1[j] = sy[j];
        }
    }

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

void FilterLaneDecimator::process (VoiceState* const* states, const QUOXSimd* inL, const QUOXSimd* inR, int count,
                                   float* const* outL, float* const* outR) noexcept
{
    const Coefficients& c = coefficients();
    // [channel][branch]
    Branch branch[2][2];
    for (int lane = 0; lane < 4; ++lane)
        if (states[lane] != nullptr)
            for (int ch = 0; ch < 2; ++ch)
                for (int br = 0; br < 2; ++br)
                    for (int j = 0; j < kNumStages; ++j)
                    {
                        branch[ch][br].x1[j].laneRef (lane) = states[lane]->x1[ch][br][j];
                        branch[ch][br].y1[j].laneRef (lane) = states[lane]->y1[ch][br][j];
                    }

    const QUOXSimd half (0.5f);
    const int numOutputs = count / 2;
    // One branch and channel at a time: each pass is a short loop whose state fits the registers.
    // Branch A takes the odd inputs, branch B the even ones.
    QUOXSimd even[2][64], odd[2][64];
    for (int start = 0; start < numOutputs; start += 64)
    {
        const int n = numOutputs - start < 64 ? numOutputs - start : 64;
        const QUOXSimd* in[2] = { inL + 2 * start, inR + 2 * start };
        for (int ch = 0; ch < 2; ++ch)
        {
            branch[ch][1].run (in[ch], 0, n, c.b, even[ch]);
            branch[ch][0].run (in[ch], 1, n, c.a, odd[ch]);
        }
        for (int m = 0; m < n; ++m)
        {
            QUOXSimd yL = half * (odd[0][m] + even[0][m]);
            QUOXSimd yR = half * (odd[1][m] + even[1][m]);
            if (! (yL.allFinite() && yR.allFinite()))
            {
                // As CDecimator: the lane's state is cleared and it writes 0. The passes above ran
                // ahead, so that lane's later outputs of this block are silenced as well.
                const QUOXSimd finite = QUOXSimd::lessThan (QUOXSimd::abs (yL), QUOXSimd (3.0e38f))
                                        & QUOXSimd::lessThan (QUOXSimd::abs (yR), QUOXSimd (3.0e38f));
                for (auto& channel : branch)
                    for (auto& b : channel)
                        b.clearLanes (finite);
                for (int k = m; k < n; ++k)
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        even[ch][k] = even[ch][k] & finite;
                        odd[ch][k] = odd[ch][k] & finite;
                    }
                yL = yL & finite;
                yR = yR & finite;
            }
            for (int lane = 0; lane < 4; ++lane)
                if (states[lane] != nullptr)
                {
                    outL[lane][start + m] = yL.laneRef (lane);
                    outR[lane][start + m] = yR.laneRef (lane);
                }
        }
    }

    for (int lane = 0; lane < 4; ++lane)
        if (states[lane] != nullptr)
            for (int ch = 0; ch < 2; ++ch)
                for (int br = 0; br < 2; ++br)
                    for (int j = 0; j < kNumStages; ++j)
                    {
                        states[lane]->x1[ch][br][j] = branch[ch][br].x1[j].laneRef (lane);
                        states[lane]->y1[ch][br][j] = branch[ch][br].y1[j].laneRef (lane);
                    }
}
