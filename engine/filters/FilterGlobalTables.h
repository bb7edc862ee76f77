#pragma once

// The two global tables of the filter kernels, built once on first use and never changed after:
// the audio thread and the filter display's worker read them at the same time, so no init may
// rebuild them while a bank renders. The waveshaper effect reads the waveshaper tables too.
struct FilterGlobalTables
{
    static constexpr int kWaveshaperSize = 1024;
    static constexpr int kSincPhases = 256;
    static constexpr int kSincTaps = 12;
    // The sample delay of a row's centre: half its taps.
    static constexpr int kSincCentre = kSincTaps / 2;

    // (e^(x+0.5) - e^(-1.2(x+0.5))) / (e^(-(x+0.5)) + e^(x+0.5)) - 0.48771031731465747, x = (i - 512) / 32.
    float waveshaperAsymmetric[kWaveshaperSize];
    // sin(pi (i - 512) / 512): one full period.
    float waveshaperSine[kWaveshaperSize];
    // 12-tap windowed-sinc fractional-delay rows, one per 1/256 of a sample.
    alignas (16) float sincInterpolation[kSincPhases][kSincTaps];
};

// Builds the tables on the first call (thread-safe), then returns them.
const FilterGlobalTables& filterGlobalTables() noexcept;
