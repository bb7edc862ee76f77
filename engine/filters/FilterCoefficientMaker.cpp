#include "engine/filters/FilterCoefficientMaker.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
constexpr double kPi = 3.14159265358979323846;

bool floatsDiffer (float a, float b) noexcept
{
    const float difference = std::fabs (a - b);
    return difference >= FLT_MIN && difference > std::max (a, b) * 1.1920929e-7f;
}

// The bilinear transform stays stable for any cutoff below the Nyquist frequency and breaks at or
// above it (tan changes sign). Callers keep their ranges, but a modulated or display cutoff at a
// low sample rate can still reach it, so the formulas that have no limit of their own get one.
// As std::clamp, but NaN lands on the lower bound instead of passing through.
float clampSane (float v, float lo, float hi) noexcept
{
    return ! (v >= lo) ? lo : (v > hi ? hi : v);
}

double belowNyquist (double cutoff, double rate) noexcept
{
    return ! (cutoff >= 1.0) ? 1.0 : std::min (cutoff, 0.49 * rate);
}
} // namespace

FilterCoefficientMaker::FilterCoefficientMaker() noexcept = default;

namespace
{
struct TableKey
{
    float rate;
    double osRate;
};

TableKey tableKey (int oversamplingFactor, double sampleRate) noexcept
{
    const float r = (float) sampleRate;
    return { r, (double) ((float) oversamplingFactor * r) };
}
} // namespace

void FilterCoefficientMaker::buildSharedTables (int oversamplingFactor, double newSampleRate, float referenceFrequency)
{
    const TableKey key = tableKey (oversamplingFactor, newSampleRate);
    (void) FilterPitchTables::get ((double) referenceFrequency, 1.0 / key.osRate);
}

void FilterCoefficientMaker::prepareTables (int oversamplingFactor, double newSampleRate, float referenceFrequency) noexcept
{
    const TableKey key = tableKey (oversamplingFactor, newSampleRate);
    const float r = key.rate;
    const bool stale = floatsDiffer (r, sampleRate) || floatsDiffer (referenceFrequency, (float) tuning);

    lastSettingsValid = false; // the rates or the tables may change below
    ++revision;
    sampleRate = r;
    osRate = key.osRate;
    invOsRate = 1.0 / osRate;
    invRate = (double) (1.0f / r);
    tuning = (double) referenceFrequency;

    if (stale)
    {
        pitchTable = FilterPitchTables::pitch();
        tableTuning = tuning;
        tableInvOsRate = invOsRate;
        angleTables = FilterPitchTables::find (tuning, invOsRate);
    }
    clearCoefficients();
}

void FilterCoefficientMaker::angleEntry (int i, float& sine, float& cosine) const noexcept
{
    if (angleTables != nullptr)
    {
        sine = angleTables->sine[i];
        cosine = angleTables->cosine[i];
    }
    else if (pitchTable != nullptr)
        FilterPitchTables::angleAt (i, tableTuning, tableInvOsRate, sine, cosine);
    else
        sine = cosine = 0.0f;
}

void FilterCoefficientMaker::clearCoefficients() noexcept
{
    ++revision;
    firstCall = true;
    settled = smoothingLeftOut = false;
    std::fill (std::begin (current), std::end (current), 0.0f);
    std::fill (std::begin (delta), std::end (delta), 0.0f);
    std::fill (std::begin (target), std::end (target), 0.0f);
}

float FilterCoefficientMaker::interpolatedPitch (float x) const noexcept
{
    // NaN and far-off cutoffs land on the table's ends instead of reading outside it.
    x = clampSane (x, 0.0f, 511.0f);
    const int j = std::min ((int) x, kTableSize - 2);
    if (pitchTable == nullptr)
        return 0.0f;
    return pitchTable[j] + (pitchTable[j + 1] - pitchTable[j]) * (x - (float) j);
}

