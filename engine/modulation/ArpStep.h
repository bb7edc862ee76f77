#pragma once

#include <cstdint>

// One arpeggiator step, relative to the played note.
struct ArpStep
{
    int32_t octave = 0;
    int32_t semitones = 0;
    int32_t velocity = 0; // 0 to 127
    int32_t gate = 0;     // quarters of a step: 1 to 3 plain, 4 tied into the next step, 0 silent

    bool operator== (const ArpStep& other) const noexcept
    {
        return octave == other.octave && semitones == other.semitones && velocity == other.velocity
               && gate == other.gate;
    }
    bool operator!= (const ArpStep& other) const noexcept { return ! (*this == other); }
};
