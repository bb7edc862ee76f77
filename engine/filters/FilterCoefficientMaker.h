#pragma once

#include "engine/filters/FilterPitchTables.h"

#include <cstdint>

// Turns one chained filter unit's settings (unit type, subtype, cutoff, resonance, gain) into the
// eight coefficients its kernel reads, and smooths them from sub-block to sub-block: the kernels
// glide each coefficient by its delta once per rendered sample. The pitch, sine and cosine tables
// depend on the sample rate and the reference frequency and are picked again only when one of those
// changes, so switching filter types on the audio thread keeps them. They are shared by all makers
// (see FilterPitchTables), which keeps a maker small.
class FilterCoefficientMaker
{
public:
    static constexpr int kNumCoefficients = 8;
    static constexpr int kTableSize = FilterPitchTables::kSize;

    FilterCoefficientMaker() noexcept;

    // Builds the shared sine and cosine tables a later prepareTables with the same arguments picks
    // up. Allocates: off the audio thread only.
    static void buildSharedTables (int oversamplingFactor, double sampleRate, float referenceFrequency);
    // Never allocates. Where no set was built for the values the tables are picked for, the maker
    // computes the entries it reads instead (the same values, slower).
    void prepareTables (int oversamplingFactor, double sampleRate, float referenceFrequency) noexcept;

    // Unit types 4, 5 and 6 (the per-voice units) leave the maker untouched. Cutoff in Hz for unit
    // types 1 to 3, in semitones relative to the reference frequency for 7 to 14.
    void makeCoefficients (int unitType, int subtype, float cutoff, float resonance, float gain) noexcept;

    void smoothCoefficients (const float (&next)[kNumCoefficients]) noexcept;

    // True where the last makeCoefficients found its held settings settled and computed nothing:
    // current, target and delta are as that call found them, and no delta moves its coefficient.
    bool leftSmoothingOut() const noexcept { return smoothingLeftOut; }
    // Moves on whenever the held settings are replaced or forgotten (new settings, a prepare, a
    // clear): equal at two times, every call in between found the settings of the first.
    uint32_t settingsRevision() const noexcept { return revision; }

    // The table entries the coefficients are interpolated from, and the shared sine and cosine set
    // they come from (null where the maker computes them).
    float pitchEntry (int i) const noexcept { return pitchTable != nullptr ? pitchTable[i] : 0.0f; }
    void angleEntry (int i, float& sine, float& cosine) const noexcept;
    const FilterPitchTables* sharedAngleTables() const noexcept { return angleTables; }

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
    uint32_t revision = 0;
    // The held settings' smoothing has reached its fixed point (see smoothHeld). Only the makers'
    // own functions and the lanes' glide (which then moves nothing) write current, target and delta.
    bool settled = false;
    bool smoothingLeftOut = false;

    void smoothHeld() noexcept;

    // The tables as of the last prepareTables that changed the rate or the reference: until then
    // (a maker never prepared) every entry reads as zero. The sine and cosine entries are those
    // for the oversampled rate of that call.
    const float* pitchTable = nullptr;
    const FilterPitchTables* angleTables = nullptr;
    double tableTuning = 0.0, tableInvOsRate = 0.0;

    float interpolatedPitch (float semitonesPlus256) const noexcept;
    void makeBiquad (int subtype, double cutoff, double q, double gain, float (&c)[kNumCoefficients]) const noexcept;
};
