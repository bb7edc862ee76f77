#include "engine/dsp/DecimatorUnit.h"

#include "engine/dsp/QUOXCpuFeatures.h"
#include "engine/dsp/QUOXDecimatorTaps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__GNUC__) && defined(__x86_64__)
 #include <immintrin.h>
 #define QUOX_DECIMATOR_AVX 1
#endif

static_assert (quoxDecimatorTapCount == DecimatorUnit::kNumTaps, "the tap table must fill the filter");

// Both channels' inputs in a straight line: the 512 most recent inputs (oldest first) and then
// up to one chunk of new ones, so every 512-sample window is contiguous; and the same line
// reversed, where the newer half of a window reads forwards too. The forward line starts three
// floats into an aligned array and the reversed one a float in, which puts both halves of the
// window of every fourth output on 16-byte boundaries. The eight-lane kernel reads the line
// reversed block by block instead (see buildBlockReversedLine), which lets one load serve two
// outputs; that line too starts three floats in, so its blocks are aligned.
struct DecimatorUnit::Staging
{
    static constexpr int kLength = kNumTaps + kChunkInputs;

    alignas (16) float forward[2][3 + kLength + 1];
    alignas (16) float backward[2][1 + kLength + 3];
    alignas (32) float blockReversed[2][3 + kLength + 5];

    float* line (int channel) noexcept { return forward[channel] + 3; }
    const float* line (int channel) const noexcept { return forward[channel] + 3; }
    float* reversedLine (int channel) noexcept { return backward[channel] + 1; }
    const float* reversedLine (int channel) const noexcept { return backward[channel] + 1; }
    float* blockReversedLine (int channel) noexcept { return blockReversed[channel] + 3; }
    const float* blockReversedLine (int channel) const noexcept { return blockReversed[channel] + 3; }
};

