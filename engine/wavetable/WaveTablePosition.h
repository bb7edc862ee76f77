#pragma once

#include "engine/wavetable/CopyableAtomic.h"
#include "engine/wavetable/WaveTableFreq.h"

#include <complex>
#include <cstdint>
#include <vector>

class CQUOXWaveTable;

// One position of a wavetable: a 2048-sample cycle, its spectrum and its ladder of band-limited
// copies. Copying a position copies every vector.
struct WaveTablePosition
{
    // An empty position: a silent cycle that was never given content. Counts as a change of owner.
    explicit WaveTablePosition (CQUOXWaveTable& owner);

    int numWaveTableFreqs = 0;
    int numCachedWaveTableFreqs = 0;
    int wtPos = -1;
    std::vector<float> naiveTable;
    // The cycle after the wave transform the played copies were last built with.
    std::vector<float> transformedCycle;
    // The cycle after the wave transform the display asked for.
    std::vector<float> displayCycle;
    CopyableAtomic<std::uint8_t> transformedCycleValid { 0 };
    // Set while the played copies come from a transformed cycle (written by the audio thread's builds,
    // read by the display).
    CopyableAtomic<std::uint8_t> tablesTransformed { 0 };
    std::vector<std::complex<float>> spectrum;
    int maxHarmonics = 0;
    bool isInitial = true;
    std::vector<WaveTableFreq> waveTableFreqs;
    // The transform cache: archived transformed copies (numCachedWaveTableFreqs of them not free). Its
    // room and the entries' storage are reserved off the audio thread, which only reuses them.
    std::vector<WaveTableFreq> cachedWaveTableFreqs;
    // The cycle changed; spectrum and copies are regenerated before the position is played.
    CopyableAtomic<bool> needsRegeneration { false };
};
