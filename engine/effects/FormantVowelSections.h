#pragma once

#include "engine/effects/FormantVowelCoefficients.h"

#include <array>

// The vowel filters of the formant filter as cascades of five two-pole resonators, made for the
// sample rate the filter runs at.
//
// The vowel table holds ten-pole filters designed at 44.1 kHz. Run unchanged at another rate their
// formants would move with the rate (an octave up at 88.2 and 96 kHz), and run as one ten-pole
// recursion their poles sit so close together near the unit circle that rounding in the feedback
// is heard as noise. So the table's polynomials are factored once into their five pole pairs; each
// pair keeps its formant frequency and bandwidth in Hz at every rate, and the input gain is set so
// the level at the first formant stays what the table gives. At 44.1 kHz the cascade is the table's
// filter.
class FormantVowelSections
{
public:
    static constexpr int kNumSections = 5;

    // One resonator: w = in + a1 w[-1] + a2 w[-2].
    struct Section
    {
        double a1 = 0.0;
        double a2 = 0.0;
    };

    struct Vowel
    {
        double gain = 0.0;
        std::array<Section, kNumSections> sections {};
    };

    // Designs for the table's own rate.
    FormantVowelSections();

    // Recomputes every vowel for the rate; formants above 0.45 of the rate are held there. A rate
    // that is not positive leaves the sections as they were. No allocation.
    void design (double sampleRate) noexcept;

    // Vowel 0..4 ("A", "E", "I", "O", "U"); indexes outside are brought inside.
    const Vowel& vowel (int index) const noexcept;

    // The formants of a vowel found in the table, lowest first: frequency and bandwidth in Hz.
    static double formantFrequency (int vowel, int section) noexcept;
    static double formantBandwidth (int vowel, int section) noexcept;

private:
    std::array<Vowel, kFormantNumVowels> vowels {};
};
