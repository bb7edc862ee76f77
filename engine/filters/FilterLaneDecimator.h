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

    // Every chain's previous input and output per stage, chain q = pair x 4 + [channel][branch],
    // eight floats a row: the four lanes of a pair's first group, then its second's.
    struct ChainState
    {
        alignas (32) float x1[kNumStages][kMaxGroups / 2 * 4][8];
        alignas (32) float y1[kNumStages][kMaxGroups / 2 * 4][8];
    };

    // The chains of the last call, kept in the layout the stages run on, for a caller that runs the
    // same voices in the same lanes call after call (a small host block renders a few samples per
    // call): moving every voice's state in and out at each call cost more than the stages. Their
    // voices' records are left behind meanwhile; the chains go back to them when another set of
    // voices (or lane count, or path) comes, or at flush.
    struct Resident
    {
        ChainState chains;
        VoiceState* lanes[4 * kMaxGroups] {};
        int numGroups = 0; // 0: no chains are kept
        bool wide = false;
    };

    // Reads count (even) 2x samples of every lane from inL and inR and writes count / 2 base-rate
    // samples to outL[lane] and outR[lane]; a lane with a null state is skipped. Group g (of 1 to
    // kMaxGroups) is lanes 4 g to 4 g + 3 and reads its samples at inL + g count and inR + g count.
    // A lane whose output stops being finite has its state cleared and writes 0 for the rest of
    // the block, as CDecimator clears itself. allowWide false keeps the four-lane path.
    static void process (VoiceState* const* states, const QUOXSimd* inL, const QUOXSimd* inR, int count,
                         float* const* outL, float* const* outR, int numGroups = 1, bool allowWide = true) noexcept;
    // The same, keeping the chains in `resident` from one call to the next: bit for bit what the
    // call above gives, but a voice's record is current only after flush (or a call with other lanes).
    static void process (Resident& resident, VoiceState* const* states, const QUOXSimd* inL, const QUOXSimd* inR,
                         int count, float* const* outL, float* const* outR, int numGroups = 1,
                         bool allowWide = true) noexcept;
    // Writes the kept chains back to their voices' records and keeps none.
    static void flush (Resident& resident) noexcept;

    // True where the eight-lane path is taken.
    static bool widePathAvailable() noexcept;

private:
    static void run (Resident* resident, VoiceState* const* states, const QUOXSimd* inL, const QUOXSimd* inR, int count,
                     float* const* outL, float* const* outR, int numGroups, bool wide) noexcept;
    template <int NG>
    static void processGroups (Resident* resident, VoiceState* const* states, const QUOXSimd* inL, const QUOXSimd* inR,
                               int count, float* const* outL, float* const* outR, bool wide) noexcept;
};
