#include "engine/dsp/CDecimator.h"

#include <algorithm>

namespace
{
// The two branches of a 12-coefficient half-band design, in stage order.
constexpr float branchA[CDecimator::kNumStages] = { 0.036681503f, 0.27463177f, 0.561099f,
                                                    0.76974183f,  0.8922608f,  0.96209455f };
constexpr float branchB[CDecimator::kNumStages] = { 0.13654763f, 0.42313862f, 0.67754006f,
                                                    0.83988965f, 0.931542f,   0.9878164f };
} // namespace

CDecimator::CDecimator()
    : firTaps (new float[kNumFirTaps]()),
      firHistoryL (new float[2 * kNumFirTaps]()),
      firHistoryR (new float[2 * kNumFirTaps]())
{
    for (int j = 0; j < kNumStages; ++j)
        stageCoefficient[j] = QUOXSimd (branchA[j], branchB[j], branchA[j], branchB[j]);
    resetHalfBand();
}

CDecimator::~CDecimator() = default;

void CDecimator::resetHalfBand() noexcept
{
    for (int j = 0; j < kNumStages; ++j)
        stageX1[j] = stageX2[j] = stageY1[j] = stageY2[j] = QUOXSimd();
}

void CDecimator::clearFirHistory() noexcept
{
    if (firHistoryWritten)
    {
        std::fill (firHistoryL.get(), firHistoryL.get() + 2 * kNumFirTaps, 0.0f);
        std::fill (firHistoryR.get(), firHistoryR.get() + 2 * kNumFirTaps, 0.0f);
    }
    firHistoryWritten = false;
    firWriteIndex = 0;
}

QUOXSimd CDecimator::stageStep (QUOXSimd x) noexcept
{
    // y[k] = x[k-2] + a (x[k] - y[k-2]) per stage, each stage feeding the next.
    for (int j = 0; j < kNumStages; ++j)
    {
        const QUOXSimd y = stageX2[j] + stageCoefficient[j] * (x - stageY2[j]);
        stageX2[j] = stageX1[j];
        stageX1[j] = x;
        stageY2[j] = stageY1[j];
        stageY1[j] = y;
        x = y;
    }
    return x;
}

void CDecimator::processTwoChannels (const float* inA, const float* inB, int numSamples, float* outA,
                                     float* outB) noexcept
{
    if (inA == nullptr || inB == nullptr || numSamples < 2)
        return;
    // Writing output m only after reading inputs 2m and 2m + 1 makes the in-place case safe.
    if (outA == nullptr)
        outA = const_cast<float*> (inA);
    if (outB == nullptr)
        outB = const_cast<float*> (inB);

    const QUOXSimd half (vecHalf);
    const int numOutputs = numSamples / 2;
    for (int m = 0; m < numOutputs; ++m)
    {
        const float a0 = inA[2 * m], a1 = inA[2 * m + 1];
        const float b0 = inB[2 * m], b1 = inB[2 * m + 1];
        const QUOXSimd even = stageStep (QUOXSimd (a0, a0, b0, b0));
        const QUOXSimd odd = stageStep (QUOXSimd (a1, a1, b1, b1));

        // Branch B of the even sample plus branch A of the odd one: lanes 0 (channel A) and 2 (B).
        const QUOXSimd out = half * (odd + even.swapPairs());
        if (! out.allFinite())
        {
            resetHalfBand();
            outA[m] = 0.0f;
            outB[m] = 0.0f;
            continue;
        }
        alignas (16) float lanes[4];
        out.store (lanes);
        outA[m] = lanes[0];
        outB[m] = lanes[2];
    }
}
