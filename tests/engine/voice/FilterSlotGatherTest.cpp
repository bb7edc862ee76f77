// A filter slot gathers each voice's sources into the voice's slot buffer, filters it and mixes
// the dry part back by the slot's mix-in. A call of a few samples takes short ways through that
// gathering (one source at full level is copied in place, one sample as one store; a voice the bank
// leaves alone is handed over without its activity): whatever the host's block, the patch must
// play as it plays in blocks of 512. Once the notes have settled, renders at different block
// lengths differ only by the rounding of the coefficient glides, which advance per call: about
// -100 dB through one slot, -97 dB through two in series (the onsets differ more: the glides
// start from call to call). A source missed, doubled or mixed at the wrong level is far louder.
#include "bench/voice/VoiceScenarios.h"
#include "tests/QUOXDifferenceDb.h"
#include "tests/engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{
struct GatherCase
{
    const char* name;
    std::vector<std::pair<const char*, const char*>> settings; // parameter id, text, on the typical patch
    bool changesSound = true;                                  // against the plain typical patch
};

void PrintTo (const GatherCase& c, std::ostream* os) { *os << c.name; }

const GatherCase gatherCases[] = {
    { "OneSourceAtFullMix", {}, false },
    { "TwoSourcesAtFullMix", { { "m_bNoiseOnOff", "On" }, { "m_uNoiseRouting1", "Filter1" } } },
    { "OneSourceAtPartMix", { { "m_fFilterDryWet_Filter1", "60" } } },
    { "TwoSourcesAtPartMix", { { "m_bNoiseOnOff", "On" }, { "m_uNoiseRouting1", "Filter1" }, { "m_fFilterDryWet_Filter1", "35" } } },
    // The second source is routed but switched off: it must add nothing.
    { "SwitchedOffSourceRouted", { { "m_uNoiseRouting1", "Filter1" } }, false },
    // Slot 2 takes slot 1's voices as its one source.
    { "SlotOneFeedsSlotTwo",
      { { "m_uFilterRouting_Filter1", "Filter2" }, { "m_bOnOff_Filter2", "On" }, { "m_uFilterRouting_Filter2", "FXBus1" } } },
    // Slot 1's dry part goes on into slot 2 with its filtered part.
    { "SlotOnePartMixFeedsSlotTwo",
      { { "m_uFilterRouting_Filter1", "Filter2" }, { "m_fFilterDryWet_Filter1", "50" }, { "m_bOnOff_Filter2", "On" },
        { "m_uFilterRouting_Filter2", "FXBus1" }, { "m_fFilterDryWet_Filter2", "80" } } },
};

constexpr int kLength = 6144;
constexpr int kCompared = 1024;

// The host prepares for the block it sends, so that the engine renders in calls of that length.
std::vector<float> render (const GatherCase& c, int block)
{
    auto p = VoiceRenderHarness::makeProcessor (48000.0, block);
    std::vector<VoiceRenderHarness::Event> events;
    for (int note : VoiceScenarios::setUp (*p, VoiceScenarios::Scenario::typicalPatch))
        events.push_back ({ 0, juce::MidiMessage::noteOn (1, note, (juce::uint8) 100) });
    for (const auto& [id, text] : c.settings)
        p->setParameterText (id, text, false);
    const auto r = VoiceRenderHarness::render (*p, events, kLength, block);
    std::vector<float> tail (r.left.end() - kCompared, r.left.end());
    tail.insert (tail.end(), r.right.end() - kCompared, r.right.end());
    return tail;
}

class FilterSlotGather : public ::testing::TestWithParam<GatherCase>
{
};
} // namespace

TEST_P (FilterSlotGather, PlaysInSmallHostBlocksAsInLargeOnes)
{
    const auto& c = GetParam();
    const auto large = render (c, 512);
    double level = 0.0;
    for (float x : large)
        level = juce::jmax (level, (double) std::abs (x));
    ASSERT_GT (level, 1.0e-3) << "the render must sound, or it would compare nothing";
    if (c.changesSound)
        // The case's settings must have reached the patch, or it would test the plain patch again.
        EXPECT_GT (quoxDifferenceDb (large, render (gatherCases[0], 512)), -40.0) << c.name;
    for (int block : { 1, 17 })
        EXPECT_LE (quoxDifferenceDb (render (c, block), large), -90.0) << c.name << " in blocks of " << block;
}

INSTANTIATE_TEST_SUITE_P (Routings, FilterSlotGather, ::testing::ValuesIn (gatherCases),
                          [] (const ::testing::TestParamInfo<GatherCase>& param) { return std::string (param.param.name); });

// A mix-in that the matrix modulates is evaluated for every voice in both passes, as ever: a drift
// source steps its random walk at each evaluation, so one evaluation fewer would play other drift
// values from then on. Held against a stored render (in tests/data/voice-reference, made anew only
// with QUOX_WRITE_VOICE_REFERENCE=1 and only when a change of sound is intended).
TEST (FilterSlotGather, DriftOnTheMixInPlaysTheStoredRender)
{
    const GatherCase drift { "FilterMixInDrift",
                             { { "m_uModMatSrce1", "RandomDriftFast" }, { "m_uModMatDest1", "Filter1Mixin" }, { "m_fModMatVal1", "-60" } } };
    const auto tail = render (drift, 17);
    const auto file = juce::File (QUOX_TEST_DATA_DIR).getChildFile ("voice-reference").getChildFile ("FilterMixInDriftBlocks17.f32");
    const char* write = std::getenv ("QUOX_WRITE_VOICE_REFERENCE");
    if (write != nullptr && std::string (write) == "1")
        ASSERT_TRUE (file.replaceWithData (tail.data(), tail.size() * sizeof (float))) << file.getFullPathName();
    juce::MemoryBlock data;
    ASSERT_TRUE (file.loadFileAsData (data) && data.getSize() == tail.size() * sizeof (float)) << "no stored render " << file.getFullPathName();
    std::vector<float> reference (tail.size());
    std::memcpy (reference.data(), data.getData(), data.getSize());
    // The drift must move the sound, or the render would not tell how often it was evaluated.
    EXPECT_GT (quoxDifferenceDb (reference, render (gatherCases[0], 17)), -60.0);
    EXPECT_LE (quoxDifferenceDb (tail, reference), -100.0);
}
