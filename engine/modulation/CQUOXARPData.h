#pragma once

#include "engine/modulation/ArpStep.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <cstdint>
#include <vector>

// One arpeggiator pattern. The engine keeps two: the audio copy that the arpeggiator plays and the
// edited copy that the editor and the patch loader change; CQUOXPatternHandover moves the edited
// copy over at the end of a block when its `changed` flag is raised.
class CQUOXARPData
{
public:
    // More steps than any pattern can be edited to; room for them is reserved up front so that
    // the audio thread's copy never allocates, and a patch claiming more is treated as damaged.
    static constexpr int kMaxSteps = 128;
    static constexpr const char* kTreeType = "arpData0";

    // Named "unnamed" without steps; the owner loads pattern 0 next.
    CQUOXARPData();
    CQUOXARPData (const CQUOXARPData&) = delete;
    CQUOXARPData& operator= (const CQUOXARPData&) = delete;

    // Replaces the steps by built-in pattern patternNo (0 to 16); other numbers are ignored.
    void loadPattern (int patternNo);

    // Plays one more step. When an earlier step was hidden by lowering numSteps, that stored step
    // comes back and the values passed are ignored. Returns false (nothing changes) at kMaxSteps.
    bool addStep (int octave, int semitones, int velocity, int gate);

    // Fills `tree` (normally of type kTreeType) with the name, numSteps and every stored step;
    // whatever the tree held before is removed.
    void writeToValueTree (juce::ValueTree& tree) const;

    // Rebuilds the pattern from a patch tree. Never fails: a missing or damaged count gives
    // built-in pattern 0, missing steps or values read as 0, values out of range are limited.
    void readFromValueTree (const juce::ValueTree& tree);

    // Copies name, steps and step count (no allocation once constructed) and raises `changed`
    // here, which tells the editor to redraw. currentStep stays: the arpeggiator owns it.
    void copyDataFrom (const CQUOXARPData& other);

    bool isHandoverRequested() const noexcept { return changed.load (std::memory_order_relaxed); }
    void clearHandoverRequest() noexcept { changed.store (false, std::memory_order_relaxed); }

    juce::String patternName { "unnamed" };
    std::vector<ArpStep> steps; // may hold more than numSteps: hidden steps come back on addStep
    int32_t numSteps = 0;
    // Edited copy: request to hand it over. Audio copy: the editor should redraw.
    std::atomic<bool> changed { true };
    // Step being played, written by the arpeggiator on the audio copy (-1 while it is off).
    std::atomic<int32_t> currentStep { 0 };

    // Held by whoever changes the edited copy; try-locked by the hand-over.
    juce::CriticalSection editLock;
};
