#pragma once

// Small signal helpers shared by the building-block tests.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace dsptest
{
constexpr double kPi = 3.141592653589793;

// The bits of a value read as another type of the same size (a float as its uint32_t, and back),
// for comparing results bit for bit.
template <typename To, typename From>
To bitCast (From v)
{
    static_assert (sizeof (To) == sizeof (From));
    To out;
    std::memcpy (&out, &v, sizeof (out));
    return out;
}

// The four host rates every rate-dependent block must work at.
inline const std::vector<int>& hostRates()
{
    static const std::vector<int> rates { 44100, 48000, 96000, 192000 };
    return rates;
}

inline double toDB (double gain) { return 20.0 * std::log10 (gain); }

// Root mean square of x[start .. start + count).
inline double rms (const std::vector<float>& x, size_t start, size_t count)
{
    double sum = 0.0;
    for (size_t i = start; i < start + count; ++i)
        sum += (double) x[i] * (double) x[i];
    return std::sqrt (sum / (double) count);
}

inline std::vector<float> sine (size_t length, double cyclesPerSample, double amplitude = 1.0)
{
    std::vector<float> x (length);
    for (size_t i = 0; i < length; ++i)
        x[i] = (float) (amplitude * std::sin (2.0 * kPi * cyclesPerSample * (double) i));
    return x;
}

// Deterministic white noise in -1..1 (xorshift32), so failures reproduce.
class Noise
{
public:
    explicit Noise (uint32_t seed = 0x9e3779b9u) : state (seed) {}
    float next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (float) ((double) state / 2147483647.5 - 1.0);
    }

private:
    uint32_t state;
};

inline bool allFinite (const std::vector<float>& x)
{
    for (float v : x)
        if (! std::isfinite (v))
            return false;
    return true;
}
} // namespace dsptest
