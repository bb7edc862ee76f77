#pragma once

#include "engine/wavetable/CycleKeyedRing.h"

#include <cstring>
#include <vector>

// The last transformed band-limited builds of a table: a position's cycle reshaped by one wave
// transform at one value, and the copy made from it with a number of harmonics in one frequency
// mode. A voice's cross-fade from its previous transform value to its new one reads the played
// copy at both values in turn, so the copy is rebuilt again and again for values it held a moment
// ago; such a build is taken from here instead of being worked out anew. An entry is known by
// its cycle and every input, bit for bit, so it gives exactly what the build would give.
// Under the table's lock; reserve() off the audio thread, the rest never allocates.
class TransformedBuildMemo
{
public:
    static constexpr int kEntries = 16;
    static constexpr int kLength = 2048;

    struct Entry
    {
        bool valid = false;
        int type = 0, harmonics = 0, frequencyMode = 0;
        float value = 0.0f;
        std::vector<float> cycle, transformed, samples;
    };

    void reserve()
    {
        ring.reserve ([] (Entry& e) {
            e.transformed.reserve ((size_t) kLength);
            e.samples.reserve ((size_t) kLength);
        });
    }

    const Entry* find (const std::vector<float>& cycle, int type, float value, int harmonics, int frequencyMode) const noexcept
    {
        return ring.find (cycle, [&] (const Entry& e) {
            return e.type == type && e.harmonics == harmonics && e.frequencyMode == frequencyMode
                   && std::memcmp (&e.value, &value, sizeof (float)) == 0;
        });
    }

    // Keeps a build in the oldest entry; builds of other lengths are not kept.
    void store (const std::vector<float>& cycle, int type, float value, int harmonics, int frequencyMode,
                const std::vector<float>& transformed, const std::vector<float>& samples) noexcept
    {
        if (transformed.size() != (size_t) kLength || samples.size() != (size_t) kLength)
            return;
        auto* e = ring.replaceOldest (cycle);
        if (e == nullptr)
            return;
        e->transformed.assign (transformed.begin(), transformed.end());
        e->samples.assign (samples.begin(), samples.end());
        e->type = type;
        e->value = value;
        e->harmonics = harmonics;
        e->frequencyMode = frequencyMode;
    }

private:
    CycleKeyedRing<Entry, kEntries> ring;
};
