// Operations 0 to 11: the editing sliders and the line/arc drag change the samples of the sample
// range in every selected position. Their input is the edit snapshot, so each move of a slider is
// applied afresh to the same cycles instead of adding to the previous move.
#include "gui/wavetableeditor/QUOXWaveTableOperations.h"

#include "engine/wavetable/CQUOXWaveTable.h"
#include "engine/wavetable/CQUOXWaveTransforms.h"
#include "gui/wavetableeditor/QUOXWaveTableEditState.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kN = QUOXWaveTableOperations::kCycleLength;

float clipped (double v)
{
    return (float) std::clamp (v, -1.0, 1.0);
}

// The positive remainder, also for negative numerators.
int wrap (long long x, int n)
{
    const long long r = x % n;
    return (int) (r < 0 ? r + n : r);
}

void levelRange (const std::vector<float>& S, std::vector<float>& c, int s, int e, double value)
{
    const double f = 1.0 + 0.01 * value;
    for (int i = s; i <= e; ++i)
        c[(size_t) i] = clipped (f * (double) S[(size_t) i]);
}

void phaseRange (const std::vector<float>& S, std::vector<float>& c, int s, int e, double value)
{
    const int len = e - s;
    // A one-sample range has nothing to rotate (and len would divide by zero).
    if (len <= 0)
        return;
    const long long k0 = (long long) ((double) len + std::floor (0.01 * value * (double) len));
    for (int j = 0; j <= len; ++j)
        c[(size_t) (s + j)] = S[(size_t) (s + wrap (k0 + j, len))];
}

void frequencyRange (const std::vector<float>& S, std::vector<float>& c, int s, int e, double value)
{
    const int n = e - s + 1;
    const float f = std::pow (2.0f, (float) value);
    for (int j = 0; j < n; ++j)
    {
        const float x = f * (float) j;
        // Out-of-range products (absurd values) read the start of the range instead of wrapping
        // through an undefined conversion.
        const long long idx = std::isfinite (x) && x < 9.0e18f ? (long long) x : 0;
        c[(size_t) (s + j)] = S[(size_t) (s + wrap (idx, n))];
    }
}

void frequencyModulationRange (const std::vector<float>& S, std::vector<float>& c, int s, int e, double value)
{
    const float v = (float) value;
    if (v == 0.0f)
        return;
    const double rate = (double) (v * 0.05f) * 0.005859375;
    double x = 0.0, ph = 0.0;
    for (int j = 0; j < e - s + 1; ++j)
    {
        const double position = (std::sin (2.0 * juce::MathConstants<double>::pi * x) + ph) * 2048.0 + 4096000.0;
        c[(size_t) (s + j)] = S[(size_t) wrap ((long long) position, kN)];
        ph += 1.0 / 2048.0;
        x += rate;
        if (x >= 1.0)
            x -= 1.0;
    }
}

void bitDepthRange (const std::vector<float>& S, std::vector<float>& c, int s, int e, double value)
{
    // Fewer than one bit would divide by zero; one bit is the coarsest step there is.
    const int bits = std::clamp ((int) value, 1, 32);
    const double q = std::pow (2.0, (double) bits) - 1.0;
    for (int i = s; i <= e; ++i)
    {
        const double y = q * (0.5 * (double) S[(size_t) i] + 0.5);
        c[(size_t) i] = (float) (2.0 * std::round (y) / q - 1.0);
    }
}

void offsetRange (const std::vector<float>& S, std::vector<float>& c, int s, int e, double value)
{
    for (int i = s; i <= e; ++i)
        c[(size_t) i] = clipped (0.01 * value + (double) S[(size_t) i]);
}

