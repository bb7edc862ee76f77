#pragma once

// The chain of one filter type: up to three units, the oversampling factor, the gain compensation
// and the waveshaper. Decoded once per call from the slot's type number.
enum class FilterWaveshaper
{
    none,     // per-voice types: no lanes, no waveshaper
    padeTanh, // runs only while the slot's linear drive is not exactly 1
    sineFold  // runs always
};

struct FilterTypeSetup
{
    int unit1Type = 7, unit1Subtype = 0;
    int unit2Type = 0, unit2Subtype = 0; // type 0: absent
    int unit3Type = 0, unit3Subtype = 0; // when present, equal to unit 2
    int oversamplingFactor = 2;
    double gainCompensation = 1.0;
    FilterWaveshaper waveshaper = FilterWaveshaper::padeTanh;

    bool runsInLanes() const noexcept { return unit1Type < 4 || unit1Type > 6; }
    bool hasUnit2() const noexcept { return unit2Type != 0; }
    bool hasUnit3() const noexcept { return unit3Type != 0; }
    bool isQuadType() const noexcept { return unit1Type >= 7; }
};

inline constexpr int kNumFilterTypes = 62;

// A type number outside 0..61 decodes as type 0.
const FilterTypeSetup& decodeFilterType (int typeNumber) noexcept;

// Unit type numbers.
namespace FilterUnit
{
inline constexpr int biquad = 1, stateVariable = 2, ladder = 3, twoPole = 4, combCore = 5, screamCore = 6,
                     quadLowPass12 = 7, quadLowPass24 = 8, saturatingLadder = 9, quadHighPass12 = 10,
                     quadBandPass12 = 12, quadBandReject = 13, comb = 14;
}
