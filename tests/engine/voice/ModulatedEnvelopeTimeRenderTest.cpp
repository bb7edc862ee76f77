// An envelope whose attack, decay, release or sustain the mod wheel moves, held against renders of
// the engine as it played them when the renders were made: the wheel moving and standing while
// notes rise, hold and are released, and between two calls the inputs that a player's hold or the
// shared shape's constants depend on (the base time written, the shape edited, notes stolen).
//
// A render is stored as a 64-bit hash of its sample bits per host block size: a player that holds
// on where it should have stepped, or a shape kept from before an input changed, changes bits.
// The hashes live in tests/data/envelope-time-reference; QUOX_WRITE_VOICE_REFERENCE=1 in the
// environment writes them anew (only when a change of sound is intended).
#include "bench/voice/VoiceScenarios.h"
#include "engine/parameters/CQUOXParamState.h"
#include "tests/engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace
{
enum class Between
{
    nothing,
    baseTimeWritten,   // the modulated time's own parameter moved through its raw value
    baseSustainWritten, // the sustain level's parameter moved through its raw value
    shapeEdited,       // the editor moved the sustain point; the copy is handed over
    notesStolen        // more notes than voices: held voices are taken for new notes
};

struct TimeCase
{
    const char* name;
    const char* destination;
    Between between = Between::nothing;
};

const TimeCase timeCases[] = {
    { "WheelOnDecay", "MSEG1Decay" },
    { "WheelOnAttack", "MSEG1Attack" },
    { "WheelOnRelease", "MSEG1Release" },
    { "WheelOnSustain", "MSEG1Sustain" },
    { "WheelOnDecayBaseTimeWritten", "MSEG1Decay", Between::baseTimeWritten },
    { "WheelOnReleaseBaseTimeWritten", "MSEG1Release", Between::baseTimeWritten },
    { "WheelOnSustainBaseSustainWritten", "MSEG1Sustain", Between::baseSustainWritten },
    { "WheelOnDecayShapeEdited", "MSEG1Decay", Between::shapeEdited },
    { "WheelOnDecayNotesStolen", "MSEG1Decay", Between::notesStolen },
};

constexpr double kRate = 48000.0;
constexpr int kBlockSizes[] = { 1, 7, 17, 64, 512 };
constexpr int kLength = 4800;
// The inputs change between the calls around this sample.
constexpr int kChangeAt = 2600;

// Short times, so that the render holds every phase: attack, decay, the hold with the wheel moving
// and standing, half the notes released while the others hold, then the rest.
std::vector<VoiceRenderHarness::Event> setUp (QUOXAudioProcessor& p, const TimeCase& c)
{
    const auto notes = VoiceScenarios::setUp (p, VoiceScenarios::Scenario::typicalPatch);
    p.setParameterText ("m_fAttackTime_MSEG1", "3", false);
    p.setParameterText ("m_fDecayTime_MSEG1", "20", false);
    p.setParameterText ("m_fSustainLevel_MSEG1", "60", false);
    p.setParameterText ("m_fReleaseTime_MSEG1", "15", false);
    VoiceScenarios::route (p, 2, "ModWheel", c.destination, "40");

    std::vector<VoiceRenderHarness::Event> events;
    for (size_t i = 0; i < notes.size(); ++i)
        events.push_back (VoiceRenderHarness::on ((int) i * 8, notes[i]));
    // Two sweeps of the wheel: through the attacks, decays and into the hold, and while half the
    // notes are released; it stands in between and after.
    for (int s = 0; s <= 18; ++s)
        events.push_back ({ 100 + 100 * s, juce::MidiMessage::controllerEvent (1, 1, 7 * s) });
    for (int s = 0; s <= 8; ++s)
        events.push_back ({ 2800 + 50 * s, juce::MidiMessage::controllerEvent (1, 1, 126 - 14 * s) });
    for (size_t i = 0; i < notes.size(); ++i)
        events.push_back ({ i % 2 == 0 ? 2400 : 3600, juce::MidiMessage::noteOff (1, notes[i]) });
    if (c.between == Between::notesStolen)
        for (int i = 0; i < 12; ++i)
            events.push_back (VoiceRenderHarness::on (kChangeAt + 3 * i, 74 + i));
    return events;
}

void changeBetweenCalls (QUOXAudioProcessor& p, const TimeCase& c)
{
    auto& settings = p.engine.m_settingsObject;
    auto& P = *settings.m_paramState;
    switch (c.between)
    {
        case Between::baseTimeWritten:
            (std::string (c.destination) == "MSEG1Decay" ? P.m_fDecayTime_MSEG1 : P.m_fReleaseTime_MSEG1)->store (35.0f);
            break;
        case Between::baseSustainWritten:
            P.m_fSustainLevel_MSEG1->store (30.0f);
            break;
        case Between::shapeEdited:
        {
            auto& edited = settings.m_MSEGData_changed[0];
            const juce::ScopedLock lock (edited.editLock);
            for (auto& point : edited.controlPoints)
                if (point.isSustain)
                    point.yVal = 0.35;
            edited.needsRecalc.store (1);
            break;
        }
        case Between::nothing:
        case Between::notesStolen:
            break;
    }
}

uint64_t hashOf (const VoiceRenderHarness::Render& r)
{
    uint64_t h = 14695981039346656037ull;
    for (const auto* channel : { &r.left, &r.right })
        for (float x : *channel)
        {
            uint32_t bits;
            std::memcpy (&bits, &x, sizeof (bits));
            for (int b = 0; b < 4; ++b)
            {
                h ^= (bits >> (8 * b)) & 0xffu;
                h *= 1099511628211ull;
            }
        }
    return h;
}

VoiceRenderHarness::Render renderCase (const TimeCase& c, int block)
{
    auto processor = VoiceRenderHarness::makeProcessor (kRate, block);
    const auto events = setUp (*processor, c);
    bool changed = false;
    return VoiceRenderHarness::render (*processor, events, kLength, block, [&] (int rendered) {
        if (! changed && rendered + block > kChangeAt)
        {
            changeBetweenCalls (*processor, c);
            changed = true;
        }
    });
}

juce::File referenceFile (const TimeCase& c)
{
    return juce::File (QUOX_TEST_DATA_DIR).getChildFile ("envelope-time-reference").getChildFile (juce::String (c.name) + ".txt");
}

bool writingReferences()
{
    const char* v = std::getenv ("QUOX_WRITE_VOICE_REFERENCE");
    return v != nullptr && std::string (v) == "1";
}

class ModulatedEnvelopeTimeRender : public ::testing::TestWithParam<TimeCase>
{
};
} // namespace

