#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What the modulation matrix needs of one destination's parameter: its range copied into plain
// floats, so the audio thread can normalise a value without touching the framework parameter.
struct ModDestinationRange
{
    float start = 0.0f;
    float end = 0.0f;
    float skew = 0.0f;
    juce::String parameterID;
    juce::RangedAudioParameter* parameter = nullptr;
};
