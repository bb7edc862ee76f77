// Operations 12 to 16 and 46 to 48 work on whole cycles of the selected positions: normalising,
// amplitude modulation and mixing with the copy buffer spread over the selection, interpolation,
// convolution, and the two conversions between a cycle and its spectrum display.
#include "gui/wavetableeditor/QUOXWaveTableOperations.h"

#include "engine/wavetable/CQUOXWaveTable.h"
#include "gui/wavetableeditor/QUOXSpectrumDisplayScale.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kN = QUOXWaveTableOperations::kCycleLength;
using Operations = QUOXWaveTableOperations;

// Where selected position p falls in the copy buffer: copy position k, fraction fr towards k + 1.
struct CopySpread
{
    int k = 0;
    float fr = 0.0f;
    float pos = 0.0f;
};

CopySpread spreadOver (int p, int first, int last, int copies)
{
    const int span = last + 1 - first;
    CopySpread spread;
    spread.pos = (float) (p - first) * (float) (copies - 1) / (float) span;
    spread.k = (int) spread.pos;
    spread.fr = spread.pos - (float) spread.k;
    return spread;
}

// The copy buffer's cycle at a spread position.
std::vector<float> copiedCycle (const CQUOXWaveTable& copies, const CopySpread& at)
{
    const int count = (int) copies.positions.size();
    std::vector<float> m = Operations::cycleOf (copies, at.k);
    if (count > 1)
    {
        const auto& next = Operations::cycleOf (copies, at.k + 1);
        for (int i = 0; i < kN; ++i)
            m[(size_t) i] = m[(size_t) i] + (next[(size_t) i] - m[(size_t) i]) * at.fr;
    }
    return m;
}

void modulateOrMix (int opCode, Operations::Context& context)
{
    if (context.copyBuffer == nullptr || context.copyBuffer->positions.empty())
        return;
    const auto& copies = *context.copyBuffer;
    const int count = (int) copies.positions.size();
    const float mix = (float) (context.value * 0.009999999776482582);
    for (int p = context.first; p <= context.last; ++p)
    {
        const auto m = copiedCycle (copies, spreadOver (p, context.first, context.last, count));
        const auto& r = Operations::cycleOf (context.reference, p);
        std::vector<float> cycle ((size_t) kN);
        for (int i = 0; i < kN; ++i)
            cycle[(size_t) i] = opCode == 14 ? m[(size_t) i] * r[(size_t) i]
                                             : r[(size_t) i] + (m[(size_t) i] - r[(size_t) i]) * mix;
        context.working.setNaiveTable (p, cycle, true, context.frequencyMode);
    }
}

void interpolate (Operations::Context& context)
{
    const int first = context.first, last = context.last;
    if (! (first < last - 1))
        return;
    const auto& a = Operations::cycleOf (context.reference, first);
    const auto& z = Operations::cycleOf (context.reference, last);
    const float inv = 1.0f / ((float) last - (float) first);
    for (int p = first + 1; p <= last - 1; ++p)
    {
        const float t = (float) p - (float) first;
        std::vector<float> cycle ((size_t) kN);
        for (int i = 0; i < kN; ++i)
            cycle[(size_t) i] = ((z[(size_t) i] - a[(size_t) i]) * t) * inv + a[(size_t) i];
        context.working.setNaiveTable (p, cycle, true, context.frequencyMode);
    }
}

void convolve (Operations::Context& context)
{
    if (context.copyBuffer == nullptr || context.copyBuffer->positions.empty())
        return;
    const auto& copies = *context.copyBuffer;
    const int count = (int) copies.positions.size();
    for (int p = context.first; p <= context.last; ++p)
    {
        const auto at = spreadOver (p, context.first, context.last, count);
        auto x = Operations::spectrumOf (context.working, p);
        const auto a = Operations::spectrumOf (copies, at.k);
        if (count == 1 || at.pos + 1.0f >= (float) count)
        {
            for (int j = 1; j <= 1023; ++j)
                x[(size_t) j] = x[(size_t) j] * a[(size_t) j];
        }
        else
        {
            const auto b = Operations::spectrumOf (copies, at.k + 1);
            for (int j = 1; j <= 1023; ++j)
                x[(size_t) j] = (1.0f - at.fr) * (x[(size_t) j] * a[(size_t) j]) + at.fr * (x[(size_t) j] * b[(size_t) j]);
        }
        context.working.setPositionFromSpectrum (p, x, false, true, context.frequencyMode);
    }
    Operations::normalizePositions (context.first, context.last, context.working, context.working, true, context.frequencyMode);
}

