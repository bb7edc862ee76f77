#include "engine/modulation/CQUOXSettings.h"
#include "engine/modulation/VoiceEvaluationCache.h"
#include "engine/parameters/CQUOXParamState.h"
#include "processor/QUOXAudioProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

// Each sub-block of voice evaluations rewrites only the destinations its layout touches, over
// those the last one wrote: whatever the matrix did between two sub-blocks, the layout must be the
// one an engine that lays it out for the first time finds (which destinations have no slot, which
// are shared by every voice) and give the same values.
namespace
{
constexpr int kBlock = 64;

struct SlotSetting
{
    int slot;
    const char* source;
    const char* destination;
    float amount;
};

struct Step
{
    const char* name;
    std::vector<SlotSetting> slots; // on a cleared matrix
};

void apply (QUOXAudioProcessor& p, const Step& step)
{
    auto& settings = p.engine.m_settingsObject;
    settings.modMatrixClearAll();
    for (const auto& s : step.slots)
    {
        const juce::String n (s.slot);
        p.setParameterText ("m_uModMatSrce" + n, s.source, false);
        p.setParameterText ("m_uModMatDest" + n, s.destination, false);
        p.setParameterText ("m_fModMatVal" + n, juce::String (s.amount), false);
        p.setParameterText ("m_uModMatPolarity" + n, "Bipolar", false);
    }
    settings.updateModMatrixFlags();
    settings.m_routingBuffers.resize (kBlock);
    // A global LFO and the voices' velocities that differ, so that shared and voice values differ.
    float* lfo = settings.m_routingBuffers.lfoBuffers[0].getWritePointer (0);
    for (int i = 0; i < kBlock; ++i)
        lfo[i] = (float) i / (float) kBlock * 1.8f - 0.9f;
    for (int v = 0; v < CQUOXSettings::kNumVoices; ++v)
        if (settings.m_routingBuffers.perVoiceVelocityBuffers[(size_t) v].getNumSamples() > 0)
            settings.m_routingBuffers.perVoiceVelocityBuffers[(size_t) v].clear();
}

struct Layout
{
    bool unmodulated[VoiceEvaluationCache::kDestinations];
    bool shared[VoiceEvaluationCache::kDestinations];
    std::vector<float> values[VoiceEvaluationCache::kDestinations];
};

Layout layoutOf (QUOXAudioProcessor& p)
{
    auto& settings = p.engine.m_settingsObject;
    Layout layout;
    settings.beginVoiceEvaluations (0, kBlock);
    for (int d = 0; d < VoiceEvaluationCache::kDestinations; ++d)
    {
        layout.unmodulated[d] = settings.voiceDestinationUnmodulated (d);
        std::vector<float> scratch (kBlock);
        uint64_t stamp = 0;
        const float* run = settings.voiceDestinationRun (p.m_paramState->m_fOscGain_OscA, d, { 3, 0 }, kBlock, scratch.data(), nullptr, &stamp);
        // Only a run that every voice shares has a stamp.
        layout.shared[d] = stamp != 0;
        if (run != nullptr)
            layout.values[d].assign (run, run + kBlock);
    }
    settings.endVoiceEvaluations();
    return layout;
}

TEST (VoiceEvaluationLayoutSteps, EachSubBlockLaysOutWhatAFirstLayoutFinds)
{
    const Step steps[] = {
        { "a global LFO on OSC A's gain", { { 1, "LFO1", "OscAGain", 50.0f } } },
        { "the slot moved to OSC B's gain", { { 1, "LFO1", "OscBGain", 50.0f } } },
        { "a velocity slot beside it: no longer shared", { { 1, "LFO1", "OscBGain", 50.0f }, { 2, "Velocity", "OscBGain", 30.0f } } },
        { "the velocity slot moved to the pitch", { { 1, "LFO1", "OscBGain", 50.0f }, { 2, "Velocity", "Pitch", 30.0f } } },
        { "the LFO's amount at 0", { { 1, "LFO1", "OscBGain", 0.0f }, { 2, "Velocity", "Pitch", 30.0f } } },
        { "nothing on a voice destination", {} },
        { "a global LFO on the voice gain after an empty layout", { { 3, "LFO1", "VoiceGain", -40.0f } } },
        { "two shared slots on one destination, one on another",
          { { 3, "LFO1", "VoiceGain", -40.0f }, { 5, "ModWheel", "VoiceGain", 20.0f }, { 9, "LFO1", "OscDMorph", 70.0f } } },
        { "the same again", { { 3, "LFO1", "VoiceGain", -40.0f }, { 5, "ModWheel", "VoiceGain", 20.0f }, { 9, "LFO1", "OscDMorph", 70.0f } } },
        { "one of them gone", { { 3, "LFO1", "VoiceGain", -40.0f }, { 9, "LFO1", "OscDMorph", 70.0f } } },
    };
    QUOXAudioProcessor carried;
    for (const auto& step : steps)
    {
        apply (carried, step);
        const Layout got = layoutOf (carried);
        QUOXAudioProcessor fresh;
        apply (fresh, step);
        const Layout expected = layoutOf (fresh);
        for (int d = 0; d < VoiceEvaluationCache::kDestinations; ++d)
        {
            ASSERT_EQ (got.unmodulated[d], expected.unmodulated[d]) << step.name << ", destination " << d;
            ASSERT_EQ (got.shared[d], expected.shared[d]) << step.name << ", destination " << d;
            ASSERT_EQ (got.values[d].size(), expected.values[d].size()) << step.name << ", destination " << d;
            ASSERT_EQ (std::memcmp (got.values[d].data(), expected.values[d].data(), sizeof (float) * got.values[d].size()), 0)
                << step.name << ", destination " << d;
        }
    }
}
} // namespace
