/*
 * Routes a numbered editing operation to the family that carries it out, and supplies the helpers
 * those families share. The two readers, for cycles and spectra, replace a bad position or a
 * wrongly sized buffer with a usable one, so callers can index a full cycle without checks. The
 * other helpers bend a curve, align a range to zero crossings, match levels and reset the
 * selection. They keep no state between calls apart from one constant silent cycle.
 */
#include "gui/wavetableeditor/QUOXWaveTableOperations.h"

#include "engine/wavetable/CQUOXWaveTable.h"

#include <algorithm>
#include <cmath>

// The result tells only whether the code is known; a family that found nothing to change still
// yields true. The apply family has two separate code ranges, so 47 goes there and not to the
// waveform family.
bool QUOXWaveTableOperations::run (int opCode, Context& context)
{
    if (opCode >= 0 && opCode <= 11)
        rangeOperation (opCode, context);
    else if ((opCode >= 12 && opCode <= 16) || (opCode >= 46 && opCode <= 48))
        applyOperation (opCode, context);
    else if (opCode >= 17 && opCode <= 23)
        generationOperation (opCode, context);
    else if (opCode >= 24 && opCode <= 31)
        spectralOperation (opCode, context);
    else if (opCode >= 32 && opCode <= 45)
        waveformOperation (opCode, context);
    else
        return false;
    return true;
}

// The result refers to the table's own vector or to the shared silence. A caller that rewrites the
// same position has to copy the cycle first, as normalizePositions does.
const std::vector<float>& QUOXWaveTableOperations::cycleOf (const CQUOXWaveTable& table, int position)
{
    // Static, because the returned reference has to outlive the call.
    static const std::vector<float> silence ((size_t) kCycleLength, 0.0f);
    const int count = (int) table.positions.size();
    if (count == 0)
        return silence;
    const auto& cycle = table.positions[(size_t) (position >= 0 && position < count ? position : 0)].naiveTable;
    return cycle.size() == (size_t) kCycleLength ? cycle : silence;
}

std::vector<std::complex<float>> QUOXWaveTableOperations::spectrumOf (const CQUOXWaveTable& table, int position)
{
    const int count = (int) table.positions.size();
    if (count > 0)
    {
        // A stored spectrum of the right length is returned as a copy that the caller may alter.
        // Otherwise it is computed from the cycle.
        const auto& stored = table.positions[(size_t) (position >= 0 && position < count ? position : 0)].spectrum;
        if (stored.size() == (size_t) CQUOXWaveTable::kSpectrumLength)
            return stored;
    }
    std::vector<std::complex<float>> spectrum ((size_t) CQUOXWaveTable::kSpectrumLength);
    table.computeSpectrum (cycleOf (table, position), spectrum);
    return spectrum;
}

double QUOXWaveTableOperations::bendCurve (double t, double value)
{
    // Maps value -100 .. 100 to beta 1 .. 0, with 0.5 at value 0. At 0.5 the loop below would
    // return t unchanged, hence the shortcut.
    const double beta = 0.5 - 0.005 * value;
    if (value == 0.0)
        return t;
    if (beta <= 0.000001)
        return 0.0;
    if (beta >= 0.999999)
        return 1.0;
    // Five passes of a quadratic that keeps 0 and 1 fixed make the bend steeper. With value 50,
    // beta is 0.25 and t = 0.5 goes to 0.375, then to about 0.258.
    double m = t;
    for (int i = 0; i < 5; ++i)
        m = m * (2.0 * beta * (1.0 - m) + m);
    return m;
}

