#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The engine's per-block buffers. For now it holds the modulator signals that the modulation
// matrix reads; the voice engine adds the source, filter, bus and master buffers.
struct RoutingBuffers
{
    static constexpr int kNumVoices = 16;
    using PerVoice = std::array<juce::AudioBuffer<float>, kNumVoices>;

    // Sizes every buffer for at least `samples` per channel. Never call it on the audio thread.
    void resize (int samples);

    int numSamples = 0;
    int maxSamples = 0;

    std::array<PerVoice, 5> perVoiceMSEGBuffers;
    std::array<PerVoice, 5> perVoiceLFOBuffers;
    PerVoice perVoiceNoteBuffers;
    PerVoice perVoiceVelocityBuffers;

    std::array<juce::AudioBuffer<float>, 5> lfoBuffers;
    std::array<juce::AudioBuffer<float>, 3> stepSeqBuffers;
    std::array<juce::AudioBuffer<float>, 4> customModulatorBuffers;
    juce::AudioBuffer<float> inputWaveBuffer;
    juce::AudioBuffer<float> inputEnvelopeBuffer;
};
