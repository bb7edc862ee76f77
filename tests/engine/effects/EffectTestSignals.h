#pragma once

// A rig for the bus effects' signal tests: a processor (whose engine builds the three buses and
// creates every parameter), parameter setting through the host path, preparing an effect the way
// its bus does, and running stereo signals through it in blocks.

#include "engine/dsp/DspTestSignals.h"
#include "engine/effects/CQUOXFXBus.h"
#include "processor/QUOXAudioProcessor.h"

#include <gtest/gtest.h>

#include <complex>
#include <memory>
#include <vector>

namespace fxtest
{
using namespace dsptest;

struct Stereo
{
    std::vector<float> left;
    std::vector<float> right;
};

inline Stereo both (const std::vector<float>& x) { return { x, x }; }

class EffectRig
{
public:
    EffectRig() : processor (std::make_unique<QUOXAudioProcessor>()) {}

    CQUOXFXBus& bus (int index = 0) { return *processor->engine.fxBuses[(size_t) index]; }
    CQUOXSettings& settings() { return processor->engine.m_settingsObject; }

    // Sets a parameter as a host would; its listeners run on this thread.
    void set (const juce::String& id, float value)
    {
        auto* parameter = processor->parameterState.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // The bus's prepare for one effect: the engine rate, the oversampling switch, the effect's prepare.
    void prepare (CQUOXEffect& effect, int hostRate, bool oversample, int blockSize = 512)
    {
        settings().m_iSampleRate = hostRate;
        effect.setOversampling (hostRate, oversample);
        effect.prepareToPlay ((double) hostRate, blockSize);
    }

    // Switched on through its parameter, with the fade-in already over, so a test sees the
    // effect's own response from the first sample.
    static void switchFullyOn (CQUOXEffect& effect, EffectRig& rig)
    {
        rig.set (effect.m_onOffParameterID, 1.0f);
        effect.m_bIsOff = false;
        effect.m_iSoftFadeCounter = CQUOXEffect::kSoftFadeLength;
    }

    std::unique_ptr<QUOXAudioProcessor> processor;
};

// Runs the signal through the effect in blocks of blockSize samples, in place on a copy.
inline Stereo run (CQUOXEffect& effect, Stereo signal, int blockSize = 512)
{
    const int total = (int) signal.left.size();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < total; start += blockSize)
    {
        const int n = juce::jmin (blockSize, total - start);
        buffer.copyFrom (0, 0, signal.left.data() + start, n);
        buffer.copyFrom (1, 0, signal.right.data() + start, n);
        effect.processBlock (buffer, midi, n);
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, signal.left.begin() + start);
        std::copy (buffer.getReadPointer (1), buffer.getReadPointer (1) + n, signal.right.begin() + start);
    }
    return signal;
}

inline std::vector<float> impulse (size_t length, float height = 1.0f)
{
    std::vector<float> x (length, 0.0f);
    if (length > 0)
        x[0] = height;
    return x;
}

inline std::vector<float> sineHz (size_t length, double hz, int rate, double amplitude = 1.0)
{
    return sine (length, hz / (double) rate, amplitude);
}

// Amplitude of the component at hz in x[start .. start + count) (a single-bin DFT).
inline double amplitudeAt (const std::vector<float>& x, size_t start, size_t count, double hz, int rate)
{
    std::complex<double> sum {};
    for (size_t i = 0; i < count; ++i)
        sum += (double) x[start + i] * std::polar (1.0, -2.0 * kPi * hz * (double) i / (double) rate);
    return 2.0 * std::abs (sum) / (double) count;
}

inline double peakAbs (const std::vector<float>& x, size_t start, size_t count)
{
    double peak = 0.0;
    for (size_t i = start; i < start + count && i < x.size(); ++i)
        peak = std::max (peak, (double) std::abs (x[i]));
    return peak;
}
} // namespace fxtest