void QUOXWaveTableOperations::alignRangeToZeroCrossings (std::vector<float>& cycle, int start, int end, bool rotate)
{
    if (cycle.size() != (size_t) kCycleLength)
        return;
    start = juce::jlimit (0, kCycleLength - 1, start);
    end = juce::jlimit (0, kCycleLength - 1, end);
    if (start > end)
        return;

    // Both branches read samples they may already have overwritten, so they read from this copy.
    const std::vector<float> c = cycle;
    const float threshold = 0.001f;
    auto crossesAt = [&c] (int i)
    {
        const float a = c[(size_t) i], b = c[(size_t) i + 1];
        return (a <= 0.0f && b >= 0.0f) || (a >= 0.0f && b <= 0.0f);
    };

    // A start already within 0.001 of zero is kept. Otherwise the first crossing after it is
    // taken, searching no further than end - 1 because crossesAt also reads the next sample.
    int a = start;
    if (std::abs (c[(size_t) start]) >= threshold && end - 1 > start)
    {
        a = end - 1;
        for (int i = start + 1; i <= end - 1; ++i)
            if (crossesAt (i))
            {
                a = i;
                break;
            }
    }

    const int n = end - start + 1;
    if (rotate)
    {
        // The modulo wraps inside the range, so no sample is lost: for 100 .. 103 with a = 102 the
        // new order is 102, 103, 100, 101.
        for (int k = 0; k < n; ++k)
            cycle[(size_t) (start + k)] = c[(size_t) (start + (a - start + k) % n)];
        return;
    }

    int b = end;
    if (std::abs (c[(size_t) end]) >= threshold && end > start)
    {
        b = start;
        for (int i = end - 1; i >= start; --i)
            if (crossesAt (i))
            {
                b = i;
                break;
            }
    }
    // Without two crossings in ascending order there is nothing to stretch, and the cycle stays as
    // it is.
    if (a >= b)
        return;
    for (int k = 0; k < n; ++k)
    {
        // Spreads a .. b over all n samples with linear interpolation: for n = 8, a = 2 and b = 6
        // the step is 0.5, and k = 3 reads halfway between samples 3 and 4.
        const float x = (float) k * (float) (b - a) / (float) n + (float) a;
        const int i = (int) x;
        const float v = c[(size_t) i];
        cycle[(size_t) (start + k)] = v + (x - (float) i) * (c[(size_t) ((i + 1) % kCycleLength)] - v);
    }
}

void QUOXWaveTableOperations::normalizePositions (int first, int last, CQUOXWaveTable& target, const CQUOXWaveTable& reference,
                                                  bool individually, int frequencyMode)
{
    if (first > last)
        return;

    auto peakOf = [] (const std::vector<float>& cycle)
    {
        float peak = 0.0f;
        for (float v : cycle)
            peak = std::max (peak, std::abs (v));
        return peak;
    };
    // A cycle holding infinities or NaN would turn into NaN everywhere; such peaks are skipped.
    auto usable = [] (float peak) { return peak > 0.0f && std::isfinite (peak); };

    // The common peak has to be known before the first write, since target and reference may be
    // one table. Peaks of 0.5 and 0.25 become 1 and 0.5 with it, but both become 1 individually.
    // One infinite peak leaves the whole range untouched.
    float tablePeak = 0.0f;
    if (! individually)
    {
        for (int p = first; p <= last; ++p)
            tablePeak = std::max (tablePeak, peakOf (cycleOf (reference, p)));
        if (! usable (tablePeak))
            return;
    }

    for (int p = first; p <= last; ++p)
    {
        std::vector<float> cycle = cycleOf (reference, p);
        const float peak = individually ? peakOf (cycle) : tablePeak;
        if (! usable (peak))
            continue;
        const float gain = 1.0f / peak;
        for (float& v : cycle)
            v *= gain;
        target.setNaiveTable (p, cycle, true, frequencyMode);
    }
}

void QUOXWaveTableOperations::matchPeak (const std::vector<float>& before, std::vector<float>& after, int start, int end)
{
    float peakBefore = 0.0f, peakAfter = 0.0f;
    for (int i = start; i <= end; ++i)
    {
        peakBefore = std::max (peakBefore, std::abs (before[(size_t) i]));
        peakAfter = std::max (peakAfter, std::abs (after[(size_t) i]));
    }
    // A peak of 0.8 before and 0.5 after gives a gain of 1.6. The zero tests avoid a division by
    // zero and keep a silent original from muting the result.
    const float g = peakBefore != 0.0f && peakAfter != 0.0f ? peakBefore / peakAfter : 1.0f;
    for (int i = start; i <= end; ++i)
        after[(size_t) i] *= g;
}

void QUOXWaveTableOperations::finishGeneration (CQUOXWaveTable& table)
{
    table.selectedWTPos = table.numPositions.load() > 0 ? 0 : -1;
    table.multiSelect = false;
    table.multiSelectBegin = 0;
    table.multiSelectEnd = 0;
}

int QUOXWaveTableOperations::binCountForGrid (int gridMode)
{
    // Mode 1 gives 4 bins, mode 3 gives 16 and mode 6 gives 128.
    if (gridMode >= 1 && gridMode <= 6)
        return 1 << (gridMode + 1);
    return 1024;
}
