#pragma once

#include "engine/dsp/QUOXSimd.h"

// The 2:1 half-band decimator of the voices' 2x-oversampled filter outputs, for the four voices of
// each lane group at once. It computes exactly what CDecimator::processTwoChannels computes for
// each voice (the same twelve all-pass coefficients, the same arithmetic), but with one voice per
// lane: a z^-2 all-pass branch only ever mixes samples of one parity, so branch A runs on the odd
// inputs and branch B on the even ones, each at the base rate, and no work is thrown away. The
// state stays with the voice between sub-blocks, since a voice's lane changes as voices come and go.
//
// Where the processor has AVX, two groups share one eight-lane vector; it multiplies, adds and
// subtracts in the same order as the four-lane path, so both give the same samples bit for bit.
// QUOX_SSE_ONLY in the environment keeps the four-lane path, to compare the two.
class FilterLaneDecimator
{
public:
    static constexpr int kNumStages = 6;
    static constexpr int kMaxGroups = 4;

    struct VoiceState
    {
        // [channel][branch A, B][stage]: the stage's previous input and output in its branch.
        float x1[2][2][kNumStages] {};
        float y1[2][2][kNumStages] {};
    };

    // Reads count (even) 2x samples of every lane from inL and inR and writes count / 2 base-rate
    // samples to outL[lane] and outR[lane]; a lane with a null state is skipped. Group g (of 1 to
    // kMaxGroups) is lanes 4 g to 4 g + 3 and reads its samples at inL + g count and inR + g count.
    // A lane whose output stops being finite has its state cleared and writes 0 for the rest of
    // the block, as CDecimator clears itself. allowWide false keeps the four-lane path.
    static void process (VoiceState* const* states, const QUOXSimd* inL, const QUOXSimd* inR, int count,
                         float* const* outL, float* const* outR, int numGroups = 1, bool allowWide = true) noexcept;

    // True where the eight-lane path is taken.
    static bool widePathAvailable() noexcept;

private:
    template <int NG>
    static void processGroups (VoiceState* const* states, const QUOXSimd* inL, const QUOXSimd* inR, int count,
                               float* const* outL, float* const* outR, bool wide) noexcept;
};
