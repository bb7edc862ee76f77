#pragma once

#include <juce_core/juce_core.h>

// One entry of the MIDI controller map, indexed by controller number.
struct MidiCCMapping
{
    static constexpr int kUnmapped = -1;
    // A control of the editor without a parameter behind it, found by its component id.
    static constexpr int kControlTarget = 9999;

    bool isParameter = false;
    int parameterIndex = kUnmapped;
    juce::String componentID;

    bool operator== (const MidiCCMapping& other) const
    {
        return isParameter == other.isParameter && parameterIndex == other.parameterIndex && componentID == other.componentID;
    }
    bool operator!= (const MidiCCMapping& other) const { return ! operator== (other); }
};
