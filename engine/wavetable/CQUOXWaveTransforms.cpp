#include "engine/wavetable/CQUOXWaveTransforms.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace
{
constexpr int kN = CQUOXWaveTransforms::kCycleLength;
constexpr double kTwoPi = 6.283185307179586476925;
// 2048/257 rounded to float: the squeeze per unit of PWM amount.
constexpr float kSqueezeStep = 7.9688716f;
// The window that the "/Wndw" transforms lay over their result.
constexpr float kTransformWindow = 35.0f;

bool countsAsZero (double amount)
{
    return ! std::isfinite (amount) || std::abs (amount) < (double) FLT_MIN;
}

int wrapIndex (std::int64_t i)
{
    const std::int64_t m = i % kN;
    return (int) (m < 0 ? m + kN : m);
}

// The bend curve for n positions at once, each with its own t: 0 and 1 at the extremes of k, the
// identity at k = 0.5, else five rounds of t = ((1 - t) 2k + t) t, which bows the line towards
// one end. The rounds of one position wait for each other, so positions are taken side by side.
void bendCurves (double k, double* t, int n)
{
    if (k <= 1e-6)
        std::fill (t, t + n, 0.0);
    else if (k >= 0.999999)
        std::fill (t, t + n, 1.0);
    else if (! (std::abs (k - 0.5) < 1e-12))
        for (int i = 0; i < 5; ++i)
            for (int g = 0; g < n; ++g)
                t[g] = ((1.0 - t[g]) * 2.0 * k + t[g]) * t[g];
}

double bendCurve (double k, double t)
{
    bendCurves (k, &t, 1);
    return t;
}

double clamp01 (double t)
{
    return std::clamp (t, 0.0, 1.0);
}

// Linear read at position p in [0, 2047], the upper neighbour limited to 2047.
float readClamped (const float* source, double p)
{
    p = std::clamp (p, 0.0, (double) (kN - 1));
    const int a = (int) p;
    const int b = std::min (a + 1, kN - 1);
    return (float) (source[a] + (p - a) * (source[b] - source[a]));
}

// Linear read at position x with both indices taken modulo 2048.
float readWrapped (const float* source, double x)
{
    const double whole = std::floor (x);
    const int a = wrapIndex ((std::int64_t) whole);
    const int b = wrapIndex ((std::int64_t) whole + 1);
    return (float) (source[a] + (x - whole) * (source[b] - source[a]));
}

void hardSync (const float* in, std::vector<float>& cycle, float v)
{
    if (countsAsZero (v))
        return;
    CQUOXWaveTransforms::stretchInto (in, std::abs (256.0f * v), cycle.data());
}

void pwm (const float* in, std::vector<float>& cycle, float v)
{
    const float length = 2048.0f - kSqueezeStep * std::abs (2.5f * v);
    // Beyond amount 102.8 nothing of the cycle is left to show.
    const int n = length > 0.0f ? std::min ((int) length, kN) : 0;
    for (int i = 0; i < kN; ++i)
    {
        if (i < n)
        {
            const float x = 2048.0f * (float) i / length;
            const int k = (int) x;
            const float a = in[wrapIndex (k)];
            const float b = in[wrapIndex (k + 1)];
            cycle[(size_t) i] = a + (x - (float) k) * (b - a);
        }
        else
        {
            cycle[(size_t) i] = 0.0f;
        }
    }
}

void fm (const float* in, std::vector<float>& cycle, float v)
{
    if (0.16f * v == 0.0f)
        return;
    const double increment = (double) v * 0.008 * 0.005859375;
    double d = 0.0;
    double e = 0.0;
    for (int n = 0; n < kN; ++n)
    {
        const double index = std::trunc ((std::sin (kTwoPi * d) + e) * 2048.0 + 4096000.0);
        cycle[(size_t) n] = in[wrapIndex ((std::int64_t) index)];
        d += increment;
        d -= std::floor (d);
        e += 1.0 / 2048.0;
    }
}

void flip (const float* in, std::vector<float>& cycle, float v)
{
    const double c = 20.47 * (double) v;
    if (countsAsZero (v) || ! (c >= 0.0))
        return;
    // With c below 1 the whole step count truncates to 0; the step of 1 keeps the single flipped
    // sample finite instead of 0/0.
    const double whole = std::trunc (c);
    const double step = whole >= 1.0 ? c / whole : 1.0;
    for (int i = 0; i <= (int) std::min (c, (double) (kN - 1)); ++i)
        cycle[(size_t) i] = readClamped (in, 2047.0 - (double) i * step);
}

void mirror (const float* in, std::vector<float>& cycle, float v)
{
    const double c = 20.47 * (double) v;
    if (countsAsZero (v) || ! (c >= 0.0))
        return;
    for (int i = 0; i <= (int) std::min (c, (double) (kN - 1)); ++i)
        cycle[(size_t) i] = -in[i];
}

void brew (const float* in, std::vector<float>& cycle, float v)
{
    if (v == 0.0f)
        return;
    for (int i = 0; i < kN; ++i)
    {
        const double x = (double) i / 1024.0 - 1.0;
        const double p = (std::sin (0.25 * (double) v * x) * (1.0 - std::abs (x)) + x) * 1023.5 + 1023.5;
        cycle[(size_t) i] = readClamped (in, p);
    }
}

void crush (const float* in, std::vector<float>& cycle, float v)
{
    if (countsAsZero (v))
        return;
    // Between 1 and 24 bits: beyond the amount range the levels would reach 0 (a division by zero)
    // or overflow.
    const double bits = std::clamp (8.0 - 0.07 * (double) v, 1.0, 24.0);
    const double p = std::trunc (bits);
    const double f = bits - p;
    const double q1 = std::pow (2.0, p) - 1.0;
    const double q2 = std::pow (2.0, p + 1.0) - 1.0;
    for (int i = 0; i < kN; ++i)
    {
        const double x = (double) in[i] * 0.5 + 0.5;
        const double low = std::round (x * q1) * 2.0 / q1 - 1.0;
        const double high = std::round (x * q2) * 2.0 / q2 - 1.0;
        cycle[(size_t) i] = (float) (low * (1.0 - f) + high * f);
    }
}

// Whether trunc (offset + i + 4 j), worked out in doubles as written, is floor (offset) + i + 4 j
// for every i and j of a cycle: the sums of an offset with a fraction clear of both integers (or
// none) round far less than the distance to them.
bool wholeIndexesHold (double offset)
{
    if (! (offset >= 0.0 && offset < 1.0e6))
        return false;
    const double fraction = offset - std::floor (offset);
    return fraction == 0.0 || (fraction > 1.0e-9 && fraction < 1.0 - 1.0e-9);
}

void smooth (const float* in, std::vector<float>& cycle, float v)
{
    const double c = 0.4 * (double) v + 1.0;
    // The number of j with j < c, at least one term and never more than the cycle holds.
    const int terms = (int) std::clamp (std::ceil (c), 1.0, (double) kN);
    const double offset = 2048.0 - 0.8 * (double) v;
    if (wholeIndexesHold (offset))
    {
        // The same sums, each in its own order of j, for eight samples at a time, whose sums stay
        // in registers through all the terms: term j of sample i reads sample floor (offset) + i
        // + 4 j of the cycle, laid twice in a row so that a group reads it without a wrap.
        const int first = (int) ((std::int64_t) std::floor (offset) % kN);
        float twice[2 * kN];
        std::copy (in, in + kN, twice);
        std::copy (in, in + kN, twice + kN);
        constexpr int kGroup = 8;
        for (int i = 0; i < kN; i += kGroup)
        {
            double sums[kGroup] {};
            for (int j = 0; j < terms; ++j)
            {
                const float* from = twice + (first + 4 * j + i) % kN;
                for (int g = 0; g < kGroup; ++g)
                    sums[g] += (double) from[g];
            }
            for (int g = 0; g < kGroup; ++g)
                cycle[(size_t) (i + g)] = (float) (sums[g] / terms);
        }
    }
    else
        for (int i = 0; i < kN; ++i)
        {
            double sum = 0.0;
            for (int j = 0; j < terms; ++j)
                sum += in[wrapIndex ((std::int64_t) std::trunc (offset + i + 4 * j))];
            cycle[(size_t) i] = (float) (sum / terms);
        }
    CQUOXWaveTransforms::normalise (cycle);
}
} // namespace