void FilterCoefficientMaker::makeBiquad (int subtype, double fc, double q, double gain, float (&c)[kNumCoefficients]) const noexcept
{
    fc = belowNyquist (fc, osRate);
    q = std::max (q, 1.0e-3);
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    if (subtype >= 21 && subtype != 23)
    {
        const double A = (gain >= (double) FLT_MIN) ? std::sqrt (gain) : 0.0;
        const double w = 2.0 * kPi * std::max (fc, 2.0) / osRate;
        const double s = std::sin (w), co = std::cos (w);
        if (subtype == 24)
        {
            const double alpha = s / (2.0 * q);
            // A = 0 would divide by zero: the peak then cuts the band as deeply as the floats allow.
            const double safeA = std::max (A, 1.0e-6);
            const double n = 1.0 / (1.0 + alpha / safeA);
            b0 = (1.0 + alpha * A) * n;
            b1 = a1 = -2.0 * co * n;
            b2 = (1.0 - alpha * A) * n;
            a2 = (1.0 - alpha / safeA) * n;
        }
        else
        {
            const double B = s * std::sqrt (A) / q;
            if (subtype == 21)
            {
                const double a0 = (A + 1) - (A - 1) * co + B;
                b0 = A * ((A + 1) + (A - 1) * co + B) / a0;
                b1 = -2.0 * A * ((A - 1) + (A + 1) * co) / a0;
                b2 = A * ((A + 1) + (A - 1) * co - B) / a0;
                a1 = 2.0 * ((A - 1) - (A + 1) * co) / a0;
                a2 = ((A + 1) - (A - 1) * co - B) / a0;
            }
            else
            {
                const double a0 = (A + 1) + (A - 1) * co + B;
                b0 = A * ((A + 1) - (A - 1) * co + B) / a0;
                b1 = 2.0 * A * ((A - 1) - (A + 1) * co) / a0;
                b2 = A * ((A + 1) - (A - 1) * co - B) / a0;
                a1 = -2.0 * ((A - 1) + (A + 1) * co) / a0;
                a2 = ((A + 1) + (A - 1) * co - B) / a0;
            }
        }
    }
    else
    {
        const double K = std::tan (kPi * fc / osRate);
        const double invKQ = 1.0 / (K * q), invK2 = 1.0 / (K * K);
        const double n = 1.0 / (1.0 + invKQ + invK2);
        switch (subtype)
        {
            case 17: b0 = n * invKQ; b1 = 0; b2 = -b0; a1 = (2 - 2 * invK2) * n; a2 = (1 - invKQ + invK2) * n; break;
            case 19: b0 = (1 - invKQ + invK2) * n; b1 = (2 - 2 * invK2) * n; b2 = 1; a1 = b1; a2 = b0; break;
            case 20:
            {
                const double m = 1.0 / (1.0 + K / q + K * K);
                b0 = m; b1 = -2 * m; b2 = m; a1 = (2 * K * K - 2) * m; a2 = (1 - K / q + K * K) * m;
                break;
            }
            case 23: b0 = (1 + invK2) * n; b1 = (2 - 2 * invK2) * n; b2 = b0; a1 = b1; a2 = (1 + invK2 - invKQ) * n; break;
            default: b0 = n; b1 = 2 * n; b2 = n; a1 = (2 - 2 * invK2) * n; a2 = (1 - invKQ + invK2) * n; break;
        }
    }
    c[0] = (float) b0; c[1] = (float) b1; c[2] = (float) b2; c[3] = (float) a1; c[4] = (float) a2;
}

