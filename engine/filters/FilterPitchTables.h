#pragma once

// The tables the filter coefficient makers interpolate cutoffs in. The pitch table is the same for
// every maker; the sine and cosine tables depend only on the reference frequency and the rate a
// maker was prepared for, so all makers at those values share one set instead of each carrying its
// own (three makers a slot, three slots a voice: most of a voice's filter memory). A set is built
// off the audio thread and never changed or freed after, so a voice may go on reading the set of
// the previous rate while the set of a new rate is built.
class FilterPitchTables
{
public:
    static constexpr int kSize = 512;

    // 2^(i/12 - 21.333): the cutoff curve in semitones, 256 at the reference frequency.
    static const float* pitch() noexcept;

    // sin and cos of 2 pi min (pitch[i] tuning invOsRate, 0.5). The sets are filled by this one
    // formula, so a maker without a set (see find) computes the very entries a set would hold.
    static void angleAt (int i, double tuning, double invOsRate, float& sine, float& cosine) noexcept;

    // The set built for these values, or null: never allocates or waits, safe on the audio thread.
    static const FilterPitchTables* find (double tuning, double invOsRate) noexcept;

    // The set for these values, built on the first call and kept for the life of the process.
    // Allocates and may wait on a lock: never on the audio thread.
    static const FilterPitchTables& get (double tuning, double invOsRate);

    double tuning = 0.0, invOsRate = 0.0;
    float sine[kSize] {}, cosine[kSize] {};

private:
    const FilterPitchTables* next = nullptr;
};
