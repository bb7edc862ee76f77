// The voice engine's sound held against stored renders: a faster path must play what the engine
// played when the renders were made (within -100 dB), at both rates and every host block size.
//
// The renders live in tests/data/voice-reference. To make them anew (only when a change of sound
// is intended), run this suite once with QUOX_WRITE_VOICE_REFERENCE=1 in the environment.
#include "bench/voice/ModulationPathScenarios.h"
#include "bench/voice/VoiceScenarios.h"
#include "tests/QUOXDifferenceDb.h"
#include "tests/engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace
{
using VoiceScenarios::Scenario;

struct ReferenceCase
{
    Scenario scenario;
    const char* name;
    int noteSpacing = 0; // samples between one note-on and the next
    // A single modulation routing (from bench/voice/ModulationPathScenarios.h) instead of the scenario.
    const char* routing = nullptr;
    // Set after the scenario or routing, before the notes.
    void (*adjust) (QUOXAudioProcessor&) = nullptr;
};

const ReferenceCase referenceCases[] = {
    { Scenario::initOneNote, "InitOneNote" },
    { Scenario::eightVoices, "EightVoices7Unison" },
    { Scenario::sixteenFullVoices, "SixteenVoices4x24Unison" },
    { Scenario::pitchVibrato, "PitchVibrato" },
    { Scenario::oneOscillatorChord, "OneOscillatorChord" },
    { Scenario::perVoiceVibrato, "PerVoiceVibrato" },
    { Scenario::centsVibrato, "CentsVibrato" },
    { Scenario::typicalPatch, "TypicalPatch" },
    { Scenario::typicalPositionLFO, "TypicalPositionLFO" },
    { Scenario::typicalEnvelopeAndPosition, "TypicalEnvelopeAndPosition" },
    { Scenario::pad, "Pad" },
    { Scenario::padFourRoutings, "PadFourRoutings" },
    { Scenario::glideVibrato, "GlideVibrato", 2000 },
    { Scenario::envelopeCents, "EnvelopeCents" },
    { Scenario::perVoiceLFOOnLFORate, "PerVoiceLFOOnLFORate" },
    // A spreading detune moved by a voice's own sources: an envelope that comes to hold, an LFO per voice.
    { Scenario::envelopeDetune, "EnvelopeDetune", 100 },
    { Scenario::perVoiceDetune, "PerVoiceDetune", 300 },
    // The routings whose ramps voices share and whose one-slot detune takes the per-sample run.
    { Scenario::initOneNote, "RoutingDetuneUnison1", 0, "DetuneUnison1" },
    // A modulated detune that spreads slots sets their pitch anew at every slow-rate update.
    { Scenario::initOneNote, "RoutingDetuneUnison2", 0, "DetuneUnison2" },
    { Scenario::initOneNote, "RoutingDetuneUnison7", 0, "DetuneUnison7" },
    // A routed detune panned hard left at full gain: the channel gains are exactly 1 and 0.
    { Scenario::initOneNote, "RoutingDetunePannedLeft", 0, "DetuneUnison1",
      [] (QUOXAudioProcessor& p) {
          p.setParameterText ("m_fOscPan_OscA", "-100", false);
          p.setParameterText ("m_fOscGain_OscA", "100", false);
      } },
    // A routed pan beside the detune: the channel gains move as lines in every sub-block.
    { Scenario::initOneNote, "RoutingDetuneAndPan", 0, "DetuneUnison2",
      [] (QUOXAudioProcessor& p) { VoiceScenarios::route (p, 2, "LFO2", "OscAPan", "60"); } },
    { Scenario::initOneNote, "RoutingPhaseUnison1", 0, "PhaseUnison1" },
    { Scenario::initOneNote, "RoutingVoiceGain", 0, "VoiceGain" },
    // Panned hard left at full gain: the channel gains are exactly 1 and 0.
    { Scenario::initOneNote, "RoutingVoiceGainPannedLeft", 0, "VoiceGain",
      [] (QUOXAudioProcessor& p) {
          p.setParameterText ("m_fOscPan_OscA", "-100", false);
          p.setParameterText ("m_fOscGain_OscA", "100", false);
      } },
    { Scenario::initOneNote, "RoutingPosition64Positions", 0, "Position64Positions" },
    { Scenario::initOneNote, "RoutingTransformSmooth", 0, "TransformSmooth" },
    // The wave-transform value rebuilds the played copies at every voice's cycle boundaries.
    { Scenario::initOneNote, "RoutingTransformBendPlus", 0, "TransformBendPlus" },
    { Scenario::initOneNote, "RoutingTransformFM", 0, "TransformFM" },
    { Scenario::initOneNote, "RoutingTransformHardSync", 0, "TransformHardSync" },
    { Scenario::initOneNote, "RoutingTransformPWM", 0, "TransformPWM" },
    { Scenario::initOneNote, "HostAutomatedTransformBendPlus", 0, "HostAutomatedTransformBendPlus" },
    // Position routings: on the one-position init table every morph plays the same position; on
    // 64 positions each cycle boundary cross-fades the previous morph into the new one.
    { Scenario::initOneNote, "RoutingPositionInitTable", 0, "PositionInitTable" },
    { Scenario::initOneNote, "RoutingPosition64Positions16Voices", 0, "Position64Positions16Voices" },
};

constexpr double kRates[] = { 44100.0, 96000.0 };
constexpr int kBlockSizes[] = { 1, 17, 512, 4096 };
// The notes start at sample 0 (or noteSpacing apart); the last kCompared samples of kLength are
// stored, after the attacks and with the modulators well under way.
constexpr int kLength = 6144;
constexpr int kCompared = 1024;
// One file per scenario: for each rate and block size in the order above, left then right.
constexpr size_t kRenderFloats = (size_t) (2 * kCompared);
constexpr size_t kFileFloats = kRenderFloats * std::size (kRates) * std::size (kBlockSizes);

juce::File referenceFile (const ReferenceCase& c)
{
    return juce::File (QUOX_TEST_DATA_DIR).getChildFile ("voice-reference").getChildFile (juce::String (c.name) + ".f32");
}

VoiceRenderHarness::Render renderCase (const ReferenceCase& c, double rate, int block)
{
    auto processor = VoiceRenderHarness::makeProcessor (rate, block);
    std::vector<VoiceRenderHarness::Event> events;
    std::vector<int> notes;
    // A routing without destination is the host's automation of its parameter, sent between blocks.
    juce::RangedAudioParameter* automated = nullptr;
    if (c.routing != nullptr)
    {
        for (const auto& r : ModulationPathScenarios::routings)
            if (std::string (r.name) == c.routing)
            {
                notes = ModulationPathScenarios::setUp (*processor, r, true);
                automated = ModulationPathScenarios::automatedParameter (*processor, r, true);
            }
    }
    else
        notes = VoiceScenarios::setUp (*processor, c.scenario);
    if (c.adjust != nullptr)
        c.adjust (*processor);
    for (int note : notes)
        events.push_back (VoiceRenderHarness::on ((int) events.size() * c.noteSpacing, note));
    return VoiceRenderHarness::render (*processor, events, kLength, block, [automated, rate] (int rendered) {
        if (automated != nullptr)
            automated->setValue (ModulationPathScenarios::automationValue (rendered / rate));
    });
}

// Left then right, the compared tail of each, as little-endian floats.
std::vector<float> comparedTail (const VoiceRenderHarness::Render& r)
{
    std::vector<float> tail (r.left.end() - kCompared, r.left.end());
    tail.insert (tail.end(), r.right.end() - kCompared, r.right.end());
    return tail;
}

bool readReference (const juce::File& file, std::vector<float>& out)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data) || data.getSize() != kFileFloats * sizeof (float))
        return false;
    out.resize (kFileFloats);
    std::memcpy (out.data(), data.getData(), data.getSize());
    return true;
}

