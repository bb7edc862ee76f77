#pragma once

// Turns one chained filter unit's settings (unit type, subtype, cutoff, resonance, gain) into the
// eight coefficients its kernel reads, and smooths them from sub-block to sub-block: the kernels
// glide each coefficient by its delta once per rendered sample. The pitch, sine and cosine tables
// depend on the sample rate and the reference frequency and are rebuilt only when one of those
// changes, so switching filter types on the audio thread never rebuilds them.
class FilterCoefficientMaker
{
public:
    static constexpr int kNumCoefficients = 8;
    static constexpr int kTableSize = 512;

    FilterCoefficientMaker() noexcept;

    void prepareTables (int oversamplingFactor, double sampleRate, float referenceFrequency) noexcept;

    // Unit types 4, 5 and 6 (the per-voice units) leave the maker untouched. Cutoff in Hz for unit
    // types 1 to 3, in semitones relative to the reference frequency for 7 to 14.
    void makeCoefficients (int unitType, int subtype, float cutoff, float resonance, float gain) noexcept;

    void smoothCoefficients (const float (&next)[kNumCoefficients]) noexcept;

    // Zeroes current, delta and target and makes the next coefficients exact (no glide).
    void clearCoefficients() noexcept;

    float sampleRate = 111.0f;
    double tuning = 11.0;
    double osRate = 222.0;
    double invOsRate = 1.0 / 222.0;
    double invRate = (double) (1.0f / 111.0f);
    float current[kNumCoefficients] {};
    float delta[kNumCoefficients] {};
    float target[kNumCoefficients] {};
    float pitchTable[kTableSize] {};
    float sinTable[kTableSize] {};
    float cosTable[kTableSize] {};
    bool firstCall = true;

private:
    // The arguments of the last makeCoefficients call and the coefficients it made (before
    // smoothing), compared bit for bit.
    struct Settings
    {
        int unitType, subtype;
        float cutoff, resonance, gain;
    };
    Settings lastSettings {};
    float lastNext[kNumCoefficients] {};
    bool lastSettingsValid = false;

    float interpolatedPitch (float semitonesPlus256) const noexcept;
    void makeBiquad (int subtype, double cutoff, double q, double gain, float (&c)[kNumCoefficients]) const noexcept;
};