void CQUOXWaveTransforms::applyTransform (int type, std::vector<float>& cycle, float v,
                                          std::vector<float>& scratchSource, std::vector<float>& scratchWork)
{
    if (type < 1 || type > 28 || cycle.size() != (size_t) kN || ! std::isfinite (v))
        return;

    scratchSource.assign (cycle.begin(), cycle.end());
    const float* in = scratchSource.data();

    // Types in threes: the plain transform, then with the window laid over it, then mixed with the input.
    int base = type;
    int variant = 0;
    if ((type >= 8 && type <= 10) || (type >= 12 && type <= 14) || (type >= 17 && type <= 25))
    {
        const int first = type <= 10 ? 8 : type <= 14 ? 12 : type <= 19 ? 17 : type <= 22 ? 20 : 23;
        base = first;
        variant = type - first;
    }

    switch (base)
    {
        case 1: bendRange (scratchSource, cycle, 0, kN - 1, 0.990099 * v); break;
        case 2: bendRange (scratchSource, cycle, 0, kN - 1, -0.990099 * v); break;
        case 3: bendRange (scratchSource, cycle, 0, kN - 1, 1.980198 * v - 99.0099); break;
        case 4: bloatRange (scratchSource, cycle, 0, kN - 1, 0.990099 * v); break;
        case 5: bloatRange (scratchSource, cycle, 0, kN - 1, -0.990099 * v); break;
        case 6: bloatRange (scratchSource, cycle, 0, kN - 1, 1.980198 * v - 99.0099); break;
        case 7:
        {
            const float centre = (scratchSource[1022] + scratchSource[1025]) * 0.5f;
            scratchSource[1023] = scratchSource[1024] = centre;
            cycle.assign (scratchSource.begin(), scratchSource.end());
            bloatRange (scratchSource, cycle, 0, kN - 1, 0.990099 * v);
            break;
        }
        case 8:  hardSync (in, cycle, v); break;
        case 11: pwm (in, cycle, v); break;
        case 12: fm (in, cycle, v); break;
        case 15: flip (in, cycle, v); break;
        case 16: mirror (in, cycle, v); break;
        case 17: breedCycle (in, cycle, v); break;
        case 20: brew (in, cycle, v); break;
        case 23: sincifyCycle (in, cycle, v); break;
        case 26: crush (in, cycle, v); break;
        case 27: smooth (in, cycle, v); break;
        case 28: windowCycle (in, cycle, v); break;
        default: break;
    }

    if (variant == 1)
    {
        scratchWork.assign (cycle.begin(), cycle.end());
        windowCycle (scratchWork.data(), cycle, kTransformWindow);
    }
    else if (variant == 2)
    {
        for (int i = 0; i < kN; ++i)
            cycle[(size_t) i] += in[i];
        normalise (cycle);
    }
}