bool writingReferences()
{
    const char* v = std::getenv ("QUOX_WRITE_VOICE_REFERENCE");
    return v != nullptr && std::string (v) == "1";
}

class VoiceReferenceRender : public ::testing::TestWithParam<ReferenceCase>
{
};
} // namespace

TEST_P (VoiceReferenceRender, EveryRateAndBlockSizePlaysTheStoredRender)
{
    const auto& c = GetParam();
    const auto file = referenceFile (c);
    if (writingReferences())
    {
        std::vector<float> all;
        for (double rate : kRates)
            for (int block : kBlockSizes)
            {
                const auto tail = comparedTail (renderCase (c, rate, block));
                all.insert (all.end(), tail.begin(), tail.end());
            }
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (all.data(), all.size() * sizeof (float))) << file.getFullPathName();
    }
    std::vector<float> stored;
    ASSERT_TRUE (readReference (file, stored)) << "no stored render " << file.getFullPathName()
                                               << " (QUOX_WRITE_VOICE_REFERENCE=1 makes it)";
    size_t offset = 0;
    for (double rate : kRates)
        for (int block : kBlockSizes)
        {
            const std::vector<float> reference (stored.begin() + (std::ptrdiff_t) offset,
                                                stored.begin() + (std::ptrdiff_t) (offset + kRenderFloats));
            offset += kRenderFloats;
            double level = 0.0;
            for (float x : reference)
                level = juce::jmax (level, (double) std::abs (x));
            ASSERT_GT (level, 1.0e-3) << "the stored render must sound, or it would compare nothing";
            const auto tail = comparedTail (renderCase (c, rate, block));
            // -100 dB: far below hearing, far above the rounding a reordered sum of floats gives.
            EXPECT_LE (quoxDifferenceDb (tail, reference), -100.0) << c.name << " at " << rate << " Hz, blocks of " << block;
        }
}

INSTANTIATE_TEST_SUITE_P (Scenarios, VoiceReferenceRender, ::testing::ValuesIn (referenceCases),
                          [] (const ::testing::TestParamInfo<ReferenceCase>& param) { return std::string (param.param.name); });
