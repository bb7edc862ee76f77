#pragma once

#include <cstdint>

// The built-in arpeggiator patterns that the pattern menu offers and every init patch starts from
// (entry 0). A constant aggregate, so it is complete before any constructor runs.

inline constexpr int kNumArpPatternPresets = 17;
inline constexpr int kArpPatternPresetMaxSteps = 64;

struct ArpPatternPreset
{
    const char* name;
    int32_t numSteps;
    int32_t octaves[kArpPatternPresetMaxSteps];
    int32_t semitones[kArpPatternPresetMaxSteps];
    int32_t velocities[kArpPatternPresetMaxSteps];
    int32_t gates[kArpPatternPresetMaxSteps];
};

extern const ArpPatternPreset StepPatternPresets[kNumArpPatternPresets];
