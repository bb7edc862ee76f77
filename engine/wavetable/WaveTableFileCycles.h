#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// What the wavetable file reader hands to CQUOXWaveTable::loadWaveTableCycles: up to 2048 cycles of
// 2048 samples read from a file, of which the first numCycles are used. The engine owns the type so
// that the table does not depend on the editor that fills it.
struct WaveTableFileCycles
{
    static constexpr int kCycleLength = 2048;
    static constexpr int kMaxCycles = 2048;

    int numCycles = 0;
    juce::String filePath;
    juce::String fileName;
    // Cycle c occupies samples c * 2048 to c * 2048 + 2047; zero-initialised (16 MiB).
    std::vector<float> cycles = std::vector<float> ((size_t) kMaxCycles * kCycleLength, 0.0f);

    float* getCycle (int c) { return cycles.data() + (size_t) c * kCycleLength; }
    const float* getCycle (int c) const { return cycles.data() + (size_t) c * kCycleLength; }
};