void FilterCoefficientMaker::makeCoefficients (int unitType, int subtype, float cutoff, float resonance, float gain) noexcept
{
    if (unitType >= 4 && unitType <= 6)
        return;

    // Held settings (the usual case from sub-block to sub-block) give the coefficients of the last
    // call again: only the smoothing moves.
    const Settings settings { unitType, subtype, cutoff, resonance, gain };
    if (lastSettingsValid && std::memcmp (&settings, &lastSettings, sizeof settings) == 0)
    {
        smoothingLeftOut = settled && ! firstCall;
        if (! smoothingLeftOut)
            smoothHeld();
        return;
    }
    smoothingLeftOut = false;

    float c[kNumCoefficients] {};
    switch (unitType)
    {
        case 1:
            makeBiquad (subtype, (double) cutoff, (double) resonance, (double) gain, c);
            break;

        case 2:
        {
            const float g = (float) std::tan (kPi * belowNyquist ((double) cutoff, osRate) / osRate);
            const float k = 1.0f / std::max (resonance, 1.0e-3f);
            c[0] = g;
            c[1] = k;
            c[2] = 1.0f / (k * g + 1.0f + g * g);
            break;
        }

        case 3:
        {
            // The pole stays inside the unit circle for any cutoff; only NaN needs catching.
            const double fc = std::max ((double) cutoff, 0.0);
            c[0] = (float) std::exp (-2.0 * kPi * fc / (double) sampleRate);
            // The feedback runs through one sample of delay, so the loop turns unstable below the
            // textbook gain of 4 once the pole moves toward 0 (high cutoffs): the stable limit
            // falls from about 3.98 to 3.67. The resonance is held under a line that stays inside
            // it for every pole (and, being linear in the pole, for every glide between two
            // settings that each keep to it); below a quarter of the rate nothing changes audibly.
            const float limit = (3.62f + 0.7f * c[0]) * 0.25f;
            c[1] = std::min (0.9f * resonance + 0.1f, limit);
            switch (subtype)
            {
                case 5: c[2] = 0.0f; c[3] = 1; c[4] = -2; c[5] = 1; break;
                case 6: c[2] = 0.5f; c[7] = 1; break;
                case 7: c[2] = 0.0f; c[3] = 1; c[4] = -4; c[5] = 6; c[6] = -4; c[7] = 1; break;
                default: c[2] = 0.5f; c[5] = 1; break;
            }
            break;
        }

        case 7: case 8: case 10: case 12:
        {
            const float p = interpolatedPitch (cutoff + 256.0f);
            const double s = std::sin (kPi * std::min (tuning * 0.25 * (double) p * invRate, 0.11));
            const double r = std::clamp ((double) resonance, 0.0, 1.0);
            const double w = r >= (double) FLT_MIN ? std::sqrt (r) : 0.0;
            const double beta = unitType == 8 ? 0.18 : 0.27;
            const double gamma = unitType == 8 ? 2.1 : 2.15;
            c[0] = (float) (2.0 * s);
            c[1] = (float) std::min ({ 2.0 - 3.04 * s, 2.0, 2.0 * beta * s * s + 2.0 - gamma * w });
            c[2] = (float) (0.2 * w * s);
            c[3] = (float) (1.0 - 0.65 * w);
            break;
        }

        case 9:
        {
            const float p = interpolatedPitch (cutoff + 256.0f);
            const float f = std::clamp ((float) (invOsRate * tuning * (double) p), 0.0f, 0.187f);
            const float g = (float) (1.0 - std::exp (-2.0 * kPi * (double) f));
            const float k = std::min (0.5f / (g * g * g * g), 2.15f * std::clamp (resonance, 0.0f, 1.0f));
            c[0] = 3.0f / (3.0f - k);
            c[1] = g;
            c[2] = k;
            break;
        }

        case 13:
        {
            const float x = clampSane (cutoff, -55.0f, 75.0f) + 256.0f;
            const int j = std::clamp ((int) x, 0, kTableSize - 2);
            const double t = (double) (x - std::trunc (x));
            float s0, c0, s1, c1;
            angleEntry (j, s0, c0);
            angleEntry (j + 1, s1, c1);
            const double sw = s0 + (s1 - s0) * t;
            const double cw = c0 + (c1 - c0) * t;
            const double r = (double) resonance;
            const double alpha = (2.5 - 2.49 * std::clamp (1.0 - (1.0 - r) * (1.0 - r), 0.0, 1.0)) * sw;
            const double n = 1.0 / (1.0 + alpha);
            const double a1 = -2.0 * cw * n;
            const double a2 = (1.0 - alpha) * n;
            const double k1 = a1 / (1.0 + a2);
            const double k2 = a2;
            const double c2 = std::sqrt (std::fabs (1.0 - k1 * k1));
            const double c3 = std::sqrt (std::fabs (1.0 - k2 * k2));
            const double c5 = (a1 - a1 * n) / c3;
            const double c4 = (n - (c3 * k1 * c5 + k2 * n)) / (c2 * c3);
            c[0] = (float) k1; c[1] = (float) k2; c[2] = (float) c2; c[3] = (float) c3;
            c[4] = (float) c4; c[5] = (float) c5; c[6] = (float) n; c[7] = 0.005f;
            break;
        }

        case 14:
        {
            const float p = interpolatedPitch (256.0f - cutoff);
            const float delay = (float) ((float) ((double) p / tuning) * osRate - 6.0);
            c[0] = std::clamp (delay, 12.0f, 2036.0f);
            c[1] = std::clamp (resonance, 0.0f, 1.0f);
            c[2] = 0.5f;
            c[3] = 0.5f;
            break;
        }

        default:
            break;
    }

    // A coefficient that is not finite (only a NaN setting can make one) would poison the lane;
    // the unit then passes silence until the settings are sane again.
    for (float& v : c)
        if (! std::isfinite (v))
        {
            std::fill (std::begin (c), std::end (c), 0.0f);
            break;
        }
    lastSettings = settings;
    ++revision;
    std::copy (std::begin (c), std::end (c), std::begin (lastNext));
    lastSettingsValid = true;
    smoothCoefficients (c);
}

void FilterCoefficientMaker::smoothHeld() noexcept
{
    const float before[2][kNumCoefficients] = {
        { target[0], target[1], target[2], target[3], target[4], target[5], target[6], target[7] },
        { delta[0], delta[1], delta[2], delta[3], delta[4], delta[5], delta[6], delta[7] }
    };
    smoothCoefficients (lastNext);
    // Settled: the smoothing gave the same target and deltas again, bit for bit, and no delta
    // moves its coefficient. Then the kernels leave the coefficients as they are, and every later
    // call with these settings would compute exactly this once more: until the settings change or
    // the coefficients are cleared, it is left out.
    bool same = std::memcmp (before[0], target, sizeof target) == 0 && std::memcmp (before[1], delta, sizeof delta) == 0;
    for (int i = 0; i < kNumCoefficients && same; ++i)
    {
        const float moved = current[i] + delta[i];
        same = std::memcmp (&moved, &current[i], sizeof moved) == 0;
    }
    settled = same;
}

void FilterCoefficientMaker::smoothCoefficients (const float (&next)[kNumCoefficients]) noexcept
{
    settled = smoothingLeftOut = false;
    if (firstCall)
    {
        for (int i = 0; i < kNumCoefficients; ++i)
        {
            delta[i] = 0.0f;
            current[i] = next[i];
            target[i] = next[i];
        }
        firstCall = false;
        return;
    }
    for (int i = 0; i < kNumCoefficients; ++i)
    {
        target[i] = 0.2f * next[i] + 0.8f * target[i];
        delta[i] = (target[i] - current[i]) * 0.0078125f;
    }
}