namespace
{
constexpr int kRingMask = DecimatorUnit::kNumTaps - 1;

// The index of the last sample that is not exactly 0 (NaN counts as not 0), or -1.
int lastNonZero (const float* x, int count) noexcept
{
    // Four at a time from the end (a sounding block usually ends in a sound), then the rest.
    int i = count;
    for (; i >= 4; i -= 4)
    {
        const int mask = QUOXSimd::notEqual (QUOXSimd::loadUnaligned (x + i - 4), QUOXSimd()).laneMask();
        if (mask != 0)
            return i - 4 + (mask >= 8 ? 3 : mask >= 4 ? 2 : mask >= 2 ? 1 : 0);
    }
    for (--i; i >= 0; --i)
        if (x[i] != 0.0f)
            return i;
    return -1;
}

// Writes count (at most 512) samples into both copies of a doubled history from slot on.
void storeInRing (float* history, int slot, const float* source, int count) noexcept
{
    const int first = std::min (count, DecimatorUnit::kNumTaps - slot);
    for (float* copy : { history, history + DecimatorUnit::kNumTaps })
    {
        std::copy (source, source + first, copy + slot);
        std::copy (source + first, source + count, copy);
    }
}

// Output j of a group is the sum of accumulator j, put in lane j (the other lanes are left as
// they are); four at once in one transpose.
template <int count>
inline void putSums (const QUOXSimd* acc, QUOXSimd& result) noexcept
{
    if constexpr (count == 4)
        result = QUOXSimd::sumsOf (acc[0], acc[1], acc[2], acc[3]);
    else
        for (int j = 0; j < count; ++j)
            result.laneRef (j) = acc[j].sum();
}

#if QUOX_DECIMATOR_AVX
// One step of the eight sums: taps k .. k + 3 (h, in both halves) with the older inputs of the four
// pairs (o0 .. o3) and their newer inputs from n on.
__attribute__ ((target ("avx"), always_inline)) inline void sumStep (__m256* acc, __m256 o0, __m256 o1, __m256 o2, __m256 o3,
                                                                     __m256 h, const float* n) noexcept
{
    acc[0] = _mm256_add_ps (acc[0], _mm256_mul_ps (_mm256_add_ps (o0, _mm256_loadu_ps (n)), h));
    acc[1] = _mm256_add_ps (acc[1], _mm256_mul_ps (_mm256_add_ps (o1, _mm256_loadu_ps (n + 8)), h));
    acc[2] = _mm256_add_ps (acc[2], _mm256_mul_ps (_mm256_add_ps (o2, _mm256_loadu_ps (n + 16)), h));
    acc[3] = _mm256_add_ps (acc[3], _mm256_mul_ps (_mm256_add_ps (o3, _mm256_loadu_ps (n + 24)), h));
}

// The sums of eight consecutive outputs of one channel, for processors with AVX. The build targets
// the SSE2 baseline, so this is compiled for AVX on its own and chosen at run time. Each register
// holds the four-lane sums of two outputs side by side (older and newer inputs of both come from
// one load each, the taps are loaded into both halves), with plain multiplies and adds, and the
// halves are summed across as the four-lane path sums them: every output is rounded exactly as
// there.
__attribute__ ((target ("avx"))) void sumEightOutputs (const float* taps, const float* older, const float* newer,
                                                       QUOXSimd* results) noexcept
{
    // Pair p meets taps k .. k + 3 with older inputs from older + k + 8p on: at step k + 8 it reads
    // what pair p + 1 read at step k, so those loads are carried over from step to step (the
    // steps k = 0, 8, 16, .. in e, the steps k = 4, 12, .. in o).
    __m256 acc[4] = { _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps() };
    __m256 e0 = _mm256_loadu_ps (older), e1 = _mm256_loadu_ps (older + 8), e2 = _mm256_loadu_ps (older + 16);
    __m256 o0 = _mm256_loadu_ps (older + 4), o1 = _mm256_loadu_ps (older + 12), o2 = _mm256_loadu_ps (older + 20);
    for (int k = 0; k < DecimatorUnit::kNumTaps / 2; k += 8)
    {
        const __m256 e3 = _mm256_loadu_ps (older + k + 24);
        sumStep (acc, e0, e1, e2, e3, _mm256_broadcast_ps (reinterpret_cast<const __m128*> (taps + k)), newer - k);
        e0 = e1;
        e1 = e2;
        e2 = e3;
        const __m256 o3 = _mm256_loadu_ps (older + k + 28);
        sumStep (acc, o0, o1, o2, o3, _mm256_broadcast_ps (reinterpret_cast<const __m128*> (taps + k + 4)), newer - k - 4);
        o0 = o1;
        o1 = o2;
        o2 = o3;
    }
    for (int half = 0; half < 2; ++half)
    {
        const __m256 first = acc[2 * half], second = acc[2 * half + 1];
        results[half] = QUOXSimd::sumsOf (QUOXSimd (_mm256_castps256_ps128 (first)), QUOXSimd (_mm256_extractf128_ps (first, 1)),
                                          QUOXSimd (_mm256_castps256_ps128 (second)), QUOXSimd (_mm256_extractf128_ps (second, 1)));
    }
}
#endif
} // namespace

bool DecimatorUnit::hasEightLaneKernel() noexcept
{
    return quoxcpu::runsAvx();
}

DecimatorUnit::DecimatorUnit()
{
    std::copy (quoxDecimatorTaps, quoxDecimatorTaps + kNumTaps, firTemplate);
}

void DecimatorUnit::init (CQUOXSettings* newSettings) noexcept
{
    settings = newSettings;
    factor = 1;
    std::copy (firTemplate, firTemplate + kNumTaps, decimator.firTaps.get());
    decimator.clearFirHistory();
    quietInputs = kNumTaps;
    std::copy (decimator.firTaps.get(), decimator.firTaps.get() + kNumTaps, taps);
}

