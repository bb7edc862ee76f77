#include "engine/dsp/DecimatorUnit.h"

#include "engine/dsp/QUOXDecimatorTaps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

static_assert (quoxDecimatorTapCount == DecimatorUnit::kNumTaps, "the tap table must fill the filter");

// One channel's inputs in a straight line: the 512 most recent inputs (oldest first) and then up
// to one chunk of new ones, so every 512-sample window is contiguous. The line starts three floats
// into an aligned array, which puts the window of every fourth output (line + 1 + 4m) on a
// 16-byte boundary. Behind the inputs lie zeros that a last, incomplete group of four reads.
struct DecimatorUnit::Staging
{
    static constexpr int kLead = 3;
    static constexpr int kTail = kTapPadding;

    alignas (16) float left[kLead + kNumTaps + kChunkInputs + kTail];
    alignas (16) float right[kLead + kNumTaps + kChunkInputs + kTail];

    float* lineL() noexcept { return left + kLead; }
    float* lineR() noexcept { return right + kLead; }
};

namespace
{
constexpr int kRingMask = DecimatorUnit::kNumTaps - 1;

// The index of the last sample that is not exactly 0 (NaN counts as not 0), or -1.
int lastNonZero (const float* x, int count) noexcept
{
    for (int i = count - 1; i >= 0; --i)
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
} // namespace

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
    loadPaddedTaps();
}

void DecimatorUnit::loadPaddedTaps() noexcept
{
    std::fill (std::begin (paddedTaps), std::end (paddedTaps), 0.0f);
    std::copy (decimator.firTaps.get(), decimator.firTaps.get() + kNumTaps, paddedTaps + kTapPadding);
}

float DecimatorUnit::filterOne (const float* window) const noexcept
{
    // window[0] is the oldest input, window[511] the newest; with symmetric taps the forward dot
    // product over that run is the convolution.
    const float* h = paddedTaps + kTapPadding;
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

void DecimatorUnit::filterFour (const float* windowL, const float* windowR, QUOXSimd& outL, QUOXSimd& outR) const noexcept
{
    // Output j of the group is the window shifted by 4 j inputs: sum over t of h[t - 4 j] x[t].
    // Each input vector is loaded once and meets the taps of all four outputs; the zero padding
    // around the taps lets the four sums share one span (131 steps instead of 128). Every output
    // is rounded exactly as if it had been computed alone, whatever its place in the group.
    const float* h = paddedTaps + kTapPadding;
    QUOXSimd l0, l1, l2, l3, r0, r1, r2, r3;
    for (int t = 0; t < kNumTaps + kTapPadding; t += 4)
    {
        const QUOXSimd xL = QUOXSimd::load (windowL + t);
        const QUOXSimd xR = QUOXSimd::load (windowR + t);
        const QUOXSimd h0 = QUOXSimd::load (h + t);
        l0 += h0 * xL;
        r0 += h0 * xR;
        const QUOXSimd h1 = QUOXSimd::load (h + t - 4);
        l1 += h1 * xL;
        r1 += h1 * xR;
        const QUOXSimd h2 = QUOXSimd::load (h + t - 8);
        l2 += h2 * xL;
        r2 += h2 * xR;
        const QUOXSimd h3 = QUOXSimd::load (h + t - 12);
        l3 += h3 * xL;
        r3 += h3 * xR;
    }
    outL = QUOXSimd::sumsOf (l0, l1, l2, l3);
    outR = QUOXSimd::sumsOf (r0, r1, r2, r3);
}

bool DecimatorUnit::filterChunk (Staging& staging, int numInputs, int step, float* outL, float* outR) const noexcept
{
    bool cleared = false;
    const int numOutputs = numInputs / step;
    float* lines[2] = { staging.lineL(), staging.lineR() };
    float* outs[2] = { outL, outR };

    // One output the slow and exact way, for the outputs of a group that went non-finite: a
    // non-finite result would sit in the history for 512 inputs, so the history up to and including
    // this output's inputs is dropped at once instead.
    const auto filterCarefully = [&] (int channel, int m) {
        float* line = lines[channel];
        float y = filterOne (line + step * m + 1);
        if (! std::isfinite (y))
        {
            std::fill (line, line + kNumTaps + step * (m + 1), 0.0f);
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

    for (float* line : lines)
        std::fill (line + kNumTaps + numInputs, line + kNumTaps + numInputs + Staging::kTail, 0.0f);

    for (int m = 0; m < numOutputs; m += 4)
    {
        QUOXSimd group[2];
        filterFour (lines[0] + 4 * m + 1, lines[1] + 4 * m + 1, group[0], group[1]);
        const int valid = std::min (4, numOutputs - m);
        for (int c = 0; c < 2; ++c)
        {
            // A zero tap of the group still meets inputs outside its own window, so a non-finite
            // group is redone output by output to find which outputs really are.
            if (! group[c].allFinite())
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
    float* lineL = staging.lineL();
    float* lineR = staging.lineR();
    std::copy (historyL + w, historyL + w + kNumTaps, lineL);
    std::copy (historyR + w, historyR + w + kNumTaps, lineR);

    const int chunkInputs = (kChunkInputs / step) * step;
    bool cleared = false;
    for (int start = 0; start < used; start += chunkInputs)
    {
        const int n = std::min (chunkInputs, used - start);
        // The inputs are staged before any output of the chunk is written, and a chunk's outputs
        // land before its inputs end: a destination that is the source itself works.
        std::copy (inL + start, inL + start + n, lineL + kNumTaps);
        std::copy (inR + start, inR + start + n, lineR + kNumTaps);
        cleared |= filterChunk (staging, n, step, outL + start / step, outR != nullptr ? outR + start / step : nullptr);
        std::memmove (lineL, lineL + n, (size_t) kNumTaps * sizeof (float));
        std::memmove (lineR, lineR + n, (size_t) kNumTaps * sizeof (float));
    }

    // Back into the doubled histories: the newest min(used, 512) inputs (all 512 after a clear),
    // ending just before the new write position (the slot of the oldest input).
    const int newIndex = (w + used) & kRingMask;
    const int changed = cleared ? kNumTaps : std::min (used, kNumTaps);
    const int firstSlot = (newIndex - changed) & kRingMask;
    storeInRing (historyL, firstSlot, lineL + kNumTaps - changed, changed);
    storeInRing (historyR, firstSlot, lineR + kNumTaps - changed, changed);
    decimator.firWriteIndex = newIndex;
}
