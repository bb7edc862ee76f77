#pragma once

#include <algorithm>
#include <cstdint>

// The values of the voice destinations that every voice shares (see
// CQUOXSettings::voiceDestinationValue) at the samples of the current sub-block, in a window
// indexed by the sample: a sub-block longer than the window only evaluates the overflow again.
// Audio thread only; made once with the settings, never resized.
struct VoiceEvaluationCache
{
    static constexpr int kDestinations = 40; // pitch, voice gain, LFO rates and the four banks
    static constexpr int kWindow = 1024;
    static constexpr int kSlots = 16;
    static constexpr int kVoices = 16;

    bool active = false;
    uint32_t generation = 0;
    bool shared[kDestinations] {};
    uint32_t slots[kDestinations] {}; // the matrix slots aimed at each destination, one bit each
    // shared and slots stand all false and 0, as they do while no voice destination is modulated.
    bool withoutSlots = true;
    // The destinations whose entries of shared and slots the last layout wrote, one bit each; all
    // the others stand at false and 0.
    uint64_t laidOut = 0;
    int sources[kSlots] {}; // each slot's source, kept for the slots aimed at a voice destination
    int evaluatedBy[kDestinations] {};
    // The sub-block in which each voice last took over the evaluating voice's knob values.
    uint32_t displayCopied[kDestinations][kVoices] {};
    // generation << 32 | sample of each stored value; anything else is not valid.
    uint64_t tag[kDestinations][kWindow];
    float value[kDestinations][kWindow];
    bool modulated[kDestinations][kWindow];
    // Whole runs of samples (see CQUOXSettings::voiceDestinationRun): the run each destination
    // last had worked out in this sub-block, from runStart on, runLength samples.
    uint32_t runGeneration[kDestinations] {};
    int runStart[kDestinations] {};
    int runLength[kDestinations] {};
    bool runModulated[kDestinations] {};
    float runValues[kDestinations][kWindow];
    // A number for each run worked out, never given twice: a run with the stamp it had holds the
    // values it had (0 stands for none).
    uint64_t runStamp[kDestinations] {};
    uint64_t lastRunStamp = 0;
    // The sub-block being rendered, and how often each destination's single values were missed in
    // it: the voices of a shared destination that update at samples of their own (a unison bank's
    // slow-rate updates) take the whole run once enough single evaluations were made.
    int blockStart = 0;
    int blockLength = 0;
    int misses[kDestinations] {};
    // Scratch of one run's evaluation: a slot's source values and the slots combined so far.
    float runSources[kWindow];
    float runCombined[kWindow];

    VoiceEvaluationCache() { std::fill (&tag[0][0], &tag[0][0] + kDestinations * kWindow, ~(uint64_t) 0); }
};