float DecimatorUnit::filterOne (const float* window) const noexcept
{
    // window[0] is the oldest input, window[511] the newest; with symmetric taps the forward dot
    // product over that run is the convolution.
    const float* h = taps;
    QUOXSimd acc0, acc1, acc2, acc3;
    for (int k = 0; k < kNumTaps; k += 16)
    {
        acc0 += QUOXSimd::load (h + k) * QUOXSimd::loadUnaligned (window + k);
        acc1 += QUOXSimd::load (h + k + 4) * QUOXSimd::loadUnaligned (window + k + 4);
        acc2 += QUOXSimd::load (h + k + 8) * QUOXSimd::loadUnaligned (window + k + 8);
        acc3 += QUOXSimd::load (h + k + 12) * QUOXSimd::loadUnaligned (window + k + 12);
    }
    return ((acc0 + acc1) + (acc2 + acc3)).sum();
}

template <int count>
void DecimatorUnit::filterGroup (const Staging& staging, int numInputs, int m, QUOXSimd* results) const noexcept
{
    // Output m + j of the chunk filters the window line + 4 (m + j) + 1; the newer half of that
    // window, read backwards, starts in the reversed line at (512 + numInputs) - 513 - 4 (m + j).
    // With symmetric taps the sum is over tap k times (older input k + newer input 511 - k). The
    // outputs of a group are independent sums that share only the tap loads, so every output is
    // rounded the same whatever its place in a group or a block. One channel at a time: a pass
    // keeps its four sums, and the inputs that the next step reuses, in registers.
    for (int c = 0; c < 2; ++c)
    {
        const float* older = staging.line (c) + 4 * m + 1;
        const float* newer = staging.reversedLine (c) + numInputs - 1 - 4 * m;
        QUOXSimd acc[(size_t) count];
        for (int k = 0; k < kHalfTaps; k += 4)
        {
            const QUOXSimd h = QUOXSimd::load (taps + k);
            for (int j = 0; j < count; ++j)
                acc[j] += (QUOXSimd::load (older + k + 4 * j) + QUOXSimd::load (newer + k - 4 * j)) * h;
        }
        putSums<count> (acc, results[c]);
    }
}

// Block q of the block-reversed line holds line entries 1 + 4q .. 4 + 4q in reverse order, so the
// four newer inputs that meet taps k .. k + 3 in output m of the chunk (entries 512 + 4m - k down
// to 509 + 4m - k) are the four entries from 509 + 4m - k on, and those of output m + 1 follow them.
// Only the blocks that newer halves reach are built.
void DecimatorUnit::buildBlockReversedLine (Staging& staging, int channel, int lineLength) const noexcept
{
    const float* line = staging.line (channel);
    float* reversed = staging.blockReversedLine (channel);
    for (int i = kHalfTaps + 1; i + 4 <= lineLength - 3; i += 4)
        QUOXSimd::load (line + i).reversed().store (reversed + i);
}

template <int count>
void DecimatorUnit::filterGroupBlockReversed (const Staging& staging, int m, QUOXSimd* results) const noexcept
{
    // As filterGroup, with the newer halves read from the block-reversed line.
    for (int c = 0; c < 2; ++c)
    {
        const float* older = staging.line (c) + 4 * m + 1;
        const float* newer = staging.blockReversedLine (c) + 4 * m + (kNumTaps - 3);
        QUOXSimd acc[(size_t) count];
        for (int k = 0; k < kHalfTaps; k += 4)
        {
            const QUOXSimd h = QUOXSimd::load (taps + k);
            for (int j = 0; j < count; ++j)
                acc[j] += (QUOXSimd::load (older + k + 4 * j) + QUOXSimd::load (newer - k + 4 * j)) * h;
        }
        putSums<count> (acc, results[c]);
    }
}