void smoothRange (const std::vector<float>& S, std::vector<float>& c, int s, int e, double value)
{
    const float v = (float) (value + 0.5);
    const float w = 2.0f * v + 1.0f;
    if (! (w > 2.0f))
        return;
    for (int i = s; i <= e; ++i)
    {
        float sum = 0.0f;
        for (int k = 0; (float) k < w; ++k)
            sum += S[(size_t) wrap ((long long) (2048.0f - v + (float) i + (float) k), kN)];
        c[(size_t) i] = sum / w;
    }
    QUOXWaveTableOperations::matchPeak (S, c, s, e);
}

void cleanRange (const std::vector<float>& S, std::vector<float>& c, int s, int e, double value)
{
    const int len = e - s;
    const float l = (float) (0.01 * value * (double) ((float) len * 0.5f));
    if (! (l > 0.0f))
        return;
    const float step = 1.0f / l;
    float g = 0.0f;
    for (int k = 0; (float) k <= l && s + k <= e; ++k)
    {
        // The faded samples are limited, which keeps a cycle outside -1 .. 1 inside after the fade.
        c[(size_t) (s + k)] = juce::jlimit (-1.0f, 1.0f, g * S[(size_t) (s + k)]);
        c[(size_t) (e - k)] = juce::jlimit (-1.0f, 1.0f, g * S[(size_t) (e - k)]);
        g += step;
    }
}

// Operations 10 and 11: a bent line from `from` to `to` over the range; t is computed in floating
// point so that the curve is a curve and not a step.
void connectRange (std::vector<float>& c, int s, int e, float from, float to, double curvature)
{
    const int len = e - s;
    const float d = to - from;
    for (int i = s; i <= e; ++i)
    {
        const double t = std::clamp ((double) (i - s) / (double) len, 0.0, 1.0);
        c[(size_t) i] = clipped ((double) from + QUOXWaveTableOperations::bendCurve (t, curvature) * (double) d);
    }
}
} // namespace

void QUOXWaveTableOperations::rangeOperation (int opCode, Context& context)
{
    const int s = juce::jlimit (0, kN - 1, context.rangeStart);
    const int e = juce::jlimit (0, kN - 1, context.rangeEnd);
    const double value = context.value;
    const double neutral = opCode == 4 ? 32.0 : 0.0;
    const bool alignToZero = opCode <= 9 && value != neutral
                             && (context.snapToZeroCrossings || context.stretchToZeroCrossings);

    for (int p = context.first; p <= context.last; ++p)
    {
        const auto snapshot = context.state.getEditSnapshot();
        const std::vector<float>& S = snapshot != nullptr ? cycleOf (*snapshot, p) : cycleOf (context.working, p);
        std::vector<float> c = opCode == 10 ? cycleOf (context.working, p) : S;

        if (opCode == 10 && e == s)
            continue;

        if (e >= s)
        {
            switch (opCode)
            {
                case 0: levelRange (S, c, s, e, value); break;
                case 1: phaseRange (S, c, s, e, value); break;
                case 2: frequencyRange (S, c, s, e, value); break;
                case 3: frequencyModulationRange (S, c, s, e, value); break;
                case 4: bitDepthRange (S, c, s, e, value); break;
                case 5: offsetRange (S, c, s, e, value); break;
                case 6: CQUOXWaveTransforms::bendRange (S, c, s, e, (double) (float) value); break;
                case 7: CQUOXWaveTransforms::bloatRange (S, c, s, e, (double) (float) value); break;
                case 8: smoothRange (S, c, s, e, value); break;
                case 9: cleanRange (S, c, s, e, value); break;
                case 10: connectRange (c, s, e, S[(size_t) s], S[(size_t) e], value); break;
                case 11:
                    if (e == s)
                        c[(size_t) s] = context.value2;
                    else
                        connectRange (c, s, e, context.value2, context.value3, value);
                    break;
                default: break;
            }
        }

        if (alignToZero)
            alignRangeToZeroCrossings (c, s, e, ! context.stretchToZeroCrossings);

        context.working.setNaiveTable (p, c, opCode >= 10, context.frequencyMode);
    }
}
