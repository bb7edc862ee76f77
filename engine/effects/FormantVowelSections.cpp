/*
 * Turns the table's ten-pole vowel polynomials into cascades of five resonators for a given sample
 * rate. The poles of each polynomial are found numerically once, converted to frequencies and
 * bandwidths in Hz and kept in a table shared by all instances. Each design reads that table, maps
 * the formants to coefficients at its own rate and then sets the input gain by comparing the
 * cascade with the original polynomial. The constructor already runs a design, so the costly root
 * search is over before any later call on the object.
 */
#include "engine/effects/FormantVowelSections.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
using Complex = std::complex<double>;
constexpr double kPi = 3.141592653589793;
constexpr int kOrder = kFormantNumCoefficients - 1;

// The formants of the table: pole frequency and bandwidth in Hz per vowel and section.
struct FormantTable
{
    // Zero to begin with: a section for which no pole pair is found keeps 0 Hz and no bandwidth.
    double frequency[kFormantNumVowels][FormantVowelSections::kNumSections] {};
    double bandwidth[kFormantNumVowels][FormantVowelSections::kNumSections] {};
};

// p (z) = z^10 - c1 z^9 - ... - c10: the denominator of a vowel filter, times z^10.
Complex denominatorPolynomial (const double* c, Complex z)
{
    Complex value (1.0, 0.0);
    // Horner's scheme from the leading 1 downwards. It starts at c[1], since c[0] weights the
    // input and is no part of the denominator.
    for (int k = 1; k <= kOrder; ++k)
        value = value * z - c[k];
    return value;
}

// Derivative of the polynomial above, also by Horner: 10 z^9 - 9 c1 z^8 - ... - c9. The constant
// c10 drops out, so the loop ends one term earlier.
Complex denominatorDerivative (const double* c, Complex z)
{
    Complex value ((double) kOrder, 0.0);
    for (int k = 1; k < kOrder; ++k)
        value = value * z - c[k] * (double) (kOrder - k);
    return value;
}

// The ten roots by simultaneous (Durand-Kerner) iteration, each polished by Newton steps.
void findPoles (const double* c, Complex* roots)
{
    // Powers of a number that is neither real nor of magnitude 1 give distinct starting points
    // without mirror symmetry: 1, 0.4 + 0.9i, -0.65 + 0.72i and so on. They must differ, because
    // each step divides by the differences between the roots.
    const Complex seed (0.4, 0.9);
    Complex power (1.0, 0.0);
    for (int k = 0; k < kOrder; ++k, power *= seed)
        roots[k] = power;

    // The count bounds the search should rounding keep the steps from ever falling below the
    // limit.
    for (int iteration = 0; iteration < 5000; ++iteration)
    {
        double largestStep = 0.0;
        for (int i = 0; i < kOrder; ++i)
        {
            Complex denominator (1.0, 0.0);
            for (int j = 0; j < kOrder; ++j)
                if (j != i)
                    denominator *= roots[i] - roots[j];
            const Complex step = denominatorPolynomial (c, roots[i]) / denominator;
            // Updated in place, so the roots after this one in the same sweep already use the new
            // value.
            roots[i] -= step;
            largestStep = std::max (largestStep, std::abs (step));
        }
        if (largestStep < 1.0e-15)
            break;
    }

    for (int i = 0; i < kOrder; ++i)
        for (int polish = 0; polish < 3; ++polish)
        {
            const Complex derivative = denominatorDerivative (c, roots[i]);
            // A derivative of zero, as at a double root, would divide by zero; the root then stays
            // as it is.
            if (std::abs (derivative) > 0.0)
                roots[i] -= denominatorPolynomial (c, roots[i]) / derivative;
        }
}

FormantTable factorTable()
{
    FormantTable table;
    for (int v = 0; v < kFormantNumVowels; ++v)
    {
        Complex roots[kOrder];
        findPoles (FormantVowelCoefficients[v], roots);

        // Every vowel is five resonances: five conjugate pairs. Keep the upper half, lowest first.
        double angles[kOrder];
        double radii[kOrder];
        int found = 0;
        for (const auto& root : roots)
            if (root.imag() > 0.0 && found < FormantVowelSections::kNumSections)
            {
                // Of each conjugate pair only the root above the real axis is taken, since the
                // other holds the same frequency and bandwidth. The limit on found keeps the
                // writes into the table within its five sections.
                angles[found] = std::arg (root);
                radii[found] = std::abs (root);
                ++found;
            }
        // Sorted by angle, which is by frequency, with the radii moved along. The gain matching in
        // design relies on section 0 being the first formant.
        for (int s = 0; s < found; ++s)
            for (int t = s + 1; t < found; ++t)
                if (angles[t] < angles[s])
                {
                    std::swap (angles[s], angles[t]);
                    std::swap (radii[s], radii[t]);
                }
        for (int s = 0; s < found; ++s)
        {
            // A pole at radius r and angle w rings at w fs / (2 pi) with a bandwidth of -ln (r) fs
            // / pi. At 44.1 kHz an angle of 0.1 gives about 702 Hz and a radius of 0.99 about 141
            // Hz.
            table.frequency[v][s] = angles[s] * FormantVowelDesignRate / (2.0 * kPi);
            table.bandwidth[v][s] = -std::log (radii[s]) * FormantVowelDesignRate / kPi;
        }
    }
    return table;
}