bool DecimatorUnit::filterChunk (Staging& staging, int numInputs, int step, float* outL, float* outR) const noexcept
{
    bool cleared = false;
    const int numOutputs = numInputs / step;
    const int lineLength = kNumTaps + numInputs;
    float* outs[2] = { outL, outR };

    // One output the slow and exact way, for the outputs of a group that went non-finite: a
    // non-finite result would sit in the history for 512 inputs, so the history up to and including
    // this output's inputs is dropped at once instead (in both lines).
    const auto filterCarefully = [&] (int channel, int m) {
        float* line = staging.line (channel);
        float y = filterOne (line + step * m + 1);
        if (! std::isfinite (y))
        {
            const int dropped = kNumTaps + step * (m + 1);
            std::fill (line, line + dropped, 0.0f);
            if (eightLanes)
            {
                buildBlockReversedLine (staging, channel, lineLength);
            }
            else
            {
                float* reversedLine = staging.reversedLine (channel);
                std::fill (reversedLine + std::max (0, lineLength - dropped), reversedLine + lineLength, 0.0f);
            }
            cleared = true;
            y = 0.0f;
        }
        return y;
    };

    if (step != 4)
    {
        for (int m = 0; m < numOutputs; ++m)
            for (int c = 0; c < 2; ++c)
            {
                const float y = filterCarefully (c, m);
                if (outs[c] != nullptr)
                    outs[c][m] = y;
            }
        return cleared;
    }

    // The outputs m .. m + valid - 1 of a group, summed: those of a channel that holds a non-finite
    // one are redone one by one (later outputs of the group were summed before an earlier one could
    // clear the history). True when that happened on the channel.
    bool clearedInGroup[2] = { false, false };
    const auto finishGroup = [&] (QUOXSimd* group, int m, int valid) {
        for (int c = 0; c < 2; ++c)
        {
            bool finite = true;
            for (int j = 0; j < valid; ++j)
                finite = finite && std::isfinite (group[c].lane (j));
            clearedInGroup[c] = ! finite;
            if (! finite)
                for (int j = 0; j < valid; ++j)
                    group[c].laneRef (j) = filterCarefully (c, m + j);
            if (outs[c] == nullptr)
                continue;
            if (valid == 4)
                group[c].storeUnaligned (outs[c] + m);
            else
                for (int j = 0; j < valid; ++j)
                    outs[c][m + j] = group[c].lane (j);
        }
    };

    if (eightLanes)
    {
        for (int c = 0; c < 2; ++c)
            buildBlockReversedLine (staging, c, lineLength);
        int m = 0;
 #if QUOX_DECIMATOR_AVX
        for (; m + 8 <= numOutputs && hasEightLaneKernel(); m += 8)
        {
            QUOXSimd sums[2][2];
            for (int c = 0; c < 2; ++c)
                sumEightOutputs (taps, staging.line (c) + 4 * m + 1, staging.blockReversedLine (c) + 4 * m + (kNumTaps - 3),
                                 sums[c]);
            QUOXSimd first[2] = { sums[0][0], sums[1][0] };
            finishGroup (first, m, 4);
            QUOXSimd second[2] = { sums[0][1], sums[1][1] };
            // A clear in the first half changed what the second half sums.
            if (clearedInGroup[0] || clearedInGroup[1])
                filterGroupBlockReversed<4> (staging, m + 4, second);
            finishGroup (second, m + 4, 4);
        }
 #endif
        for (; m < numOutputs; m += 4)
        {
            QUOXSimd group[2];
            const int valid = std::min (4, numOutputs - m);
            switch (valid)
            {
                case 1: filterGroupBlockReversed<1> (staging, m, group); break;
                case 2: filterGroupBlockReversed<2> (staging, m, group); break;
                case 3: filterGroupBlockReversed<3> (staging, m, group); break;
                default: filterGroupBlockReversed<4> (staging, m, group); break;
            }
            finishGroup (group, m, valid);
        }
        return cleared;
    }

    // The reversed line as far as a window's newer half reaches (its last 255 entries hold the
    // oldest inputs, which only the forward line serves).
    for (int c = 0; c < 2; ++c)
    {
        const float* line = staging.line (c);
        float* reversedLine = staging.reversedLine (c);
        for (int i = 0; i < lineLength - (kHalfTaps - 4); i += 4)
            QUOXSimd::loadUnaligned (line + lineLength - 4 - i).reversed().storeUnaligned (reversedLine + i);
    }

    for (int m = 0; m < numOutputs; m += 4)
    {
        QUOXSimd group[2];
        const int valid = std::min (4, numOutputs - m);
        switch (valid)
        {
            case 1: filterGroup<1> (staging, numInputs, m, group); break;
            case 2: filterGroup<2> (staging, numInputs, m, group); break;
            case 3: filterGroup<3> (staging, numInputs, m, group); break;
            default: filterGroup<4> (staging, numInputs, m, group); break;
        }
        finishGroup (group, m, valid);
    }
    return cleared;
}

