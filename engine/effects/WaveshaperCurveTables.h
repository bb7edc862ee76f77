#pragma once

// The two curve tables the waveshaper reads, 1024 single-precision values over i = 0..1023:
// - asymmetric: with a = (i - 512) / 32 + 0.5, (e^a - e^(-1.2 a)) / (e^a + e^(-a)) rounded to single
//   precision, minus 0.48771031731465747 (so the curve passes 0 at the middle), rounded again;
// - sine: sin (pi (i - 512) / 512), one full period.
// Built once, on first use; the waveshaper touches them at construction so that first use is never
// on the audio thread. They carry the same curves as the voice filters' waveshaper tables.
class WaveshaperCurveTables
{
public:
    static constexpr int kSize = 1024;

    static const float* asymmetric() noexcept;
    static const float* sine() noexcept;
};
