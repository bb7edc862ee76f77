#pragma once

#include "engine/dsp/QUOXSimd.h"

#include <memory>

// Two-channel 2:1 decimator: a polyphase IIR half-band low-pass of two branches of six first-order
// all-pass sections (each in z^-2), with both channels and both branches in the four lanes of one
// vector, {A branch A, A branch B, B branch A, B branch B}. The half-band state carries over from
// call to call, so a stream can be fed in blocks of any even length.
//
// The object also holds the FIR storage (taps, doubled histories, write position) that a
// DecimatorUnit runs its 512-tap filter on; the two parts are independent.
class CDecimator
{
public:
    static constexpr int kNumFirTaps = 512;
    static constexpr int kNumStages = 6;

    CDecimator();
    virtual ~CDecimator();

    // Reads numSamples samples of each input at the high rate (an odd last sample is ignored) and
    // writes numSamples / 2 samples per channel. A null output writes over the first half of that
    // channel's input. A NaN or infinite result clears the half-band state; that output is 0.
    void processTwoChannels (const float* inA, const float* inB, int numSamples, float* outA, float* outB) noexcept;

    // Zeroes the half-band state.
    void resetHalfBand() noexcept;

    // Zeroes the FIR histories and the write position (the taps stay). Histories that nothing
    // wrote since the last clear are zero already and are left alone.
    void clearFirHistory() noexcept;

    std::unique_ptr<float[]> firTaps;      // kNumFirTaps
    std::unique_ptr<float[]> firHistoryL;  // 2 x kNumFirTaps: every sample is stored at p and p + 512
    std::unique_ptr<float[]> firHistoryR;
    int firWriteIndex = 0;
    bool firHistoryWritten = false; // whoever stores into the histories raises it
    int numStages = kNumStages;
    QUOXSimd stageCoefficient[kNumStages];

private:
    QUOXSimd stageStep (QUOXSimd x) noexcept;

    // Per stage: the last two inputs and outputs of each lane's stream.
    QUOXSimd stageX1[kNumStages], stageX2[kNumStages], stageY1[kNumStages], stageY2[kNumStages];

    CDecimator (const CDecimator&) = delete;
    CDecimator& operator= (const CDecimator&) = delete;
};
