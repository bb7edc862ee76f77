#include "engine/voice/RoutingBuffers.h"

void RoutingBuffers::resize (int samples)
{
    samples = juce::jmax (1, samples);
    numSamples = samples;
    if (samples <= maxSamples)
        return;
    maxSamples = samples;

    auto size = [samples] (juce::AudioBuffer<float>& b, int channels) {
        b.setSize (channels, samples, false, true, false);
        b.clear();
    };
    for (auto& array : perVoiceMSEGBuffers)
        for (auto& b : array)
            size (b, 1);
    for (auto& array : perVoiceLFOBuffers)
        for (auto& b : array)
            size (b, 1);
    for (auto& b : perVoiceNoteBuffers)
        size (b, 1);
    for (auto& b : perVoiceVelocityBuffers)
        size (b, 1);
    for (auto& b : lfoBuffers)
        size (b, 1);
    for (auto& b : stepSeqBuffers)
        size (b, 1);
    for (auto& b : customModulatorBuffers)
        size (b, 1);
    size (inputWaveBuffer, 1);
    size (inputEnvelopeBuffer, 1);
}
