#pragma once

#include "engine/wavetable/CopyableAtomic.h"

#include <cstdint>
#include <vector>

// One band-limited copy of a position's cycle and the range of oscillator frequencies (cycles per
// sample, minFrequency < f <= maxFrequency) in which it is played. Copies are deep.
struct WaveTableFreq
{
    // Stale: the next registration may refill this entry. Read by the renderer while it searches.
    CopyableAtomic<std::uint8_t> isFree { 0 };
    float maxFrequency = 0.0f;
    float minFrequency = 0.0f;
    // The range as registered, before a wave transform narrowed it.
    float baseMaxFrequency = 0.0f;
    float baseMinFrequency = 0.0f;
    int length = 0;
    int harmonics = 0;
    float wtfxValue = 0.0f;
    // Wave-transform type 29 is stored as 0: it changes no cycle.
    int wtfxType = 0;
    // Empty while needsBuild is set; its storage is kept for the build that follows.
    std::vector<float> samples;
    // Registered but not built yet. Set from other threads when the frequency mode changes.
    CopyableAtomic<std::uint8_t> needsBuild { 0 };
    CopyableAtomic<std::uint8_t> isCacheEntry { 0 };
    std::vector<float> sourceCycle;
    // A transform-cache entry's last use (archive or hit) on its table's clock; the least recently
    // used entry is the one a full cache gives up.
    std::uint64_t cacheStamp = 0;
};
