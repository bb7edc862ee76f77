#include "engine/filters/FilterTypeSetup.h"

// The 62 filter types in the order of FilterTypeNames: units (type, subtype), factor, gain
// compensation, waveshaper. The compensations 1.18, 1.4 and 4.7 are the float values widened.
namespace
{
using W = FilterWaveshaper;
constexpr W T = W::padeTanh;
constexpr W S = W::sineFold;
constexpr W N = W::none;

const FilterTypeSetup filterTypes[kNumFilterTypes] = {
    /*  0 DQF LPF 12 */ { 7, 0, 0, 0, 0, 0, 2, 1.0, T },
    /*  1 DQF LPF 24 */ { 8, 0, 0, 0, 0, 0, 2, 1.0, T },
    /*  2 DQF BRF 12 */ { 13, 0, 0, 0, 0, 0, 1, 0.5, T },
    /*  3 DQF BPF 12 */ { 12, 0, 0, 0, 0, 0, 1, 1.0, T },
    /*  4 DQF HPF 12 */ { 10, 0, 0, 0, 0, 0, 2, 1.0, T },
    /*  5 DQF LDF 6 */ { 9, 10, 0, 0, 0, 0, 2, 1.0, T },
    /*  6 DQF LDF 12 */ { 9, 11, 0, 0, 0, 0, 2, 1.0, T },
    /*  7 DQF LDF 18 */ { 9, 12, 0, 0, 0, 0, 2, 1.0, T },
    /*  8 DQF LDF 24 */ { 9, 13, 0, 0, 0, 0, 2, 1.0, T },
    /*  9 DQF COMB */ { 14, 0, 0, 0, 0, 0, 2, 1.0, T },
    /* 10 DQF LPF 12 SINE WS */ { 7, 0, 0, 0, 0, 0, 2, 1.0, S },
    /* 11 DQF LPF 24 SINE WS */ { 8, 0, 0, 0, 0, 0, 2, 1.0, S },
    /* 12 DQF BRF 12 SINE WS */ { 13, 0, 0, 0, 0, 0, 1, 0.5, S },
    /* 13 DQF BPF 12 SINE WS */ { 12, 0, 0, 0, 0, 0, 1, 1.0, S },
    /* 14 DQF HPF 12 SINE WS */ { 10, 0, 0, 0, 0, 0, 2, 1.0, S },
    /* 15 DQF LDF 12 SINE WS */ { 9, 11, 0, 0, 0, 0, 2, 1.0, S },
    /* 16 DQF COMB SINE WS */ { 14, 0, 0, 0, 0, 0, 2, 1.0, S },
    /* 17 BQF LPF 6 */ { 1, 18, 0, 0, 0, 0, 4, 1.0, T },
    /* 18 BQF HPF 6 */ { 1, 20, 0, 0, 0, 0, 1, 1.0, T },
    /* 19 BQF BPF 6 */ { 1, 17, 0, 0, 0, 0, 1, 1.0, T },
    /* 20 BQF ALLPASS 6 */ { 1, 19, 0, 0, 0, 0, 1, 1.0, T },
    /* 21 BQF LOWSHELF 6 */ { 1, 22, 0, 0, 0, 0, 1, 1.0, T },
    /* 22 BQF HIGHSHELF 6 */ { 1, 21, 0, 0, 0, 0, 1, 1.0, T },
    /* 23 BQF NOTCH 6 */ { 1, 23, 0, 0, 0, 0, 1, 1.0, T },
    /* 24 BQF PEAK 6 */ { 1, 24, 0, 0, 0, 0, 1, 1.0, T },
    /* 25 BQF LPF 12 */ { 1, 18, 1, 18, 0, 0, 4, 1.0, T },
    /* 26 BQF HPF 12 */ { 1, 20, 1, 20, 0, 0, 1, 1.0, T },
    /* 27 BQF BPF 12 */ { 1, 17, 1, 17, 0, 0, 1, 1.0, T },
    /* 28 BQF ALLPASS 12 */ { 1, 19, 1, 19, 0, 0, 1, 1.0, T },
    /* 29 BQF LOWSHELF 12 */ { 1, 22, 1, 22, 0, 0, 1, 1.0, T },
    /* 30 BQF HIGHSHELF 12 */ { 1, 21, 1, 21, 0, 0, 1, 1.0, T },
    /* 31 BQF NOTCH 12 */ { 1, 23, 1, 23, 0, 0, 1, 1.0, T },
    /* 32 BQF PEAK 12 */ { 1, 24, 1, 24, 0, 0, 1, 1.0, T },
    /* 33 BQF LPF 18 */ { 1, 18, 1, 18, 1, 18, 4, 1.0, T },
    /* 34 BQF HPF 18 */ { 1, 20, 1, 20, 1, 20, 1, 1.0, T },
    /* 35 BQF BPF 18 */ { 1, 17, 1, 17, 1, 17, 1, 1.0, T },
    /* 36 BQF ALLPASS 18 */ { 1, 19, 1, 19, 1, 19, 1, 1.0, T },
    /* 37 BQF LOWSHELF 18 */ { 1, 22, 1, 22, 1, 22, 1, 1.0, T },
    /* 38 BQF HIGHSHELF 18 */ { 1, 21, 1, 21, 1, 21, 1, 1.0, T },
    /* 39 BQF NOTCH 18 */ { 1, 23, 1, 23, 1, 23, 1, 1.0, T },
    /* 40 BQF PEAK 18 */ { 1, 24, 1, 24, 1, 24, 1, 1.0, T },
    /* 41 LDF LPF 12 */ { 3, 4, 0, 0, 0, 0, 4, (double) 1.18f, T },
    /* 42 LDF HPF 12 */ { 3, 5, 0, 0, 0, 0, 1, 1.0, T },
    /* 43 LDF LPF 24 */ { 3, 6, 0, 0, 0, 0, 4, (double) 1.18f, T },
    /* 44 LDF HPF 24 */ { 3, 7, 0, 0, 0, 0, 1, 1.0, T },
    /* 45 LDF LPF 36 */ { 3, 6, 3, 4, 0, 0, 4, 1.5, T },
    /* 46 LDF HPF 36 */ { 3, 7, 3, 5, 0, 0, 1, 1.0, T },
    /* 47 LDF LPF 48 */ { 3, 6, 3, 6, 0, 0, 4, 1.5, T },
    /* 48 LDF HPF 48 */ { 3, 7, 3, 7, 0, 0, 1, 1.0, T },
    /* 49 SVF LPF 12 */ { 2, 1, 0, 0, 0, 0, 4, 1.0, T },
    /* 50 SVF HPF 12 */ { 2, 2, 0, 0, 0, 0, 1, 1.0, T },
    /* 51 SVF BPF 12 */ { 2, 3, 0, 0, 0, 0, 1, (double) 1.4f, T },
    /* 52 SVF LPF 24 */ { 2, 1, 2, 1, 0, 0, 4, 1.0, T },
    /* 53 SVF HPF 24 */ { 2, 2, 2, 2, 0, 0, 1, 1.0, T },
    /* 54 SVF BPF 24 */ { 2, 3, 2, 3, 0, 0, 1, (double) 4.7f, T },
    /* 55 SVF LPF 36 */ { 2, 1, 2, 1, 2, 1, 4, 1.0, T },
    /* 56 SVF HPF 36 */ { 2, 2, 2, 2, 2, 2, 1, 1.0, T },
    /* 57 SVF BPF 36 */ { 2, 3, 2, 3, 2, 3, 1, 16.0, T },
    /* 58 COMB FILTER */ { 5, 0, 0, 0, 0, 0, 4, 1.0, N },
    /* 59 SCREAMFILTER */ { 6, 0, 0, 0, 0, 0, 4, 1.0, N },
    /* 60 KRG HPF 12 */ { 4, 8, 0, 0, 0, 0, 1, 1.0, N },
    /* 61 KRG HPFSAT 12 */ { 4, 9, 0, 0, 0, 0, 1, 1.0, N },
};
} // namespace

const FilterTypeSetup& decodeFilterType (int typeNumber) noexcept
{
    return filterTypes[(typeNumber >= 0 && typeNumber < kNumFilterTypes) ? typeNumber : 0];
}
