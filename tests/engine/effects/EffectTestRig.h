#pragma once

// The one rig for the effect tests: a whole processor (whose engine builds the three buses and
// creates every parameter), parameters set by id through the host path, the buses or a single
// effect prepared at a rate, an effect switched on, and stereo signals run through it in blocks.

#include "engine/effects/CQUOXFXBus.h"
#include "engine/modulation/CQUOXSettings.h"
#include "engine/parameters/CQUOXParamState.h"
#include "processor/QUOXAudioProcessor.h"

#include "../dsp/DspTestSignals.h"

#include <gtest/gtest.h>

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
    CQUOXFXBus& bus (int index = 0) { return *processor->engine.fxBuses[(size_t) index]; }

    // Sets a host parameter by id in its own units, as automation would (listeners run on this thread).
    void set (const juce::String& id, float value)
    {
        auto* parameter = processor->parameterState.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    float get (const juce::String& id) { return processor->parameterState.getRawParameterValue (id)->load(); }

    // Prepares all three buses at the engine rate, as the processor does.
    void prepare (int rate, int blockSize)
    {
        settings().m_iSampleRate = rate;
        for (int b = 0; b < 3; ++b)
            bus (b).prepareToPlay (blockSize, (double) rate);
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

// Runs an effect over a stereo signal in place, in blocks of the given sizes (cycled). With
// sampleBySample set, every block that starts with the fade-in complete is marked as just ending
// it: the fade stays at its full length, but the block takes the sample-by-sample path instead of
// the steady loop, and the two must give the same samples. With expectFadeComplete set as well,
// a block of such a run that starts with the fade-in not complete fails the test.
inline void runEffect (CQUOXEffect& effect, std::vector<float>& left, std::vector<float>& right,
                       const std::vector<int>& blockSizes, bool sampleBySample = false, bool expectFadeComplete = false)
{
    juce::MidiBuffer midi;
    size_t start = 0, which = 0;
    while (start < left.size())
    {
        const int n = (int) std::min<size_t> ((size_t) blockSizes[which++ % blockSizes.size()], left.size() - start);
        float* channels[2] = { left.data() + start, right.data() + start };
        juce::AudioBuffer<float> view (channels, 2, n);
        if (sampleBySample && expectFadeComplete)
        {
            EXPECT_EQ (effect.m_iSoftFadeCounter, CQUOXEffect::kSoftFadeLength);
        }
        if (sampleBySample && effect.m_iSoftFadeCounter == CQUOXEffect::kSoftFadeLength && ! effect.m_bShallBeOff.load())
            effect.m_bIsOff.store (true);
        effect.processBlock (view, midi, n);
        start += (size_t) n;
    }
}

inline void runEffect (CQUOXEffect& effect, std::vector<float>& left, std::vector<float>& right, int blockSize,
                       bool sampleBySample = false, bool expectFadeComplete = false)
{
    runEffect (effect, left, right, std::vector<int> { blockSize }, sampleBySample, expectFadeComplete);
}

// A pair of channels, for the tests that run and measure stereo signals.
struct Stereo
{
    std::vector<float> left, right;
};

inline Stereo both (const std::vector<float>& x) { return { x, x }; }

// Switches an effect on and runs silence through it until its fade-in has completed.
inline void switchOnFully (EffectRig& rig, const juce::String& onOffID, CQUOXEffect& effect, int blockSize)
{
    rig.set (onOffID, 1.0f);
    std::vector<float> l ((size_t) CQUOXEffect::kSoftFadeLength + (size_t) blockSize), r (l.size());
    runEffect (effect, l, r, blockSize);
}

using dsptest::allFinite;

inline bool allFinite (const Stereo& s) { return dsptest::allFinite (s.left) && dsptest::allFinite (s.right); }

// The largest magnitude in x[start .. end).
inline double peak (const std::vector<float>& x, size_t start, size_t end)
{
    double m = 0.0;
    for (size_t i = start; i < end && i < x.size(); ++i)
        m = std::max (m, (double) std::abs (x[i]));
    return m;
}

// The rms level of x[start .. end) (dsptest::rms takes a count instead of an end).
inline double rmsBetween (const std::vector<float>& x, size_t start, size_t end)
{
    double sum = 0.0;
    for (size_t i = start; i < end; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) std::max<size_t> (end - start, 1));
}
} // namespace fxtest
