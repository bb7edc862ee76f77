// Operations 24 to 31 build a wavetable from one source cycle by a change that grows from position
// to position: seven edit the cycle's spectrum and rebuild the cycle from it, "Lowpass Soft" smooths
// it in the time domain.
#include "gui/wavetableeditor/QUOXWaveTableOperations.h"

#include "engine/wavetable/CQUOXWaveTable.h"
#include "gui/wavetableeditor/QUOXSpectrumDisplayScale.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kN = QUOXWaveTableOperations::kCycleLength;
using Operations = QUOXWaveTableOperations;
using Spectrum = std::vector<std::complex<float>>;

int positionsOf (int opCode)
{
    switch (opCode)
    {
        case 24:
        case 25: return 10;
        case 29: return 21;
        case 30:
        case 31: return 64;
        default: return 63;
    }
}

void clearBin (Spectrum& s, long long bin)
{
    if (bin >= 0 && bin < (long long) s.size())
        QUOXSpectrumDisplayScale::setBinDisplayValue (s[(size_t) bin], 0.0);
}

void scaleBin (Spectrum& s, int bin, float k)
{
    auto& b = s[(size_t) bin];
    QUOXSpectrumDisplayScale::setBinDisplayValue (b, (double) (float) (QUOXSpectrumDisplayScale::binDisplayValue (b) * (double) k));
}

// Edits the source spectrum for position p (p >= 1) of a spectral operation.
void editSpectrum (int opCode, int p, double v, Spectrum& s)
{
    const double f = v * 0.01;
    const float k = (float) (1.0 - v * 0.01);
    switch (opCode)
    {
        case 24:
        {
            const double d1 = QUOXSpectrumDisplayScale::binDisplayValue (s[1]);
            clearBin (s, 1);
            QUOXSpectrumDisplayScale::setBinDisplayValue (s[(size_t) (1 << p)], (double) (float) (d1 * f));
            break;
        }
        case 26:
            for (int m = 1; m <= p; ++m)
                clearBin (s, (long long) ((double) (float) m * f));
            break;
        case 27:
            for (int b = 64; b <= 1023; ++b)
                clearBin (s, b);
            for (int m = 1; m <= p; ++m)
                clearBin (s, (long long) (64.0 - (double) (float) m * f));
            break;
        case 29:
            for (int b = 64; b < kN; ++b)
                clearBin (s, b);
            for (int m = 1; m <= p; ++m)
            {
                const double x = (double) (float) m * f;
                clearBin (s, (long long) (64.0 - x));
                clearBin (s, (long long) x);
            }
            break;
        case 30:
        {
            const int stride = 65 - p;
            for (int j = 1; j * stride <= 1024; ++j)
                scaleBin (s, j * stride, k);
            break;
        }
        case 31:
        {
            const int stride = (int) (v * -0.1 + 10.0) + 2;
            for (int j = 0; j < p; ++j)
                clearBin (s, 2 + (long long) j * stride);
            break;
        }
        default: break;
    }
}

// "Lowpass Soft": position p smooths position p - 1 once more, inside the sample range.
std::vector<float> smoothOnce (const std::vector<float>& input, int p, double v, int start, int end)
{
    std::vector<float> out = input;
    if (end < start)
        return out;
    const float kg = (float) ((double) ((float) p * 0.015625f) * v);
    const float width = 2.0f * kg + 2.0f;
    if (width > 2.0f)
    {
        for (int m = start; m <= end; ++m)
        {
            float sum = 0.0f;
            for (int j = 0; (float) j < width; ++j)
            {
                const long long idx = (long long) (2047.5f - kg + (float) m + (float) j) % kN;
                sum += input[(size_t) (idx < 0 ? idx + kN : idx)];
            }
            out[(size_t) m] = sum / width;
        }
    }
    Operations::matchPeak (input, out, start, end);
    return out;
}
} // namespace

void QUOXWaveTableOperations::spectralOperation (int opCode, Context& context)
{
    auto& w = context.working;
    const auto& r = context.reference;
    const int source = context.first;
    const int count = positionsOf (opCode);
    const int start = juce::jlimit (0, kN - 1, context.rangeStart);
    const int end = juce::jlimit (0, kN - 1, context.rangeEnd);

    w.clear();
    for (int p = 0; p < count; ++p)
    {
        w.addPosition();
        if (p == 0)
        {
            w.setNaiveTable (0, cycleOf (r, source), true, context.frequencyMode);
            continue;
        }
        if (opCode == 28)
        {
            w.setNaiveTable (p, smoothOnce (cycleOf (w, p - 1), p, context.value, start, end), true, context.frequencyMode);
            continue;
        }
        auto spectrum = spectrumOf (r, source);
        if (opCode == 25)
        {
            // Harmonic by harmonic, each followed by a rebuild: a rebuild leaves the spectrum
            // one-sided (the lower half doubled), so harmonic 2^j is reduced from its level after
            // j such rebuilds, and a level lifted past the display's ceiling reads as full. The
            // last rebuild stands; its scaling to a peak of 1 takes the doublings out again.
            const auto k = (float) (1.0 - context.value * 0.01);
            for (int j = 0; j < p; ++j)
            {
                scaleBin (spectrum, 1 << j, k);
                w.setPositionFromSpectrum (p, spectrum, true, false, context.frequencyMode);
            }
            continue;
        }
        editSpectrum (opCode, p, context.value, spectrum);
        w.setPositionFromSpectrum (p, spectrum, true, false, context.frequencyMode);
    }
    finishGeneration (w);
}
