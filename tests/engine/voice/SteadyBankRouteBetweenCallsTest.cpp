// A held bank whose render holds steady takes a short route through it. Each input that route
// checks, moved between two calls, must give what banks that take the full render at every call
// give, to the bit, and the route must be taken while the bank holds (before the change, and again
// at the end wherever the change leaves the bank holding).
#include "bench/voice/VoiceScenarios.h"
#include "engine/parameters/CQUOXParamState.h"
#include "engine/voice/CQUOXXperience.h"
#include "tests/engine/voice/HeldChordChangeRender.h"
#include "tests/engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using Processor = QUOXAudioProcessor;
using VoiceRenderHarness::nothing;
using Events = std::vector<VoiceRenderHarness::Event>;

constexpr int kChangeAt = 600; // samples of a held chord before the change: every ramp stands by then
constexpr int kLength = 3600;
constexpr int kTailFrom = 3000; // a change that leaves the bank holding has settled by then

CQUOXParamState& paramsOf (Processor& p) { return *p.engine.m_settingsObject.m_paramState; }

struct BankChange
{
    const char* name;
    void (*setUp) (Processor&);  // the patch before the notes (the typical patch is set already)
    void (*change) (Processor&); // at kChangeAt, between two calls
    Events (*notesAtChange)();
    bool holdsAfter;             // the bank holds again at the end: the route comes back
    void (*changeBack) (Processor&) = nullptr; // a few calls later, while ramps still move
};

Events noNotes() { return {}; }
Events at (juce::MidiMessage m) { return { { kChangeAt, m } }; }
Events chordAtChange() { return HeldChordChange::chordOfFourAt (kChangeAt); }

// A table of eight positions that differ, so a position change is heard.
void eightPositionTable (Processor& p)
{
    auto& bank = p.getOscillatorBank (0);
    auto table = bank.takeWaveTableForEditing (true, false);
    while (table->numPositions.load() < 8)
        table->addPosition();
    std::vector<float> cycle ((size_t) CQUOXWaveTable::kCycleLength);
    for (int position = 0; position < 8; ++position)
    {
        for (int i = 0; i < CQUOXWaveTable::kCycleLength; ++i)
            cycle[(size_t) i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * (position + 1) * i / CQUOXWaveTable::kCycleLength);
        table->setNaiveTable (position, cycle, true, 0);
    }
    bank.handInEditedWaveTable (table);
}

