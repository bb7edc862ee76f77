#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// The frequency factors of a bank's unison slots at a detune: for slot i the spread table's step
// (table[i + 1] - table[i]) times the detune gives c, the factor is 2^(s / 12) with s = 0.6945 c by
// an integer power of the semitone and a bit-pattern exponential, and the factors are shifted so
// that their mean is 1. Inline, so that the voice's pitch updates take it without a call.
class QUOXUnisonSpread
{
public:
    // The factors of slots 0 to n - 1 (n from 2 to 24) from the table's n + 1 entries.
    static void factors (const float* table, int n, float detune, float* out) noexcept
    {
        eachFactor (table, n, detune, [out] (int i, float f) { out[i] = f; });
    }

    // perSlot (i, factor) for slots 0 to n - 1 in order: a caller that works on with each factor
    // takes it as it comes. Stored one by one and read back as a vector at once, the factors would
    // wait for their stores to land, which cost the voice's pitch updates more than the factors.
    template <typename PerSlot>
    static void eachFactor (const float* table, int n, float detune, PerSlot&& perSlot) noexcept
    {
        double sum = 0.0;
        double raw[24];
        for (int i = 0; i < n; ++i)
        {
            raw[i] = factor ((double) (table[i + 1] - table[i]) * (double) detune);
            sum += raw[i];
        }
        const double shift = 1.0 - sum / (double) n;
        for (int i = 0; i < n; ++i)
            perSlot (i, (float) (raw[i] + shift));
    }

    // 2^(s / 12), s = 0.6945 c.
    static double factor (double c) noexcept
    {
        const double s = c * 0.6945;
        if (s < 0.0)
            return std::exp2 (c * 0.057875052);
        const int whole = (int) s;
        const double power = whole >= 0 && whole < Powers::kCount ? powers.values[whole] : squaringPower (whole);
        const uint64_t high = (uint64_t) (uint32_t) (int64_t) ((s - (double) whole) * 123152.0 + 1072632447.0);
        const uint64_t bits = high << 32;
        double fraction;
        std::memcpy (&fraction, &bits, sizeof (fraction));
        return power * fraction;
    }

    // 1.0594630943592953 raised to `whole` by repeated squaring.
    static double squaringPower (int whole) noexcept
    {
        double power = 1.0, base = 1.0594630943592953;
        for (int e = whole; e > 0; e >>= 1, base *= base)
            if (e & 1)
                power *= base;
        return power;
    }

    // The semitone's powers 0 to kPowerCount - 1 that factor takes for a detune of the parameter's
    // range: the run kernels read the same entries.
    static constexpr int kPowerCount = 128;
    static const double* powerTable() noexcept { return powers.values; }

private:
    // The powers a detune of the parameter's range reaches, worked out once (the squaring loop's
    // own products): a modulated detune asks for them at every pitch update of every slot.
    struct Powers
    {
        static constexpr int kCount = kPowerCount;
        double values[kCount];
        Powers() noexcept
        {
            for (int w = 0; w < kCount; ++w)
                values[w] = squaringPower (w);
        }
    };
    static inline const Powers powers;
};