void CQUOXWaveTransforms::applyTransform (int type, std::vector<float>& cycle, float amount)
{
    std::vector<float> scratchSource;
    std::vector<float> scratchWork;
    applyTransform (type, cycle, amount, scratchSource, scratchWork);
}

void CQUOXWaveTransforms::bendRange (const std::vector<float>& source, std::vector<float>& target, int start, int end, double amount)
{
    if (countsAsZero (amount) || start < 0 || end <= start || (size_t) end >= source.size() || (size_t) end >= target.size())
        return;
    const double k = 0.5 - 0.005 * amount;
    const int length = end - start;
    constexpr int kGroup = 8;
    for (int first = 0; first <= length; first += kGroup)
    {
        const int n = std::min (kGroup, length + 1 - first);
        double curve[kGroup];
        for (int g = 0; g < n; ++g)
            curve[g] = clamp01 ((double) (first + g) / (double) length);
        bendCurves (k, curve, n);
        for (int g = 0; g < n; ++g)
        {
            const double p = curve[g] * length + start;
            const int whole = (int) p;
            int a = std::max (start, whole);
            int b = whole < start ? start : whole + 1;
            a = std::min (a, end - 1);
            b = std::min (b, end - 1);
            target[(size_t) (start + first + g)] = (float) (source[(size_t) a] + (p - a) * (source[(size_t) b] - source[(size_t) a]));
        }
    }
}

void CQUOXWaveTransforms::bloatRange (const std::vector<float>& source, std::vector<float>& target, int start, int end, double amount)
{
    if (countsAsZero (amount) || start < 0 || end <= start || (size_t) end >= source.size() || (size_t) end >= target.size())
        return;
    const int n = end - start;
    const double c = (n + 1) * 0.5 + start;
    const double k = 0.5 + 0.005 * amount;
    const double m = 2.0 / (n + 1);
    const double h = 0.5 * (n - 1);

    auto read = [&source] (double p, double low, double high)
    {
        const double whole = std::trunc (p);
        const int a = (int) std::min (high, std::max (low, whole));
        const int b = (int) std::min (high, std::max (low, whole + 1.0));
        return (float) (source[(size_t) a] + (p - a) * (source[(size_t) b] - source[(size_t) a]));
    };

    for (int x = start; x < c - 1.0; ++x)
    {
        const double p = h * bendCurve (k, clamp01 (m * (x - start))) + start;
        target[(size_t) x] = read (p, start, c - 1.0);
    }
    for (int u = (int) std::trunc (c + 1.0); u <= end; ++u)
    {
        const double p = end - h * bendCurve (k, clamp01 (m * (u - c)));
        // Written mirrored, from the end of the range inwards.
        const int at = std::clamp ((int) std::trunc (end + 1 - (u - c)), start, end);
        target[(size_t) at] = read (p, c, end - 1.0);
    }
    if (n > 2)
    {
        const int below = std::max (start, (int) std::trunc (c - 2.0));
        const int above = std::min (end, (int) std::trunc (c + 1.0));
        const float centre = (target[(size_t) above] + target[(size_t) below]) * 0.5f;
        target[(size_t) std::trunc (c - 1.0)] = centre;
        target[(size_t) std::min ((double) end, std::trunc (c))] = centre;
    }
}

