#pragma once

#include "engine/wavetable/CycleKeyedRing.h"

#include <complex>
#include <cstring>
#include <vector>

// The last transformed cycles of a table and their spectra: a position's cycle reshaped by one wave
// transform at one value, and the spectrum of the result. Neither depends on the number of harmonics
// a copy keeps, so the voices of a bank that take the same transform value in one block (each at
// its own pitch, so each with its own harmonic count) reshape and analyse the cycle once between
// them, and only the synthesis of each copy is worked out per voice. An entry is known by its cycle
// and its transform, bit for bit, so it gives exactly what the transform and the analysis would give.
// Under the table's lock; reserve() off the audio thread, the rest never allocates.
class TransformedSpectrumMemo
{
public:
    static constexpr int kEntries = 8;
    static constexpr int kLength = 2048;

    struct Entry
    {
        bool valid = false;
        int type = 0;
        float value = 0.0f;
        std::vector<float> cycle, transformed;
        std::vector<std::complex<float>> spectrum;
    };

    void reserve()
    {
        ring.reserve ([] (Entry& e) {
            e.transformed.reserve ((size_t) kLength);
            e.spectrum.reserve ((size_t) kLength);
        });
    }

    const Entry* find (const std::vector<float>& cycle, int type, float value) const noexcept
    {
        return ring.find (cycle, [&] (const Entry& e) { return e.type == type && std::memcmp (&e.value, &value, sizeof (float)) == 0; });
    }

    // Keeps a transformed cycle and its spectrum in the oldest entry; other lengths are not kept.
    void store (const std::vector<float>& cycle, int type, float value, const std::vector<float>& transformed,
                const std::vector<std::complex<float>>& spectrum) noexcept
    {
        if (transformed.size() != (size_t) kLength || spectrum.size() != (size_t) kLength)
            return;
        auto* e = ring.replaceOldest (cycle);
        if (e == nullptr)
            return;
        e->transformed.assign (transformed.begin(), transformed.end());
        e->spectrum.assign (spectrum.begin(), spectrum.end());
        e->type = type;
        e->value = value;
    }

private:
    CycleKeyedRing<Entry, kEntries> ring;
};
