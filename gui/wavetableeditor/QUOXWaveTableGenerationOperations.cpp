// Operations 17 to 23 build a whole wavetable out of the first selected cycle: the resampling
// sweeps (pulse width, frequency modulation, hard sync), the warp sweeps (bloat, bend) and the two
// formant sets.
#include "gui/wavetableeditor/QUOXWaveTableOperations.h"

#include "engine/wavetable/CQUOXWaveTable.h"
#include "engine/wavetable/CQUOXWaveTransforms.h"
#include "gui/wavetableeditor/QUOXSpectrumDisplayScale.h"

#include <cmath>

namespace
{
constexpr int kN = QUOXWaveTableOperations::kCycleLength;
using Operations = QUOXWaveTableOperations;

// Names one harmonic to raise and how strongly. The coefficient is multiplied by the operation's
// value, so 0.008 at value 100 adds 0.8 to the bin's display value.
struct FormantEntry
{
    int bin;
    float coefficient;
};

// Five vowels per voice; every entry raises a harmonic's display value by coefficient x value.
const std::vector<FormantEntry> kMaleVowels[5] = {
    { { 1, 0.003f }, { 7, 0.008f }, { 8, 0.002f }, { 12, 0.006f }, { 13, 0.001f }, { 23, 0.003f }, { 24, 0.0035f } },
    { { 1, 0.003f }, { 3, 0.001f }, { 4, 0.007f }, { 18, 0.001f }, { 19, 0.006f }, { 24, 0.005f }, { 25, 0.001f } },
    { { 1, 0.003f }, { 2, 0.001f }, { 3, 0.007f }, { 20, 0.004f }, { 21, 0.004f }, { 26, 0.001f }, { 27, 0.005f } },
    { { 1, 0.003f }, { 3, 0.001f }, { 4, 0.008f }, { 8, 0.006f }, { 22, 0.004f }, { 23, 0.005f } },
    { { 1, 0.003f }, { 3, 0.007f }, { 4, 0.004f }, { 7, 0.006f }, { 8, 0.006f }, { 22, 0.004f }, { 23, 0.004f } },
};
const std::vector<FormantEntry> kFemaleVowels[5] = {
    { { 1, 0.003f }, { 9, 0.008f }, { 10, 0.007f }, { 14, 0.001f }, { 15, 0.006f }, { 27, 0.004f } },
    { { 1, 0.003f }, { 4, 0.009f }, { 5, 0.001f }, { 23, 0.006f }, { 24, 0.001f }, { 28, 0.004f }, { 29, 0.002f } },
    { { 1, 0.003f }, { 3, 0.009f }, { 4, 0.006f }, { 24, 0.005f }, { 25, 0.005f }, { 31, 0.005f }, { 32, 0.001f } },
    { { 1, 0.003f }, { 4, 0.008f }, { 5, 0.002f }, { 8, 0.001f }, { 9, 0.006f }, { 26, 0.004f }, { 27, 0.005f } },
    { { 1, 0.003f }, { 4, 0.007f }, { 5, 0.007f }, { 7, 0.006f }, { 8, 0.006f }, { 26, 0.004f }, { 2, 0.004f } },
};

// Grows the table until index position exists, or until it holds kMaxPositions. Position may
// therefore still be missing afterwards, so a caller that can pass 256 has to check before it
// writes.
void appendUpTo (CQUOXWaveTable& table, int position)
{
    while (table.numPositions.load() <= position && table.numPositions.load() < Operations::kMaxPositions)
        table.addPosition();
}

// Compares neighbours exactly, so a single differing sample counts as variation. An empty or
// one-sample cycle has none.
bool hasVariation (const std::vector<float>& cycle)
{
    for (size_t i = 1; i < cycle.size(); ++i)
        if (cycle[i] != cycle[i - 1])
            return true;
    return false;
}

// Operations 17 and 19: 256 ever stronger squeezes or stretches of the source; constant results
// are not stored.
void resampleSweep (int opCode, Operations::Context& context, int source)
{
    auto& w = context.working;
    // The source is read from the reference, so emptying the working table loses nothing the sweep
    // needs.
    w.clear();
    // At value 100 the strength handed on is 1.0 for operation 17 and 128 for operation 19.
    const float f = opCode == 17 ? (float) (context.value * 0.01) : (float) (context.value * 1.28);
    int stored = 0;
    for (int m = 0; m < 256; ++m)
    {
        if (stored >= w.numPositions.load())
            appendUpTo (w, stored);
        const auto cycle = opCode == 17 ? CQUOXWaveTable::squeezeCycle (context.reference.positions, m, source, f)
                                        : CQUOXWaveTable::stretchCycle (context.reference.positions, m, source, f);
        // The write index advances only when a cycle is stored, so skipped steps leave no gaps: if
        // step 5 is constant, step 6 takes its index.
        if (hasVariation (cycle) && stored < w.numPositions.load())
            w.setNaiveTable (stored++, cycle, true, context.frequencyMode);
    }
}

void frequencyModulationSweep (Operations::Context& context, int source)
{
    auto& w = context.working;
    // This reference points into the reference table, which the sweep only reads, so it stays
    // valid while positions are added to the working table.
    const auto& src = Operations::cycleOf (context.reference, source);
    // The factor is 1/255, so the depth climbs evenly to the full value at the last position: with
    // value 100, position 51 gets 20 and position 255 gets 100.
    const float step = (float) context.value * 0.003921569f;
    std::vector<float> cycle ((size_t) kN, 0.0f);
    for (int p = 0; p < 256; ++p)
    {
        // The table is not cleared first: existing positions are overwritten in place and the
        // absent ones are added, which covers all 256 indices.
        appendUpTo (w, p);
        const float x = p == 0 ? 0.0f : (float) p * step;
        if (x != 0.0f)
        {
            // The second factor is 12/2048, so the sine runs x * 0.6 periods per cycle: x = 100
            // gives a step of about 0.0293 and 60 periods.
            const double inc = (double) (x * 0.05f) * 0.005859375;
            double t = 0.0, phi = 0.0;
            for (int i = 0; i < kN; ++i)
            {
                // The sine shifts the read point by up to one cycle either way. The added 4096000
                // is 2000 whole cycles, which keeps the index positive without moving the phase.
                // At t = 0.25 with the sine at -1, -1536 becomes 4094464, and the remainder is
                // sample 512.
                const double index = (t + std::sin (2.0 * juce::MathConstants<double>::pi * phi)) * 2048.0 + 4096000.0;
                const long long k = (long long) index % kN;
                cycle[(size_t) i] = src[(size_t) (k < 0 ? k + kN : k)];
                t += 1.0 / 2048.0;
                phi += inc;
                if (phi >= 1.0)
                    phi -= 1.0;
            }
        }
        w.setNaiveTable (p, cycle, true, context.frequencyMode);
    }
}

void warpSweep (int opCode, Operations::Context& context, int source)
{
    auto& w = context.working;
    const auto& src = Operations::cycleOf (context.reference, source);
    // The factor is 2/255, so the amount runs from -value at position 0 to +value at position 255.
    // With value 100, position 51 gets -60; zero falls between positions 127 and 128, at about
    // -0.4 and +0.4.
    const float step = (float) context.value * 0.007843138f;
    std::vector<float> cycle ((size_t) kN, 0.0f);
    for (int p = 0; p < 256; ++p)
    {
        appendUpTo (w, p);
        const float amount = (float) p * step - (float) context.value;
        if (opCode == 20)
            CQUOXWaveTransforms::bloatRange (src, cycle, 0, kN - 1, (double) amount);
        else
            CQUOXWaveTransforms::bendRange (src, cycle, 0, kN - 1, (double) amount);
        w.setNaiveTable (p, cycle, true, context.frequencyMode);
    }
}

void formants (int opCode, Operations::Context& context, int source)
{
    auto& w = context.working;
    auto& r = context.reference;
    w.clear();
    if (r.positions.empty())
        return;
    // A first selected position that the reference does not hold reads its position 0, as every
    // other read of the reference does.
    const int from = source >= 0 && source < (int) r.positions.size() ? source : 0;
    const auto* vowels = opCode == 22 ? kMaleVowels : kFemaleVowels;
    for (int k = 0; k < 5; ++k)
    {
        // Writing at the present count appends, so vowel k lands at position k, where the next
        // line reads its spectrum back. Each vowel thus starts from the unaltered source.
        r.copyPositionToWaveTable (from, w.numPositions.load(), w);
        auto spectrum = Operations::spectrumOf (w, k);
        for (const auto& entry : vowels[k])
        {
            auto& bin = spectrum[(size_t) entry.bin];
            // The boost is added in display units, not to the bin's magnitude, and the scale class
            // converts it back into the bin.
            QUOXSpectrumDisplayScale::setBinDisplayValue (
                bin, QUOXSpectrumDisplayScale::binDisplayValue (bin) + (double) entry.coefficient * context.value);
        }
        w.setPositionFromSpectrum (k, spectrum, true, false, context.frequencyMode);
    }
}
} // namespace

// Only context.first is used as the source, even when several positions are selected. An index
// outside the reference falls back to its position 0, through cycleOf or the check in formants.
// Another code returns before finishGeneration and so leaves the selection as it was.
void QUOXWaveTableOperations::generationOperation (int opCode, Context& context)
{
    const int source = context.first;
    switch (opCode)
    {
        case 17:
        case 19: resampleSweep (opCode, context, source); break;
        case 18: frequencyModulationSweep (context, source); break;
        case 20:
        case 21: warpSweep (opCode, context, source); break;
        case 22:
        case 23: formants (opCode, context, source); break;
        default: return;
    }
    finishGeneration (context.working);
}