const BankChange bankChanges[] = {
    { "PhaseDirectWrite", nothing, [] (Processor& p) { paramsOf (p).m_fOscPhase_OscA->store (30.0f); }, noNotes, false },
    { "PhaseAwayAndBackWhileItsRampMoves", nothing, [] (Processor& p) { paramsOf (p).m_fOscPhase_OscA->store (30.0f); }, noNotes,
      true, [] (Processor& p) { paramsOf (p).m_fOscPhase_OscA->store (0.0f); } },
    { "PhaseHostAutomation", nothing, [] (Processor& p) { p.setParameterText ("m_fOscPhase_OscA", "25", false); }, noNotes, false },
    { "MorphHostAutomation", nothing, [] (Processor& p) { p.setParameterText ("m_fOscMorph_OscA", "80", false); }, noNotes, true },
    { "MorphDirectWrite", nothing, [] (Processor& p) { paramsOf (p).m_fOscMorph_OscA->store (20.0f); }, noNotes, true },
    { "PositionBetweenTwoDirectWrite", eightPositionTable, [] (Processor& p) { paramsOf (p).m_fOscWTPos_OscA->store (60.0f); }, noNotes,
      false },
    { "PositionHostAutomation", eightPositionTable, [] (Processor& p) { p.setParameterText ("m_fOscWTPos_OscA", "100", false); },
      noNotes, true },
    { "PositionAwayAndBack", eightPositionTable, [] (Processor& p) { paramsOf (p).m_fOscWTPos_OscA->store (50.0f); }, noNotes, true,
      [] (Processor& p) { paramsOf (p).m_fOscWTPos_OscA->store (0.0f); } },
    { "TransformOn", nothing, [] (Processor& p) { paramsOf (p).m_uWTFX_OscA->store (2.0f); }, noNotes, false },
    { "TransformOnAndOff", nothing, [] (Processor& p) { paramsOf (p).m_uWTFX_OscA->store (2.0f); }, noNotes, true,
      [] (Processor& p) { paramsOf (p).m_uWTFX_OscA->store (0.0f); } },
    { "TransformHostAutomation", nothing, [] (Processor& p) { p.setParameterText ("m_uWTFX_OscA", "Bend+", false); }, noNotes, false },
    { "InvertHostAutomation", nothing, [] (Processor& p) { p.setParameterText ("m_bOscInverterOnOff_OscA", "On", false); }, noNotes,
      true },
    { "InvertDirectWrite", nothing, [] (Processor& p) { paramsOf (p).m_bOscInverterOnOff_OscA->store (1.0f); }, noNotes, true },
    { "FrequencyMode", nothing, [] (Processor& p) { p.engine.m_settingsObject.m_iWavetableFrequencyMode.store (2); }, noNotes, true },
    { "UnisonCount", nothing, [] (Processor& p) { p.setParameterText ("m_iNumOscs_OscA", "3", false); }, noNotes, true },
    { "FollowSelection", eightPositionTable,
      [] (Processor& p) {
          auto& bank = p.getOscillatorBank (0);
          bank.getCurrentWaveTable()->selectedWTPos.store (5);
          bank.followSelection.store (true);
      },
      noNotes, true },
    { "TableEdited", nothing, [] (Processor& p) { VoiceRenderHarness::editBankToSine (p, 0, 3); }, noNotes, true },
    { "MatrixRoutesPosition", eightPositionTable, [] (Processor& p) { VoiceScenarios::route (p, 1, "LFO1", "OscAWTPos", "40"); },
      noNotes, false },
    { "MatrixRoutesPhase", nothing, [] (Processor& p) { VoiceScenarios::route (p, 1, "LFO1", "OscAPhase", "40"); }, noNotes, false },
    { "MatrixRoutesMorph", nothing, [] (Processor& p) { VoiceScenarios::route (p, 1, "LFO1", "OscAMorph", "40"); }, noNotes, false },
    { "PitchWheel", nothing, nothing, [] { return at (juce::MidiMessage::pitchWheel (1, 12000)); }, true },
    { "NoteRelease", nothing, nothing, [] { return HeldChordChange::twoNotesReleasedAt (kChangeAt); }, true },
    { "NoteRestartedOnItsVoice", nothing, nothing, [] { return at (juce::MidiMessage::noteOn (1, 55, (juce::uint8) 90)); }, true },
    { "NoteSteal", nothing, nothing, [] { return HeldChordChange::tenNotesStealingAt (kChangeAt); }, true },
    { "SampleRate", nothing, [] (Processor& p) { HeldChordChange::preparedAgain (p, 96000.0, 512); }, chordAtChange, true },
    { "BlockSize", nothing, [] (Processor& p) { HeldChordChange::preparedAgain (p, 48000.0, 8); }, chordAtChange, true },
    { "StateRestoreOfAnotherPatch", nothing, [] (Processor& p) {
          HeldChordChange::restoreTypicalPatchWith (p, { { "m_fOscMorph_OscA", "40" }, { "m_iNumOscs_OscA", "5" } });
      },
      chordAtChange, true },
};

using Case = HeldChordChange::Case<BankChange>;

std::vector<Case> allCases() { return HeldChordChange::inBlocksOf1And17 (bankChanges); }

HeldChordChange::Rendered renderCase (const Case& c, bool route)
{
    const HeldChordChange::Change change { c.change->setUp, c.change->change, c.change->notesAtChange(), c.change->changeBack };
    auto setRoute = [route] (Processor& p) {
        HeldChordChange::forEachVoice (p, [route] (CQUOXSingleNote& v) {
            for (auto& osc : v.oscillators)
                osc.takesSteadyRoute = route;
        });
    };
    auto routesTaken = [] (Processor& p) {
        uint64_t n = 0;
        HeldChordChange::forEachVoice (p, [&n] (CQUOXSingleNote& v) {
            for (auto& osc : v.oscillators)
                n += osc.steadyRoutesTaken;
        });
        return n;
    };
    return HeldChordChange::render ({ kChangeAt, kTailFrom, kLength }, c.block, change, setRoute, routesTaken);
}

