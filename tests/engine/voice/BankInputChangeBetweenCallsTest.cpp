// A bank keeps what its held note's set-up worked out from call to call (the morph ramp's length
// among it). Each input of that set-up moved between two one-sample calls must give what a voice
// working it out afresh has: the ramp length of the new morph at the current rate, whichever path
// (a direct write of the parameter's value, the host's automation, a new sample rate) moved it.
#include "bench/voice/VoiceScenarios.h"
#include "engine/parameters/CQUOXParamState.h"
#include "engine/voice/CQUOXXperience.h"
#include "tests/engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace
{
enum class Path
{
    directWrite,
    hostAutomation,
    sampleRate
};

struct MorphChange
{
    const char* name;
    Path path;
    float morph;   // percent, the value after the change
    double rate;   // the rate after the change
};

void PrintTo (const MorphChange& c, std::ostream* os) { *os << c.name; }

const MorphChange morphChanges[] = {
    { "DirectWriteToSixty", Path::directWrite, 60.0f, 48000.0 },
    { "DirectWriteToFull", Path::directWrite, 100.0f, 48000.0 },
    { "DirectWriteBackToStart", Path::directWrite, 0.0f, 48000.0 },
    { "HostAutomationToThirty", Path::hostAutomation, 30.0f, 48000.0 },
    { "SampleRate96kMorphHeld", Path::sampleRate, 20.0f, 96000.0 },
    { "SampleRate44kMorphHeld", Path::sampleRate, 20.0f, 44100.0 },
};

// The length a voice works out for a morph in percent at a rate, as the ramp takes it.
int expectedLength (float morph, double rate)
{
    return std::max (0, (int) std::floor (((1.0 - (double) morph * 0.01) * 0.009999999 + 1e-9) * rate));
}

void oneSampleCalls (QUOXAudioProcessor& p, int calls, bool withNote)
{
    juce::AudioBuffer<float> buffer (2, 1);
    juce::MidiBuffer midi;
    for (int c = 0; c < calls; ++c)
    {
        buffer.clear();
        midi.clear();
        if (withNote && c == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        p.processBlock (buffer, midi);
    }
}

class BankInputChangeBetweenCalls : public ::testing::TestWithParam<MorphChange>
{
};
} // namespace

TEST_P (BankInputChangeBetweenCalls, MorphRampLengthFollowsTheChangeAtTheNextCall)
{
    const auto& c = GetParam();
    auto p = VoiceRenderHarness::makeProcessor (48000.0, 512);
    VoiceScenarios::setUp (*p, VoiceScenarios::Scenario::typicalPatch);
    // A held morph first, so that the voice has kept its length over many calls.
    p->setParameterText ("m_fOscMorph_OscA", "20", false);
    oneSampleCalls (*p, 300, true);
    auto* voice = p->engine.poly.singleNotes[0];
    ASSERT_NE (voice, nullptr);
    ASSERT_TRUE (voice->isVoiceActive());
    ASSERT_EQ (voice->wtPosRamp[0].length, expectedLength (20.0f, 48000.0));

    auto* morph = p->engine.m_settingsObject.m_paramState->m_fOscMorph_OscA;
    switch (c.path)
    {
        case Path::directWrite:
            morph->store (c.morph);
            break;
        case Path::hostAutomation:
            p->setParameterText ("m_fOscMorph_OscA", juce::String (c.morph, 0), false);
            break;
        case Path::sampleRate:
            morph->store (c.morph);
            p->releaseResources();
            p->prepareToPlay (c.rate, 512);
            break;
    }
    // The host's value is the parameter's nearest step to the text.
    ASSERT_NEAR (morph->load(), c.morph, 0.01f);
    oneSampleCalls (*p, 2, c.path == Path::sampleRate);
    voice = nullptr;
    for (auto* v : p->engine.poly.singleNotes)
        if (v != nullptr && v->isVoiceActive())
            voice = v;
    ASSERT_NE (voice, nullptr);
    EXPECT_EQ (voice->wtPosRamp[0].length, expectedLength (morph->load(), c.rate)) << c.name;
}

INSTANTIATE_TEST_SUITE_P (OscillatorA, BankInputChangeBetweenCalls, ::testing::ValuesIn (morphChanges),
                          [] (const testing::TestParamInfo<MorphChange>& param) { return std::string (param.param.name); });
