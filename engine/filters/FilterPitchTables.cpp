#include "engine/filters/FilterPitchTables.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

namespace
{
constexpr double kPi = 3.14159265358979323846;

struct PitchTable
{
    float values[FilterPitchTables::kSize];

    PitchTable() noexcept
    {
        for (int i = 0; i < FilterPitchTables::kSize; ++i)
            values[i] = std::exp2 ((float) i * 0.083333336f - 21.333334f);
    }
};

// The built sets, newest first. Sets are only ever added (under the lock) and published by one
// release store, so a reader walking the list without the lock sees whole sets only.
std::atomic<const FilterPitchTables*> sets { nullptr };
std::mutex setsBuilding;

// Compared bit for bit: a NaN reference finds its set again instead of building one per call.
bool sameKey (const FilterPitchTables& t, double tuning, double invOsRate) noexcept
{
    return std::memcmp (&t.tuning, &tuning, sizeof tuning) == 0 && std::memcmp (&t.invOsRate, &invOsRate, sizeof invOsRate) == 0;
}
} // namespace

const float* FilterPitchTables::pitch() noexcept
{
    static const PitchTable table;
    return table.values;
}

void FilterPitchTables::angleAt (int i, double tuning, double invOsRate, float& sine, float& cosine) noexcept
{
    const double angle = 2.0 * kPi * std::min ((double) pitch()[i] * tuning * invOsRate, 0.5);
    sine = (float) std::sin (angle);
    cosine = (float) std::cos (angle);
}

const FilterPitchTables* FilterPitchTables::find (double tuning, double invOsRate) noexcept
{
    for (const FilterPitchTables* t = sets.load (std::memory_order_acquire); t != nullptr; t = t->next)
        if (sameKey (*t, tuning, invOsRate))
            return t;
    return nullptr;
}

const FilterPitchTables& FilterPitchTables::get (double tuning, double invOsRate)
{
    if (const FilterPitchTables* t = find (tuning, invOsRate))
        return *t;

    const std::lock_guard<std::mutex> lock (setsBuilding);
    if (const FilterPitchTables* t = find (tuning, invOsRate)) // built meanwhile by another thread
        return *t;
    // Never freed: makers keep pointing at a set across rate changes (one set per rate and
    // reference a session uses, 4 KB each).
    auto* t = new FilterPitchTables();
    t->tuning = tuning;
    t->invOsRate = invOsRate;
    for (int i = 0; i < kSize; ++i)
        angleAt (i, tuning, invOsRate, t->sine[i], t->cosine[i]);
    t->next = sets.load (std::memory_order_relaxed);
    sets.store (t, std::memory_order_release);
    return *t;
}