class SteadyBankRouteBetweenCalls : public ::testing::TestWithParam<Case>
{
};
} // namespace

TEST_P (SteadyBankRouteBetweenCalls, RendersAsBanksThatTakeTheFullRenderAtEveryCall)
{
    const auto& c = GetParam();
    const auto routed = renderCase (c, true);
    const auto full = renderCase (c, false);
    EXPECT_GT (routed.countBefore, 0u) << "the held chord's bank held before the change";
    EXPECT_EQ (full.countBefore + full.countAtEnd, 0u) << "the full render at every call";
    if (c.change->holdsAfter)
        EXPECT_GT (routed.countAtEnd, 0u) << "the bank holds again after the change";
    else
        EXPECT_EQ (routed.countAtEnd, 0u) << "a bank that keeps moving takes the full render";
    HeldChordChange::expectTheSameSounding (routed.render, full.render);
}

INSTANTIATE_TEST_SUITE_P (HeldChord, SteadyBankRouteBetweenCalls, ::testing::ValuesIn (allCases()), HeldChordChange::caseName<BankChange>);

// Calls longer than a cycle of the chord's notes meet a cycle end in most calls, and some meet
// two: the route takes one end (the new cycle's position and length worked out as the full render
// works them out) and leaves two to the full render. The changes that move a cycle's start.
namespace
{
std::vector<Case> casesInLongCalls()
{
    std::vector<Case> cases;
    for (const auto& c : bankChanges)
        for (const char* name : { "PhaseAwayAndBackWhileItsRampMoves", "MorphDirectWrite", "PositionAwayAndBack", "PositionHostAutomation",
                                  "TransformOnAndOff", "FollowSelection", "TableEdited", "UnisonCount", "NoteSteal", "SampleRate" })
            if (std::strcmp (c.name, name) == 0)
                for (int block : { 64, 129 })
                    cases.push_back ({ &c, block });
    return cases;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (LongCalls, SteadyBankRouteBetweenCalls, ::testing::ValuesIn (casesInLongCalls()), HeldChordChange::caseName<BankChange>);

// While the chord holds, every call of every playing voice takes the route, those in which a
// cycle of slot 0 ends (or begins) included, wherever the calls fall: only two ends in one call
// leave it, and the chord's cycles are longer than the calls here.
TEST (SteadyBankRoute, IsTakenAtEveryCallOfAHeldChordCycleEndsIncluded)
{
    const BankChange none { "None", nothing, nothing, noNotes, true };
    for (int block : { 1, 7, 17, 33, 64 })
    {
        const auto routed = renderCase ({ &none, block }, true);
        const uint64_t tailCalls = (uint64_t) ((kLength - (kTailFrom / block) * block + block - 1) / block);
        EXPECT_GE (routed.countAtEnd, tailCalls * VoiceScenarios::eightNotes().size()) << "blocks of " << block;
    }
}

// The route steps the bank's counters as the full render steps them (the position update's
// period counter, the samples since the cycle began, the cycle's length and whether a cycle
// begins): after every call, in calls shorter and longer than the update period 10 N - 9 and
// with a period of one sample, they are those of banks that take the full render at every call.
TEST (SteadyBankRoute, StepsTheBanksCountersAsTheFullRenderDoes)
{
    struct Counters
    {
        int modCounter, sinceCycle, cycleLength;
        bool atCycleStart;
        bool operator== (const Counters& o) const
        {
            return modCounter == o.modCounter && sinceCycle == o.sinceCycle && cycleLength == o.cycleLength && atCycleStart == o.atCycleStart;
        }
    };
    auto countersOf = [] (int unison, int block, bool route, uint64_t& taken) {
        auto p = VoiceRenderHarness::makeProcessor (48000.0, 512);
        VoiceScenarios::setUp (*p, VoiceScenarios::Scenario::typicalPatch);
        p->setParameterText ("m_iNumOscs_OscA", juce::String (unison), false);
        HeldChordChange::forEachVoice (*p, [route] (CQUOXSingleNote& v) { v.oscillators[0].takesSteadyRoute = route; });
        std::vector<VoiceRenderHarness::Event> events;
        for (int note : VoiceScenarios::eightNotes())
            events.push_back (VoiceRenderHarness::on (0, note));
        std::vector<Counters> seen;
        VoiceRenderHarness::render (*p, events, 2400, block, [&] (int) {
            HeldChordChange::forEachVoice (*p, [&seen] (CQUOXSingleNote& v) {
                if (v.isVoiceActive())
                    seen.push_back ({ v.bankModCounter[0], v.bankSamplesSinceCycle[0], v.bankCycleLength[0], v.bankSegmentAtCycleStart[0] });
            });
        });
        taken = 0;
        HeldChordChange::forEachVoice (*p, [&taken] (CQUOXSingleNote& v) { taken += v.oscillators[0].steadyRoutesTaken; });
        return seen;
    };
    for (int unison : { 1, 3, 7 })
        for (int block : { 1, 17, 64 })
        {
            uint64_t routesTaken = 0, fullTaken = 0;
            const auto routed = countersOf (unison, block, true, routesTaken);
            const auto full = countersOf (unison, block, false, fullTaken);
            EXPECT_GT (routesTaken, 0u) << unison << " slots, blocks of " << block;
            EXPECT_EQ (fullTaken, 0u);
            ASSERT_EQ (routed.size(), full.size());
            EXPECT_TRUE (routed == full) << unison << " slots, blocks of " << block;
        }
}

// The route reads the bank's inputs from a record gathered once for every voice of a sub-block.
// A change between two calls whose second call is split by events (a note that starts a voice, a
// pedal, the wheel) must reach the voices of each sub-block as it reaches banks that read their
// inputs themselves, the new voice and a table taken over by a voice mid-call included.
namespace
{
constexpr int kMidCall = kChangeAt + 5; // inside the call of the change for blocks of 17 and 64

Events noteMidCall() { return { { kMidCall, juce::MidiMessage::noteOn (1, 74, (juce::uint8) 90) } }; }
Events pedalAndWheelMidCall()
{
    return { { kMidCall, juce::MidiMessage::controllerEvent (1, 64, 127) }, { kMidCall + 3, juce::MidiMessage::pitchWheel (1, 9000) } };
}

const BankChange midCallChanges[] = {
    { "PositionWithANoteMidCall", eightPositionTable, [] (Processor& p) { p.setParameterText ("m_fOscWTPos_OscA", "100", false); },
      noteMidCall, true },
    { "MorphWithAPedalMidCall", nothing, [] (Processor& p) { paramsOf (p).m_fOscMorph_OscA->store (20.0f); }, pedalAndWheelMidCall,
      true },
    { "InvertWithANoteMidCall", nothing, [] (Processor& p) { paramsOf (p).m_bOscInverterOnOff_OscA->store (1.0f); }, noteMidCall, true },
    { "TransformOnWithANoteMidCall", nothing, [] (Processor& p) { paramsOf (p).m_uWTFX_OscA->store (2.0f); }, noteMidCall, false },
    { "PhaseRoutedWithANoteMidCall", nothing, [] (Processor& p) { VoiceScenarios::route (p, 1, "LFO1", "OscAPhase", "40"); }, noteMidCall,
      false },
    { "TableHandedInWithANoteMidCall", nothing, [] (Processor& p) { VoiceRenderHarness::editBankToSine (p, 0, 3); }, noteMidCall, true },
    { "SampleRateWithANoteMidCall", nothing, [] (Processor& p) { HeldChordChange::preparedAgain (p, 96000.0, 512); },
      [] {
          auto events = chordAtChange();
          events.push_back ({ kMidCall, juce::MidiMessage::noteOn (1, 74, (juce::uint8) 90) });
          return events;
      },
      true },
};

std::vector<Case> midCallCases()
{
    std::vector<Case> cases;
    for (const auto& c : midCallChanges)
        for (int block : { 1, 17, 64 })
            cases.push_back ({ &c, block });
    return cases;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (SplitCalls, SteadyBankRouteBetweenCalls, ::testing::ValuesIn (midCallCases()), HeldChordChange::caseName<BankChange>);
