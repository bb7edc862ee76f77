#pragma once

#include "processor/QUOXPresetElement.h"

#include <juce_data_structures/juce_data_structures.h>

class QUOXAudioProcessor;

// Applies a parsed patch, or the init patch, to the running instrument: suspends the audio thread,
// checks and reads the patch's wavetables and sample, resets the sound to the init patch, applies
// the modulation data, effect orders and parameter values, re-prepares the engine and makes the
// patch's preset current.
//
// Everything of the patch that can fail is read before the sound is touched: a patch that is
// abandoned (error states 8 and 9) leaves the instrument playing what it played before.
class QUOXPatchLoader
{
public:
    static constexpr int kAcknowledgeWaitMs = 250;
    static constexpr int kAcknowledgeMaxPolls = 501;
    // A synchronous load that cannot get the patch to itself within this time gives up rather than
    // deadlock a host that restores a state from inside its audio callback.
    static constexpr int kApplyLockTimeoutMs = 10000;

    enum class Result
    {
        completed,      // the patch (or the init patch) applies; with error state 10 for a patch without chunk data
        dropped,        // another threaded load is pending, or the wait for the audio thread ended
        abandoned,      // error state 8 or 9; the sound is unchanged
        nothingToLoad   // error state 20
    };

    // A threaded load queued when the processor's stateRestoreCount stood at restoresWhenQueued is
    // dropped when a host state restore began since: the host's state is the newer word.
    static constexpr int kNoRestoreCheck = -1;
    static Result loadPatchData (QUOXAudioProcessor* processor, juce::ValueTree tree, bool paramsAsText,
                                 QUOXPresetElement element, int index, bool threaded, bool initPatch,
                                 int restoresWhenQueued = kNoRestoreCheck);
};