void CQUOXWaveTransforms::breedCycle (const float* source, std::vector<float>& target, float amount)
{
    if (countsAsZero (amount) || source == nullptr || target.size() != (size_t) kN)
        return;
    const float speed = amount * 0.049999997f + 1.0f;
    for (int i = 0; i < 1023; ++i)
    {
        target[(size_t) i] = readWrapped (source, (double) ((float) i * speed));

        const float f = (float) (1024 - i) * speed;
        const double whole = std::trunc ((double) f);
        const int a = 2047 - wrapIndex ((std::int64_t) whole);
        const int b = 2047 - wrapIndex ((std::int64_t) whole + 1);
        target[(size_t) (1024 + i)] = (float) (source[a] + ((double) f - whole) * (source[b] - source[a]));
    }
    target[1023] = target[1024] = (target[1025] + target[1022]) * 0.5f;
}

void CQUOXWaveTransforms::windowCycle (const float* source, std::vector<float>& target, float amount)
{
    if (countsAsZero (amount) || source == nullptr || target.size() != (size_t) kN)
        return;
    const double a = 100.0 - (double) amount;
    const double k = a * 0.01;
    for (int i = 0; i < 1023; ++i)
    {
        const double t = clamp01 ((double) i / 1023.0);
        double w;
        if (k == 0.5)
            w = t;
        else if (k <= 1e-6)
            w = 0.0;
        else if (k >= 0.999999)
            w = 1.0;
        else
        {
            w = t;
            for (int r = 0; r < 5; ++r)
                w = ((1.0 - w) * 0.02 * a + w) * w;
        }
        target[(size_t) i] = (float) (w * source[i]);
        target[(size_t) (2047 - i)] = (float) (w * source[2047 - i]);
    }
}

void CQUOXWaveTransforms::sincifyCycle (const float* source, std::vector<float>& target, float amount)
{
    if (countsAsZero (amount) || source == nullptr || target.size() != (size_t) kN)
        return;
    const double denominator = 320.0 - 3.0 * (double) amount;
    // Amount 106.67 would divide by zero.
    if (std::abs (denominator) < 1e-9)
        return;
    const double r = 1.0 / denominator;

    float warp[kN];
    for (int i = 0; i < 1023; ++i)
    {
        const double s = i * 0.00097703957 - 1.0;
        warp[i] = (float) (s * s * (i / 1023.0) * std::sin ((1023 - i) * r));
    }
    warp[1023] = warp[1024] = 0.0f;
    for (int j = 1025; j < kN; ++j)
    {
        const double s = j * 0.00097703957 - 1.0;
        warp[j] = (float) (s * s * (1.9970731707317073 - j / 1025.0) * std::sin ((2046 - j) * r));
    }

    float peak = 0.0f;
    for (float w : warp)
        peak = std::max (peak, std::abs (w));
    const float scale = peak > 0.0f ? 1.0f / peak : 0.0f;

    for (int i = 0; i < kN; ++i)
        target[(size_t) i] = readClamped (source, 1023.5 * (double) (warp[i] * scale) + 1023.5);
}

void CQUOXWaveTransforms::stretchInto (const float* cycle, float amount, float* out)
{
    const float length = 2048.0f + amount * 1.0039216f;
    // Below one sample nothing is left; beyond 2^40 samples the reading positions lose all meaning.
    if (cycle == nullptr || ! std::isfinite (length) || length < 1.0f || length > 1.0995116e12f)
    {
        std::fill (out, out + kN, 0.0f);
        return;
    }
    const auto n = (std::int64_t) length;

    // The periodic extension e[i] = cycle[i mod 2048] is read without being built.
    bool varies = false;
    const std::int64_t pairs = std::min<std::int64_t> (n, kN + 1) - 1;
    for (std::int64_t i = 0; i < pairs && ! varies; ++i)
        varies = cycle[i % kN] != cycle[(i + 1) % kN];
    if (! varies)
    {
        std::fill (out, out + kN, 0.0f);
        return;
    }

    const float scale = length * 0.0004885198f;
    for (int j = 0; j < kN; ++j)
    {
        const float x = scale * (float) j;
        const auto k = (std::int64_t) x;
        const float a = cycle[(k % n) % kN];
        const float b = cycle[((k + 1) % n) % kN];
        out[j] = a + (b - a) * (x - std::trunc (x));
    }
}

void CQUOXWaveTransforms::normalise (std::vector<float>& cycle)
{
    float peak = 0.0f;
    for (float s : cycle)
        peak = std::max (peak, std::abs (s));
    if (peak > 0.0f && std::isfinite (peak))
    {
        const float gain = 1.0f / peak;
        for (float& s : cycle)
            s *= gain;
    }
}
