#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class CQUOXEffect;

// Placeholder until the engine parameter set lands: the creation phases exist but make nothing.
class CQUOXParamState
{
public:
    virtual ~CQUOXParamState() = default;

    void initParameters (juce::AudioProcessorValueTreeState*, CQUOXEffect*) {}
    void initCompatibilityParameters (juce::AudioProcessorValueTreeState*, CQUOXEffect*) {}
    void initCompatibilityParameters2 (juce::AudioProcessorValueTreeState*, CQUOXEffect*) {}
    void initCompatibilityParameters3 (juce::AudioProcessorValueTreeState*, CQUOXEffect*) {}
    void initCompatibilityParameters4 (juce::AudioProcessorValueTreeState*, CQUOXEffect*) {}
};
