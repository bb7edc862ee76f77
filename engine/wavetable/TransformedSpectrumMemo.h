#pragma once

#include <array>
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
        for (auto& e : entries)
        {
            e.cycle.reserve ((size_t) kLength);
            e.transformed.reserve ((size_t) kLength);
            e.spectrum.reserve ((size_t) kLength);
        }
        reserved = true;
    }

    // Newest first: the voices of one block ask for the value stored last.
    const Entry* find (const std::vector<float>& cycle, int type, float value) const noexcept
    {
        if (! reserved || cycle.size() != (size_t) kLength)
            return nullptr;
        for (int k = 1; k <= kEntries; ++k)
        {
            const auto& e = entries[(size_t) ((next - k + kEntries) % kEntries)];
            if (e.valid && e.type == type && std::memcmp (&e.value, &value, sizeof (float)) == 0
                && std::memcmp (e.cycle.data(), cycle.data(), sizeof (float) * (size_t) kLength) == 0)
                return &e;
        }
        return nullptr;
    }

    // Keeps a transformed cycle and its spectrum in the oldest entry; other lengths are not kept.
    void store (const std::vector<float>& cycle, int type, float value, const std::vector<float>& transformed,
                const std::vector<std::complex<float>>& spectrum) noexcept
    {
        if (! reserved || cycle.size() != (size_t) kLength || transformed.size() != (size_t) kLength
            || spectrum.size() != (size_t) kLength)
            return;
        auto& e = entries[(size_t) next];
        next = (next + 1) % kEntries;
        e.cycle.assign (cycle.begin(), cycle.end());
        e.transformed.assign (transformed.begin(), transformed.end());
        e.spectrum.assign (spectrum.begin(), spectrum.end());
        e.type = type;
        e.value = value;
        e.valid = true;
    }

private:
    std::array<Entry, kEntries> entries;
    int next = 0;
    bool reserved = false;
};
