#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The SCREAMFILTER's four-pole transistor-ladder low pass (12 dB mode: the output is taken after
// the second stage), stereo, with cutoff and resonance smoothed over 50 ms. Each stage is a
// trapezoidal one-pole; the feedback runs through tanh, which lets high resonance scream without
// running away.
class QUOXLadderFilter
{
public:
    enum class Mode { LPF12, LPF24 };

    QUOXLadderFilter();

    void prepare (double sampleRate, int numChannels);
    void reset() noexcept;

    void setMode (Mode newMode) noexcept;
    Mode getMode() const noexcept { return mode; }
    void setCutoffFrequencyHz (float hz) noexcept;
    void setResonance (float amount) noexcept; // 0 .. 1
    void setDrive (float newDrive) noexcept { drive = newDrive < 1.0f ? 1.0f : newDrive; }

    // Filters numSamples samples of each channel in place (channel count limited to two).
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

private:
    void updateCoefficient (float hz) noexcept;

    static constexpr int kMaxChannels = 2;
    Mode mode = Mode::LPF12;
    double rate = 44100.0;
    float g = 0.0f;       // integrator gain G = g / (1 + g)
    float drive = 1.2f;
    float stage[kMaxChannels][4] {};
    juce::SmoothedValue<float> cutoffSmoother { 200.0f };
    juce::SmoothedValue<float> resonanceSmoother { 0.0f };
};
