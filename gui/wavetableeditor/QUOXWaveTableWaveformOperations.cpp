// Operations 32 to 45 write a basic shape into the sample range of every selected position, or
// rework the samples there. Samples outside the range keep the edit snapshot's state.
#include "gui/wavetableeditor/QUOXWaveTableOperations.h"

#include "engine/wavetable/CQUOXWaveTable.h"
#include "gui/wavetableeditor/QUOXWaveTableEditState.h"

#include <cmath>

namespace
{
constexpr int kN = QUOXWaveTableOperations::kCycleLength;
using Operations = QUOXWaveTableOperations;

// One draw of the framework's 48-bit generator as an unsigned 32-bit number.
double draw (juce::Random& random)
{
    // The cast through juce::uint32 maps negative integers to the upper half, so the result runs
    // from 0 to 4294967295 and never below zero.
    return (double) (juce::uint32) random.nextInt();
}

// Writes samples start to end, both included, and leaves the rest of b alone. It needs 0 <= start
// <= end within all three cycles. Inverting and reversing read ref, while the two line shapes take
// their end points from snapshot.
void writeShape (int opCode, std::vector<float>& b, const std::vector<float>& snapshot, const std::vector<float>& ref,
                 int start, int end, juce::Random& random)
{
    const int n = end - start + 1;
    const float nf = (float) n;
    const int half = n / 2;
    switch (opCode)
    {
        case 32:
            for (int i = 0; i < n; ++i)
                b[(size_t) (start + i)] = std::sin (6.2831855f * (float) i / nf);
            break;
        case 33:
            for (int i = 0; i < n; ++i)
                b[(size_t) (start + i)] = 0.0f;
            break;
        case 34:
            for (int i = 0; i < n; ++i)
                b[(size_t) (start + i)] = i < half ? 2.0f * (float) i / nf : 2.0f * (float) i / nf - 2.0f;
            break;
        case 35:
        {
            const float c = nf * 0.5f;
            // The width grows with the range, so the pulse keeps its shape: at n = 2048 it is
            // about 69.1 samples, the distance between the zero crossings beside the peak.
            const float width = (float) ((double) (nf * 0.00048828125f) * 69.11503837897544);
            for (int i = 0; i < n; ++i)
            {
                const double x = (double) (((float) i - c) / width);
                const double px = 3.141592653589793 * x;
                // At the centre the quotient would be 0 / 0, so its limit 1 is written instead.
                b[(size_t) (start + i)] = x == 0.0 ? 1.0f : (float) (std::sin (px) / px);
            }
            break;
        }
        case 36:
            for (int i = 0; i < n; ++i)
                b[(size_t) (start + i)] = std::sin (3.1415927f * (float) i / nf);
            break;
        case 37:
            for (int i = 0; i < n; ++i)
                b[(size_t) (start + i)] = i < half ? 1.0f : -1.0f;
            break;
        case 38:
        {
            const int h = n / 2, q = n / 4;
            // A one-sample range has no slope to draw (h would divide by zero): it is silenced.
            for (int i = 0; i < n; ++i)
            {
                if (h == 0)
                {
                    b[(size_t) (start + i)] = 0.0f;
                    continue;
                }
                // The quarter offset makes the triangle start at zero. With n = 8, h = 4 and q =
                // 2, sample 0 has j = 2, d = 2 and value 0; samples 2, 4 and 6 give 1, 0 and -1.
                const int j = (i + q) % n;
                const int d = j - h < 1 ? h - j : j - h;
                b[(size_t) (start + i)] = -1.0f + (float) (h - d) * 2.0f / (float) h;
            }
            break;
        }
        case 39:
            for (int i = 0; i < n; ++i)
                b[(size_t) (start + i)] = -1.0f + 2.0f * (float) i / nf;
            break;
        case 40:
            for (int i = 0; i < n; ++i)
                b[(size_t) (start + i)] = (float) (draw (random) * 4.656612873077393e-10 - 1.0);
            break;
        case 41:
            for (int i = 0; i < n; ++i)
                b[(size_t) (start + i)] = -ref[(size_t) (start + i)];
            break;
        case 42:
            for (int i = 0; i < n; ++i)
                b[(size_t) (start + i)] = ref[(size_t) (end - i)];
            break;
        case 43:
        case 44:
        {
            const float a = snapshot[(size_t) start], z = snapshot[(size_t) end];
            const int d = end - start;
            for (int i = 0; i < n; ++i)
            {
                float v;
                // Over a one-sample range both ends are the one sample.
                if (d == 0)
                    v = a;
                else if (opCode == 44)
                    v = a + ((z - a) * (float) i) / (float) d;
                else
                {
                    const float g = 1.0f / (float) d;
                    // The straight line's progress is multiplied by a quarter sine, so the curve
                    // starts flat and still ends at z. From a = 0 to z = 1 with d = 4, sample 2 is
                    // sin(pi / 4) * 0.5 = 0.354, where the line of 44 has 0.5.
                    v = std::sin ((float) i * 1.5707964f * g) * ((float) i * (z - a)) * g + a;
                    // Clamps to -1 to 1; a NaN fails both comparisons and becomes -1. The straight
                    // line is not clamped.
                    v = v > 1.0f ? 1.0f : (v >= -1.0f ? v : -1.0f);
                }
                b[(size_t) (start + i)] = v;
            }
            break;
        }
        case 45:
        {
            int counter = 0;
            // A hold of -1 is below the counter, which forces a draw at the first sample.
            int hold = -1;
            float held = 0.0f;
            for (int i = 0; i < n; ++i)
            {
                if (counter >= hold)
                {
                    const double u1 = draw (random), u2 = draw (random);
                    // The factor is 2 to the power -23, so hold is 0 to 511. A hold of 5 keeps the
                    // level for five samples; 0 and 1 both keep it for one, since the level is
                    // written before the counter is tested again.
                    hold = (int) (u1 * 1.1920928955078125e-07);
                    held = (float) (u2 * 4.656612873077393e-10 - 1.0);
                    counter = 0;
                }
                b[(size_t) (start + i)] = held;
                ++counter;
            }
            break;
        }
        default: break;
    }
}
} // namespace

// Builds a new cycle for each position from first to last, starting from a copy of its snapshot
// cycle, and stores it in the working table. All positions draw from the same generator, so noise
// differs from one position to the next.
void QUOXWaveTableOperations::waveformOperation (int opCode, Context& context)
{
    // One generator per run, seeded by the editor's own generator, so every run draws new noise.
    juce::Random random (context.randomSeed);
    // Both ends are inclusive sample indices, so the largest allowed is 2047.
    const int start = juce::jlimit (0, kN - 1, context.rangeStart);
    const int end = juce::jlimit (0, kN - 1, context.rangeEnd);

    for (int l = context.first; l <= context.last; ++l)
    {
        // A fresh reference per position: a snapshot replaced meanwhile affects later positions only.
        const auto snapshot = context.state.getEditSnapshot();
        const auto& snapshotCycle = snapshot != nullptr ? cycleOf (*snapshot, l) : cycleOf (context.reference, l);
        std::vector<float> b = snapshotCycle;
        // A reversed range draws no shape, yet the position is still stored below and so returns
        // to its snapshot state.
        if (end >= start)
            writeShape (opCode, b, snapshotCycle, cycleOf (context.reference, l), start, end, random);
        context.working.setNaiveTable (l, b, false, context.frequencyMode);
    }
}