void timeToFrequency (Operations::Context& context)
{
    const int bins = Operations::binCountForGrid (context.gridMode);
    for (int p = context.first; p <= context.last; ++p)
    {
        const auto& y = Operations::cycleOf (context.reference, p);
        auto x = Operations::spectrumOf (context.working, p);
        for (int j = 1; j <= 1023; ++j)
        {
            auto& bin = x[(size_t) j];
            if (j > bins)
            {
                if (QUOXSpectrumDisplayScale::binDisplayValue (bin) != 0.0)
                    bin = {};
                continue;
            }
            const float target = 0.5f * y[(size_t) ((kN / bins) * (j - 1) + 1)] + 0.5f;
            if (QUOXSpectrumDisplayScale::binDisplayValue (bin) != (double) target)
                bin = std::complex<float> (QUOXSpectrumDisplayScale::magnitudeForDisplayValue ((double) target), 0.0f);
        }
        // Every bin takes the frequency view's phase 0, the angle -pi.
        for (int j = 1; j <= 1023; ++j)
        {
            const float h = std::abs (x[(size_t) j]);
            x[(size_t) j] = std::complex<float> (-h, h * std::sin (-3.1415927f));
        }
        context.working.setPositionFromSpectrum (p, x, true, false, context.frequencyMode);
    }
}

// The half-rate bin of a cycle, (i / 2048) times the sum of x[n] (-1)^n: the stored spectrum holds
// it as 0 (no band-limited copy plays it), but the cycle may well carry it.
std::complex<float> halfRateBin (const std::vector<float>& cycle)
{
    double sum = 0.0;
    for (size_t n = 0; n < cycle.size() && n < (size_t) kN; ++n)
        sum += (n % 2 == 0 ? 1.0 : -1.0) * (double) cycle[n];
    return { 0.0f, (float) (sum / kN) };
}

void frequencyToTime (Operations::Context& context)
{
    const int step = kN / Operations::binCountForGrid (context.gridMode);
    for (int p = context.first; p <= context.last; ++p)
    {
        std::vector<float> y = Operations::cycleOf (context.reference, p);
        y.resize ((size_t) kN, 0.0f);
        auto x = Operations::spectrumOf (context.working, p);
        // With no grid the last sample shows bin 1024, which only the cycle itself can tell.
        x[(size_t) kN / 2] = halfRateBin (Operations::cycleOf (context.working, p));
        float peak = 0.0f;
        for (int k = 0; k <= kN - 2; ++k)
        {
            const float d = (float) QUOXSpectrumDisplayScale::binDisplayValue (x[(size_t) (1 + k / step)]);
            y[(size_t) k + 1] = 2.0f * d - 1.0f;
            peak = std::max (peak, std::abs (d));
        }
        // Only the request's sample range is scaled by the tallest bar: the drawing itself shows
        // the bars as the frequency view draws them (from the toolbar the range is sample 0 alone).
        const float g = peak != 0.0f ? 1.0f / peak : 1.0f;
        const int from = std::max (0, context.rangeStart), to = std::min (kN - 1, context.rangeEnd);
        for (int i = from; i <= to; ++i)
            y[(size_t) i] = g * y[(size_t) i];
        context.working.setNaiveTable (p, y, true, context.frequencyMode);
    }
}
} // namespace

void QUOXWaveTableOperations::applyOperation (int opCode, Context& context)
{
    switch (opCode)
    {
        case 12: normalizePositions (context.first, context.last, context.working, context.reference, false, context.frequencyMode); break;
        case 13: normalizePositions (context.first, context.last, context.working, context.reference, true, context.frequencyMode); break;
        case 14:
        case 15: modulateOrMix (opCode, context); break;
        case 16: interpolate (context); break;
        case 46: convolve (context); break;
        case 47: timeToFrequency (context); break;
        case 48: frequencyToTime (context); break;
        default: break;
    }
}
