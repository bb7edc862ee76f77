#pragma once

#include <algorithm>
#include <cmath>

// The per-sample pitch passes of a wavetable oscillator that follows its pitch at every sample, over
// plain arrays: the phase increments of a run of pitch updates, and the tuning ratios of a run of
// cents values. Eight lanes where the processor has AVX2, four lanes and single samples elsewhere
// (QUOX_SSE_ONLY in the environment keeps those); every form does the same operations in the same
// order for each sample, with no fused multiply-add, so all give the same bits.
class QUOXPitchIncrementKernels
{
public:
    // How a run gives the frequency modulation m(u) of update u.
    enum class Modulation
    {
        none,      // 0 at every update
        values,    // modulation[u]
        hundredths // modulation[u] * 0.01f: a matrix run in percent, scaled as the update scales it
    };

    // What the frequency of update u starts from, before the factors that hold for the run.
    enum class Base
    {
        held,             // `held` as it is: a product that holds the run's factors already
        heldTimesRatios,  // held * ratios[u]
        values,           // bases[u]
        valuesTimesRatio, // bases[u] * ratio
        valuesTimesRatios // bases[u] * ratios[u]
    };

    struct Run
    {
        Base base = Base::held;
        float held = 0.0f;
        const float* bases = nullptr;
        const float* ratios = nullptr;
        float ratio = 1.0f;
        Modulation modulation = Modulation::none;
        const float* modulationValues = nullptr;
        // The factors of a base other than `held`, then the added offset and the reciprocal rate.
        float detune = 1.0f, bend = 1.0f, globalBend = 1.0f, offset = 0.0f, inverseRate = 0.0f;
    };

    // m(u) as the run gives it.
    static float modulationAt (const Run& run, int u) noexcept;
    // The frequency of update u: held * (1 + m(u)) + 0 + offset for a held base, otherwise
    // base(u) * detune * bend * globalBend * (1 + m(u)) + 0 + offset, multiplied left to right.
    static float frequencyAt (const Run& run, int u) noexcept;
    // increments[u] = frequencyAt (run, u) * inverseRate for u in [0, n), 0 where that is not
    // finite. increments may be run.bases: each base is read before its increment is written.
    // Returns the frequency of update n - 1 (read before anything is written); n must be above 0.
    static float increments (const Run& run, int n, float* increments) noexcept;
    // The increment that increments gives an update whose base is bases[u] * ratio (Base::
    // valuesTimesRatio) without modulation, for bases[u] = base: one slot of a unison whose detune
    // factors are the bases, worked out where the factor is, without a pass over memory.
    static float incrementOfBase (const Run& run, float base) noexcept
    {
        // The run's one-sample form written out, operation for operation (the unmodulated 1 + 0, the
        // drift's + 0 that turns a -0 into +0), so that its bits are the run's; the kernel tests hold
        // the two equal.
        const float m = 1.0f + 0.0f;
        const float inc = (base * run.ratio * run.detune * run.bend * run.globalBend * m + 0.0f + run.offset) * run.inverseRate;
        return inc - inc == 0.0f ? inc : 0.0f;
    }

    // The tuning ratio of `octaves` from the power-of-two tables (whole octaves -11..10 in pow2Int,
    // thousandths of an octave in pow2Frac), the whole octave found as floor finds it.
    static float tableRatio (float octaves, const float* pow2Int, const float* pow2Frac) noexcept
    {
        // floor() without the library call for the octaves a tuning reaches (the same whole
        // number, so the same table entries); anything larger or not finite takes the library's.
        float i;
        if (std::abs (octaves) < 8388608.0f)
        {
            const float t = (float) (int) octaves;
            i = t > octaves ? t - 1.0f : t;
        }
        else
            i = std::floor (octaves);
        // Held to the tables before the conversion, which is undefined beyond the int range: a
        // tuning above them plays their top octave, and NaN their lowest entries.
        const int ii = i >= -11.0f ? (i <= 10.0f ? (int) i : 10) : -11;
        const float thousandths = (octaves - i) * 1000.0f;
        const int kk = thousandths >= 0.0f ? (thousandths <= 999.0f ? (int) thousandths : 999) : 0;
        return pow2Int[ii + 11] * pow2Frac[kk];
    }
    // ratios[u] = tableRatio (cents[u] * centsToOctaves + octave) for u in [0, n).
    static void tuningRatios (const float* cents, int n, float centsToOctaves, float octave, const float* pow2Int,
                              const float* pow2Frac, float* ratios) noexcept;
};
