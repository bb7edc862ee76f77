#pragma once

// Stereo signals for the bus effects' signal tests, on top of the effect rig: a pair of channels
// run through an effect on a copy (as it runs, or forced sample by sample), and the tones,
// impulses and single-bin measures the tests make and read them with.

#include "EffectTestRig.h"

#include <complex>
#include <vector>

namespace fxtest
{
using namespace dsptest;

// The effect set from the settings (id and value pairs, in order), prepared at the host rate the
// way its bus does, and switched fully on.
template <typename Effect, typename Settings>
Effect& preparedFullyOn (EffectRig& rig, Effect& effect, const Settings& settings, int hostRate, bool oversample)
{
    for (const auto& [id, value] : settings)
        rig.set (id, value);
    rig.prepare (effect, hostRate, oversample);
    EffectRig::switchFullyOn (effect, rig);
    return effect;
}

// Runs the signal through the effect in blocks of blockSize samples, in place on a copy.
inline Stereo run (CQUOXEffect& effect, Stereo signal, int blockSize = 512)
{
    runEffect (effect, signal.left, signal.right, blockSize);
    return signal;
}

// Runs an effect that is fully on over the signal in blocks, either as it runs (a block in which
// no value moves takes the effect's steady loop) or forced sample by sample (see runEffect).
inline Stereo runSteadyOrSampleBySample (CQUOXEffect& effect, Stereo signal, int blockSize, bool sampleBySample)
{
    runEffect (effect, signal.left, signal.right, blockSize, sampleBySample);
    return signal;
}

inline std::vector<float> impulse (size_t length, float height = 1.0f)
{
    std::vector<float> x (length, 0.0f);
    if (length > 0)
        x[0] = height;
    return x;
}

inline std::vector<float> sineHz (size_t length, double hz, int rate, double amplitude = 1.0)
{
    return sine (length, hz / (double) rate, amplitude);
}

// Amplitude of the component at hz in x[start .. start + count) (a single-bin DFT).
inline double amplitudeAt (const std::vector<float>& x, size_t start, size_t count, double hz, int rate)
{
    std::complex<double> sum {};
    for (size_t i = 0; i < count; ++i)
        sum += (double) x[start + i] * std::polar (1.0, -2.0 * kPi * hz * (double) i / (double) rate);
    return 2.0 * std::abs (sum) / (double) count;
}

inline double peakAbs (const std::vector<float>& x, size_t start, size_t count) { return peak (x, start, start + count); }
} // namespace fxtest