void DecimatorUnit::process (const BlockView& source, int sourceSamples, const BlockView& destination) noexcept
{
    if (source.channels == nullptr || destination.channels == nullptr || source.numChannels < 1
        || destination.numChannels < 1)
        return;

    const int step = std::max (1, factor);
    const int available = std::clamp (sourceSamples, 0, source.numSamples);
    const int numOutputs = std::min (available / step, destination.numSamples);
    if (numOutputs <= 0)
        return;
    const int used = numOutputs * step;

    const float* inL = source.channel (0);
    const float* inR = source.numChannels > 1 ? source.channel (1) : inL;
    float* outL = destination.channel (0);
    float* outR = destination.numChannels > 1 ? destination.channel (1) : nullptr;

    if (step == 1)
    {
        if (outL != inL)
            std::memmove (outL, inL, (size_t) numOutputs * sizeof (float));
        if (outR != nullptr && outR != inR)
            std::memmove (outR, inR, (size_t) numOutputs * sizeof (float));
        return;
    }

    const int last = std::max (lastNonZero (inL, used), inR != inL ? lastNonZero (inR, used) : -1);
    const int w = decimator.firWriteIndex & kRingMask;
    float* historyL = decimator.firHistoryL.get();
    float* historyR = decimator.firHistoryR.get();

    // Silence into a silent history gives exactly zeros; only the position moves on, as it would
    // have with the filter running.
    if (last < 0 && quietInputs >= kNumTaps)
    {
        std::fill (outL, outL + numOutputs, 0.0f);
        if (outR != nullptr)
            std::fill (outR, outR + numOutputs, 0.0f);
        decimator.firWriteIndex = (w + used) & kRingMask;
        return;
    }
    quietInputs = last < 0 ? std::min (kNumTaps, quietInputs + used) : std::min (kNumTaps, used - 1 - last);

    Staging staging;
    float* lineL = staging.line (0);
    float* lineR = staging.line (1);
    std::copy (historyL + w, historyL + w + kNumTaps, lineL);
    std::copy (historyR + w, historyR + w + kNumTaps, lineR);

    const int chunkInputs = (kChunkInputs / step) * step;
    bool cleared = false;
    int n = 0;
    for (int start = 0; start < used; start += n)
    {
        // The last chunk's inputs stay where they are: the histories are written from there.
        if (start > 0)
        {
            std::memmove (lineL, lineL + n, (size_t) kNumTaps * sizeof (float));
            std::memmove (lineR, lineR + n, (size_t) kNumTaps * sizeof (float));
        }
        n = std::min (chunkInputs, used - start);
        // The inputs are staged before any output of the chunk is written, and a chunk's outputs
        // land before its inputs end: a destination that is the source itself works.
        std::copy (inL + start, inL + start + n, lineL + kNumTaps);
        std::copy (inR + start, inR + start + n, lineR + kNumTaps);
        cleared |= filterChunk (staging, n, step, outL + start / step, outR != nullptr ? outR + start / step : nullptr);
    }

    // Back into the doubled histories: the newest min(used, 512) inputs (all 512 after a clear),
    // ending just before the new write position (the slot of the oldest input).
    const int newIndex = (w + used) & kRingMask;
    const int changed = cleared ? kNumTaps : std::min (used, kNumTaps);
    const int firstSlot = (newIndex - changed) & kRingMask;
    storeInRing (historyL, firstSlot, lineL + n + kNumTaps - changed, changed);
    storeInRing (historyR, firstSlot, lineR + n + kNumTaps - changed, changed);
    decimator.firHistoryWritten = true;
    decimator.firWriteIndex = newIndex;
}
