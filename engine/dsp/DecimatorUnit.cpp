#include "engine/dsp/DecimatorUnit.h"

#include "engine/dsp/QUOXDecimatorTaps.h"

#include <algorithm>
#include <cmath>

static_assert (quoxDecimatorTapCount == DecimatorUnit::kNumTaps, "the tap table must fill the filter");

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
}

float DecimatorUnit::filterChannel (float* history) const noexcept
{
    // The newest sample sits at firWriteIndex + 512, the oldest at firWriteIndex + 1; with
    // symmetric taps the forward dot product over that run is the convolution.
    const float* x = history + decimator.firWriteIndex + 1;
    const float* h = decimator.firTaps.get();
    QUOXSimd acc0, acc1;
    for (int k = 0; k < kNumTaps; k += 8)
    {
        acc0 += QUOXSimd::loadUnaligned (h + k) * QUOXSimd::loadUnaligned (x + k);
        acc1 += QUOXSimd::loadUnaligned (h + k + 4) * QUOXSimd::loadUnaligned (x + k + 4);
    }
    return (acc0 + acc1).sum();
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

    bool silent = true;
    for (int c = 0; c < source.numChannels && silent; ++c)
    {
        const float* in = source.channel (c);
        for (int i = 0; i < used; ++i)
        {
            if (in[i] != 0.0f)
            {
                silent = false;
                break;
            }
        }
    }
    if (silent)
    {
        std::fill (outL, outL + numOutputs, 0.0f);
        if (outR != nullptr)
            std::fill (outR, outR + numOutputs, 0.0f);
        return;
    }

    if (step == 1)
    {
        std::copy (inL, inL + numOutputs, outL);
        if (outR != nullptr)
            std::copy (inR, inR + numOutputs, outR);
        return;
    }

    float* historyL = decimator.firHistoryL.get();
    float* historyR = decimator.firHistoryR.get();
    for (int m = 0; m < numOutputs; ++m)
    {
        float yL = 0.0f, yR = 0.0f;
        for (int j = 0; j < step; ++j)
        {
            const int p = decimator.firWriteIndex;
            const float xL = inL[m * step + j];
            const float xR = inR[m * step + j];
            historyL[p] = historyL[p + kNumTaps] = xL;
            historyR[p] = historyR[p + kNumTaps] = xR;
            if (j == 0)
            {
                yL = filterChannel (historyL);
                yR = filterChannel (historyR);
            }
            decimator.firWriteIndex = (p + 1) & (kNumTaps - 1);
        }

        // A non-finite sample would sit in the history for 512 inputs; drop it at once instead.
        if (! std::isfinite (yL))
        {
            std::fill (historyL, historyL + 2 * kNumTaps, 0.0f);
            yL = 0.0f;
        }
        if (! std::isfinite (yR))
        {
            std::fill (historyR, historyR + 2 * kNumTaps, 0.0f);
            yR = 0.0f;
        }
        outL[m] = yL;
        if (outR != nullptr)
            outR[m] = yR;
    }
}
