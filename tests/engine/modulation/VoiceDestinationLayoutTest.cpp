// While no voice destination is modulated, the matrix keeps the voices' evaluation layout (which
// slots aim at which destination, which destinations every voice shares) from one call to the
// next instead of working it out again. A routing that reaches a voice destination between two
// calls, by any path, must sound as it does on an engine whose layout is worked out at every call:
// one that also carries a routing to a destination no voice renders (OSC D's gain, OSC D off).
#include "bench/voice/VoiceScenarios.h"
#include "engine/parameters/CQUOXParamState.h"
#include "engine/parameters/QUOXConstants.h"
#include "tests/engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

namespace
{
using namespace VoiceRenderHarness;
using VoiceScenarios::route;

// A multiple of both block sizes: the change falls between two calls.
constexpr int kChange = 17 * 120;
constexpr int kLength = kChange + 2048;

// Slot 16 aims at OSC D's gain: the layout is then worked out at every call, and nothing of it is heard.
void keepLayoutWorkedOut (QUOXAudioProcessor& p)
{
    route (p, 16, "LFO2", "OscDGain", "50");
}

struct LayoutCase
{
    const char* name;
    std::function<void (QUOXAudioProcessor&)> before;
    // Between two calls; `keeper` tells whether the processor carries the routing to OSC D.
    std::function<void (QUOXAudioProcessor&, bool keeper)> change;
};

void PrintTo (const LayoutCase& c, std::ostream* os) { *os << c.name; }

const LayoutCase layoutCases[] = {
    { "HostAddsARoutingToTheBankGain", [] (QUOXAudioProcessor&) {},
      [] (QUOXAudioProcessor& p, bool) { route (p, 1, "LFO1", "OscAGain", "40"); } },
    { "HostRemovesTheRoutingToThePan", [] (QUOXAudioProcessor& p) { route (p, 1, "LFO1", "OscAPan", "60"); },
      [] (QUOXAudioProcessor& p, bool) { p.setParameterText ("m_fModMatVal1", "0", false); } },
    { "SlotTurnsFromTheFilterToThePitch", [] (QUOXAudioProcessor& p) { route (p, 1, "LFO1", "Filter1Cutoff", "40"); },
      [] (QUOXAudioProcessor& p, bool) { p.setParameterText ("m_uModMatDest1", "Pitch", false); } },
    { "AmountWrittenStraightIntoItsAtomic", [] (QUOXAudioProcessor& p) { route (p, 1, "LFO1", "VoiceGain", "0"); },
      [] (QUOXAudioProcessor& p, bool) {
          auto& settings = p.engine.m_settingsObject;
          settings.m_paramState->m_fModMatVal1->store (-70.0f);
          settings.updateModMatrixFlags();
      } },
    { "EditorClearsTheSlotOfTheCents", [] (QUOXAudioProcessor& p) { route (p, 1, "LFO1", "OscACents", "30"); },
      [] (QUOXAudioProcessor& p, bool) { p.engine.m_settingsObject.modMatrixClearSlot (0); } },
    { "StateRestoredWithAPitchRouting", [] (QUOXAudioProcessor&) {},
      [] (QUOXAudioProcessor& p, bool keeper) {
          // The same patch with a vibrato, saved by another processor.
          auto other = makeProcessor (48000.0, 512);
          VoiceScenarios::setUp (*other, VoiceScenarios::Scenario::typicalPatch);
          route (*other, 1, "LFO1", "Pitch", "10");
          if (keeper)
              keepLayoutWorkedOut (*other);
          juce::MemoryBlock state;
          other->getStateInformation (state);
          p.setStateInformation (state.getData(), (int) state.getSize());
      } },
};

Render play (const LayoutCase& c, int block, bool keeper, bool changed)
{
    auto p = makeProcessor (48000.0, block);
    std::vector<Event> events;
    for (int note : VoiceScenarios::setUp (*p, VoiceScenarios::Scenario::typicalPatch))
        events.push_back (on (0, note));
    p->setParameterText ("m_fLFOFreq_LFO1", "7", false);
    p->setParameterText ("m_fLFOFreq_LFO2", "3", false);
    c.before (*p);
    if (keeper)
        keepLayoutWorkedOut (*p);
    return render (*p, events, kLength, block, [&] (int done) {
        if (done == kChange && changed)
            c.change (*p, keeper);
    });
}

class VoiceDestinationLayout : public ::testing::TestWithParam<LayoutCase>
{
};
} // namespace

TEST (VoiceDestinationLayout, TheKeeperRoutingModulatesAVoiceDestinationNoVoiceRenders)
{
    auto p = makeProcessor (48000.0, 64);
    VoiceScenarios::setUp (*p, VoiceScenarios::Scenario::typicalPatch);
    keepLayoutWorkedOut (*p);
    const int destination = ModMatrixDestinationNames.indexOf ("OscDGain");
    ASSERT_GT (destination, 2);
    ASSERT_LT (destination, 40); // a voice destination
    EXPECT_TRUE (p->engine.m_settingsObject.m_bDestinationModulated[(size_t) destination].load());
    render (*p, { on (0, 60) }, 256, 64);
    for (auto* v : p->engine.poly.singleNotes)
        EXPECT_EQ (v->bankOscCount[3], 0);
}

TEST_P (VoiceDestinationLayout, ChangeBetweenTwoCallsSoundsAsWithTheLayoutWorkedOutEveryCall)
{
    const auto& c = GetParam();
    for (const int block : { 1, 17 })
    {
        SCOPED_TRACE (block);
        const auto held = play (c, block, false, true);
        const auto workedOut = play (c, block, true, true);
        const auto unchanged = play (c, block, false, false);
        for (size_t i = 0; i < (size_t) kLength; ++i)
        {
            ASSERT_EQ (held.left[i], workedOut.left[i]) << "sample " << i;
            ASSERT_EQ (held.right[i], workedOut.right[i]) << "sample " << i;
        }
        // The change is heard: a layout that missed it would sound as the unchanged engine.
        double difference = 0.0;
        for (size_t i = (size_t) kChange; i < (size_t) kLength; ++i)
            difference += std::abs ((double) held.left[i] - unchanged.left[i]) + std::abs ((double) held.right[i] - unchanged.right[i]);
        EXPECT_GT (difference, 1.0e-3);
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, VoiceDestinationLayout, ::testing::ValuesIn (layoutCases),
                          [] (const ::testing::TestParamInfo<LayoutCase>& info) { return std::string (info.param.name); });
