#pragma once

// A whole processor with its three effect buses, for tests that drive the bus and its effects
// through their parameters as the host and the editor do.

#include "engine/effects/CQUOXFXBus.h"
#include "engine/modulation/CQUOXSettings.h"
#include "engine/parameters/CQUOXParamState.h"
#include "processor/QUOXAudioProcessor.h"

#include <cmath>
#include <memory>
#include <vector>

namespace fxtest
{
class EffectRig
{
public:
    EffectRig() : processor (std::make_unique<QUOXAudioProcessor>()) {}

    CQUOXSettings& settings() { return processor->engine.m_settingsObject; }
    CQUOXParamState& params() { return *settings().m_paramState; }
    CQUOXFXBus& bus (int index) { return *processor->engine.fxBuses[(size_t) index]; }

    // Sets a host parameter by id in its own units, as automation would (listeners run).
    void set (const juce::String& id, float value)
    {
        auto* parameter = processor->parameterState.getParameter (id);
        jassert (parameter != nullptr);
        if (parameter != nullptr)
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void prepare (int rate, int blockSize)
    {
        settings().m_iSampleRate = rate;
        for (int b = 0; b < 3; ++b)
            bus (b).prepareToPlay (blockSize, (double) rate);
    }

    std::unique_ptr<QUOXAudioProcessor> processor;
};

// Runs an effect over a stereo signal in blocks, in place.
inline void runEffect (CQUOXEffect& effect, std::vector<float>& left, std::vector<float>& right, int blockSize)
{
    juce::MidiBuffer midi;
    for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min<size_t> ((size_t) blockSize, left.size() - start);
        float* channels[2] = { left.data() + start, right.data() + start };
        juce::AudioBuffer<float> view (channels, 2, n);
        effect.processBlock (view, midi, n);
    }
}

// Switches an effect on and runs silence through it until its fade-in has completed.
inline void switchOnFully (EffectRig& rig, const juce::String& onOffID, CQUOXEffect& effect, int blockSize)
{
    rig.set (onOffID, 1.0f);
    std::vector<float> l ((size_t) CQUOXEffect::kSoftFadeLength + (size_t) blockSize), r (l.size());
    runEffect (effect, l, r, blockSize);
}

inline bool allFinite (const std::vector<float>& x)
{
    for (float v : x)
        if (! std::isfinite (v))
            return false;
    return true;
}

inline double peak (const std::vector<float>& x, size_t start, size_t end)
{
    double m = 0.0;
    for (size_t i = start; i < end && i < x.size(); ++i)
        m = std::max (m, (double) std::abs (x[i]));
    return m;
}

inline double rms (const std::vector<float>& x, size_t start, size_t end)
{
    double sum = 0.0;
    for (size_t i = start; i < end; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) std::max<size_t> (end - start, 1));
}
} // namespace fxtest