const FormantTable& formants()
{
    // Built on the first call; the language makes this initialisation happen once even when
    // several threads arrive together.
    static const FormantTable table = factorTable();
    return table;
}

// |A (e^jw)| of the table's own denominator, A (z) = 1 - c1 z^-1 - ... - c10 z^-10.
double tableDenominatorMagnitude (const double* c, double omega)
{
    Complex sum (1.0, 0.0);
    for (int k = 1; k <= kOrder; ++k)
        sum -= c[k] * std::polar (1.0, -omega * (double) k);
    return std::abs (sum);
}

// Same measure for the cascade: the magnitude of a product is the product of the sections'
// magnitudes.
double sectionsDenominatorMagnitude (const FormantVowelSections::Vowel& vowel, double omega)
{
    const Complex z1 = std::polar (1.0, -omega);
    const Complex z2 = z1 * z1;
    double magnitude = 1.0;
    for (const auto& section : vowel.sections)
        magnitude *= std::abs (1.0 - section.a1 * z1 - section.a2 * z2);
    return magnitude;
}
} // namespace

FormantVowelSections::FormantVowelSections()
{
    design (FormantVowelDesignRate);
}

void FormantVowelSections::design (double sampleRate) noexcept
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // rates.
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return;

    const auto& table = formants();
    for (int v = 0; v < kFormantNumVowels; ++v)
    {
        auto& vowel = vowels[(size_t) v];
        for (int s = 0; s < kNumSections; ++s)
        {
            // Keeps the pole below half the rate, where it would otherwise fold back: at 8000 Hz a
            // formant of 4000 Hz is held at 3600 Hz.
            const double frequency = std::min (table.frequency[v][s], 0.45 * sampleRate);
            const double theta = 2.0 * kPi * frequency / sampleRate;
            // Inverse of the conversion in factorTable. Doubling the rate takes the square root of
            // the radius: 0.99 at 44.1 kHz becomes about 0.995 at 88.2 kHz, the same bandwidth in
            // Hz.
            const double radius = std::exp (-kPi * table.bandwidth[v][s] / sampleRate);
            vowel.sections[(size_t) s].a1 = 2.0 * radius * std::cos (theta);
            vowel.sections[(size_t) s].a2 = -radius * radius;
        }

        // Same level at the first formant as the table filter at its own rate.
        const double* c = FormantVowelCoefficients[v];
        const double f1 = table.frequency[v][0];
        const double reference = tableDenominatorMagnitude (c, 2.0 * kPi * f1 / FormantVowelDesignRate);
        // Measured on the sections just written, so it has to follow the loop above, and at the
        // held frequency if the first formant was capped.
        const double here = sectionsDenominatorMagnitude (vowel, 2.0 * kPi * std::min (f1, 0.45 * sampleRate) / sampleRate);
        // The level is the gain over the denominator's magnitude, so gain / here has to equal c[0]
        // / reference. If the cascade's magnitude is twice the table's, the gain is twice c[0].
        vowel.gain = reference > 0.0 ? c[0] * here / reference : c[0];
    }
}

const FormantVowelSections::Vowel& FormantVowelSections::vowel (int index) const noexcept
{
    return vowels[(size_t) std::clamp (index, 0, kFormantNumVowels - 1)];
}

double FormantVowelSections::formantFrequency (int vowel, int section) noexcept
{
    // Gives the table's own formant, not the one held below 0.45 of a rate. Indexes are clamped:
    // section 7 reads section 4.
    return formants().frequency[std::clamp (vowel, 0, kFormantNumVowels - 1)][std::clamp (section, 0, kNumSections - 1)];
}

double FormantVowelSections::formantBandwidth (int vowel, int section) noexcept
{
    return formants().bandwidth[std::clamp (vowel, 0, kFormantNumVowels - 1)][std::clamp (section, 0, kNumSections - 1)];
}