TEST_P (ModulatedEnvelopeTimeRender, EveryHostBlockSizePlaysTheStoredRender)
{
    const auto& c = GetParam();
    const auto file = referenceFile (c);
    juce::StringArray hashes;
    for (int block : kBlockSizes)
    {
        const auto r = renderCase (c, block);
        float peak = 0.0f;
        for (float x : r.left)
            peak = juce::jmax (peak, std::abs (x));
        // The render must sound, or its hash would compare nothing.
        ASSERT_GT (peak, 1.0e-3f) << c.name << " at blocks of " << block;
        hashes.add (juce::String::toHexString ((juce::int64) hashOf (r)));
    }
    if (writingReferences())
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (hashes.joinIntoString ("\n") + "\n")) << file.getFullPathName();
    }
    juce::StringArray stored;
    stored.addLines (file.loadFileAsString());
    stored.removeEmptyStrings();
    ASSERT_EQ (stored.size(), (int) std::size (kBlockSizes)) << "no stored render " << file.getFullPathName()
                                                              << " (QUOX_WRITE_VOICE_REFERENCE=1 makes it)";
    for (int i = 0; i < (int) std::size (kBlockSizes); ++i)
        EXPECT_EQ (hashes[i], stored[i]) << c.name << " at blocks of " << kBlockSizes[i];
}

INSTANTIATE_TEST_SUITE_P (Routings, ModulatedEnvelopeTimeRender, ::testing::ValuesIn (timeCases),
                          [] (const ::testing::TestParamInfo<TimeCase>& param) { return std::string (param.param.name); });
