// A voice with a route on its bank whose one bank renders, with no old note's tail, spreads,
// shapes, envelopes and sums that bank in one pass. Each input that decides the pass, moved
// between two calls, must give what voices that take every step in a pass of its own give, to the
// bit, and the pass must be taken while its conditions hold (before the change, and again at the
// end wherever the change leaves them holding).
#include "bench/voice/VoiceScenarios.h"
#include "engine/parameters/CQUOXParamState.h"
#include "engine/voice/CQUOXXperience.h"
#include "tests/engine/voice/HeldChordChangeRender.h"
#include "tests/engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Processor = QUOXAudioProcessor;
using VoiceRenderHarness::nothing;
using Events = std::vector<VoiceRenderHarness::Event>;

constexpr int kChangeAt = 600; // samples of a held chord before the change
constexpr int kLength = 3600;
constexpr int kTailFrom = 3000; // a change that leaves the pass's conditions holding has settled by then

CQUOXParamState& paramsOf (Processor& p) { return *p.engine.m_settingsObject.m_paramState; }

struct OnePassChange
{
    const char* name;
    void (*setUp) (Processor&);  // the patch before the notes (the typical patch with the routed detune)
    void (*change) (Processor&); // at kChangeAt, between two calls
    Events (*notesAtChange)();
    bool takenAfter; // the one pass is taken again at the end
    void (*changeBack) (Processor&) = nullptr; // four calls later, while ramps still move
    // The voices that take the one pass at every call at the end, 0 for no count: every voice
    // sounding there, an old note's tail ended (a steal of two of the eight voices by ten notes
    // leaves sixteen).
    int everyCallAfter = 0;
};

Events noNotes() { return {}; }
Events at (juce::MidiMessage m) { return { { kChangeAt, m } }; }
Events chordAtChange() { return HeldChordChange::chordOfFourAt (kChangeAt); }

// The typical patch's OSC A detune moved by LFO 2: every voice takes the routed set-up. Its second
// routing sends the banks' sum over all voices to bus 1 beside the voices' filter, so both are heard.
void routedDetune (Processor& p)
{
    p.setParameterText ("m_uOscRouting2_OscA", "FXBus1", false);
    p.setParameterText ("m_fLFOFreq_LFO2", "3", false);
    VoiceScenarios::route (p, 1, "LFO2", "OscADetune", "40");
}

// The same chord with the voice gain alone moved by LFO 2 (by `amount`): the banks' own inputs
// stand, and the one pass takes the voice gain's run with channel gains that stand.
void routedVoiceGainOf (Processor& p, const char* amount)
{
    p.setParameterText ("m_uOscRouting2_OscA", "FXBus1", false);
    p.setParameterText ("m_fLFOFreq_LFO2", "3", false);
    VoiceScenarios::route (p, 1, "LFO2", "VoiceGain", amount);
}

void routedVoiceGain (Processor& p) { routedVoiceGainOf (p, "40"); }

void secondBank (Processor& p, const char* state) { p.setParameterText ("m_bOscOnOff_OscB", state, false); }

const OnePassChange onePassChanges[] = {
    { "NoChange", routedDetune, nothing, noNotes, true, nullptr, 8 },
    // One bank to two: the lower one may take the upper as an FM source, the envelopes and sums
    // come after both.
    { "SecondBankOn", routedDetune, [] (Processor& p) { secondBank (p, "On"); }, noNotes, false },
    { "SecondBankOnAndOff", routedDetune, [] (Processor& p) { secondBank (p, "On"); }, noNotes, true,
      [] (Processor& p) { secondBank (p, "Off"); } },
    { "SecondBankDirectWrite", routedDetune, [] (Processor& p) { paramsOf (p).m_bOscOnOff_OscB->store (1.0f); }, noNotes, false },
    // An old note's tail is added into the bank after its envelope.
    { "NoteRestartedOnItsVoice", routedDetune, nothing, [] { return at (juce::MidiMessage::noteOn (1, 55, (juce::uint8) 90)); }, true,
      nullptr, 8 },
    { "NoteSteal", routedDetune, nothing, [] { return HeldChordChange::tenNotesStealingAt (kChangeAt); }, true, nullptr, 16 },
    // Pan and gain at their edges: channel gains of exactly 0 and 1, reached through moving ramps.
    { "PanHardLeftAtFullGain",
      [] (Processor& p) {
          routedDetune (p);
          p.setParameterText ("m_fOscGain_OscA", "100", false);
      },
      [] (Processor& p) { p.setParameterText ("m_fOscPan_OscA", "-100", false); }, noNotes, true },
    { "PanHardRightDirectWrite", routedDetune, [] (Processor& p) { paramsOf (p).m_fOscPan_OscA->store (100.0f); }, noNotes, true },
    { "PanToTheEdgeAndBack", routedDetune, [] (Processor& p) { paramsOf (p).m_fOscPan_OscA->store (-100.0f); }, noNotes, true,
      [] (Processor& p) { paramsOf (p).m_fOscPan_OscA->store (0.0f); } },
    { "GainToZero", routedDetune, [] (Processor& p) { p.setParameterText ("m_fOscGain_OscA", "0", false); }, noNotes, true,
      [] (Processor& p) { p.setParameterText ("m_fOscGain_OscA", "70", false); } },
    { "SpreadToFull", routedDetune, [] (Processor& p) { p.setParameterText ("m_fSpread_OscA", "100", false); }, noNotes, true },
    { "SpreadDirectWrite", routedDetune, [] (Processor& p) { paramsOf (p).m_fSpread_OscA->store (35.0f); }, noNotes, true },
    // Routes that join the detune's: the channel gains move in every sub-block, or a voice gain is
    // applied first.
    { "PanRouted", routedDetune, [] (Processor& p) { VoiceScenarios::route (p, 2, "LFO1", "OscAPan", "70"); }, noNotes, true },
    { "SpreadRouted", routedDetune, [] (Processor& p) { VoiceScenarios::route (p, 2, "LFO1", "OscASpread", "50"); }, noNotes, true },
    { "VoiceGainRouted", routedDetune, [] (Processor& p) { VoiceScenarios::route (p, 2, "LFO1", "VoiceGain", "30"); }, noNotes, true },
    // Without the route the voice renders steadily: no routed set-up, no pass of it.
    { "RouteRemoved", routedDetune, [] (Processor& p) { p.setParameterText ("m_uModMatDest1", "---", false); }, noNotes, false },
    // The voice gain routed alone: its run in the pass, with the channel gains at their edges, a
    // route that gives nothing or pulls the gain down to nothing, a second bank and an old note.
    { "VoiceGainAlone", routedVoiceGain, nothing, noNotes, true, nullptr, 8 },
    { "VoiceGainAloneNegativeToTheEdge", [] (Processor& p) { routedVoiceGainOf (p, "-100"); }, nothing, noNotes, true, nullptr, 8 },
    // A route of amount 0 modulates nothing: the voice renders steadily, without the pass.
    { "VoiceGainRouteAmountToZero", routedVoiceGain, [] (Processor& p) { p.setParameterText ("m_fModMatVal1", "0", false); }, noNotes,
      false },
    { "VoiceGainRouteAmountToZeroAndBack", routedVoiceGain, [] (Processor& p) { p.setParameterText ("m_fModMatVal1", "0", false); },
      noNotes, true, [] (Processor& p) { p.setParameterText ("m_fModMatVal1", "40", false); } },
    { "VoiceGainAlonePanHardLeftAtFullGain",
      [] (Processor& p) {
          routedVoiceGain (p);
          p.setParameterText ("m_fOscGain_OscA", "100", false);
      },
      [] (Processor& p) { p.setParameterText ("m_fOscPan_OscA", "-100", false); }, noNotes, true },
    { "VoiceGainAloneSpreadToFull", routedVoiceGain, [] (Processor& p) { p.setParameterText ("m_fSpread_OscA", "100", false); }, noNotes,
      true },
    { "VoiceGainAloneSecondBankOn", routedVoiceGain, [] (Processor& p) { secondBank (p, "On"); }, noNotes, false },
    { "VoiceGainAloneNoteRestarted", routedVoiceGain, nothing, [] { return at (juce::MidiMessage::noteOn (1, 55, (juce::uint8) 90)); },
      true, nullptr, 8 },
    { "BlockSize", routedDetune, [] (Processor& p) { HeldChordChange::preparedAgain (p, 48000.0, 8); }, chordAtChange, true },
    { "StateRestoreOfARoutedPatch", routedDetune,
      [] (Processor& p) {
          HeldChordChange::restoreTypicalPatchWith (p, { { "m_uModMatSrce1", "LFO1" },
                                                         { "m_uModMatDest1", "OscADetune" },
                                                         { "m_fModMatVal1", "60" },
                                                         { "m_iNumOscs_OscA", "3" },
                                                         { "m_fOscPan_OscA", "-100" } });
      },
      chordAtChange, true },
};

using Case = HeldChordChange::Case<OnePassChange>;

std::vector<Case> allCases()
{
    auto cases = HeldChordChange::inBlocksOf1And17 (onePassChanges);
    // Blocks of whole vectors and more: the pass's vector loop with its last few samples.
    for (const auto& c : onePassChanges)
        cases.push_back ({ &c, 129 });
    return cases;
}

HeldChordChange::Rendered renderCase (const Case& c, bool onePass)
{
    const HeldChordChange::Change change { c.change->setUp, c.change->change, c.change->notesAtChange(), c.change->changeBack };
    auto setSwitch = [onePass] (Processor& p) {
        HeldChordChange::forEachVoice (p, [onePass] (CQUOXSingleNote& v) { v.sumsWhileShaping = onePass; });
    };
    auto passesTaken = [] (Processor& p) {
        uint64_t n = 0;
        HeldChordChange::forEachVoice (p, [&n] (CQUOXSingleNote& v) { n += v.shapingSums; });
        return n;
    };
    return HeldChordChange::render ({ kChangeAt, kTailFrom, kLength }, c.block, change, setSwitch, passesTaken);
}

class RoutedBankOnePassBetweenCalls : public ::testing::TestWithParam<Case>
{
};
} // namespace

TEST_P (RoutedBankOnePassBetweenCalls, RendersAsVoicesThatTakeEachStepApart)
{
    const auto& c = GetParam();
    const auto onePass = renderCase (c, true);
    const auto apart = renderCase (c, false);
    EXPECT_GT (onePass.countBefore, 0u) << "the routed chord's one bank took the one pass before the change";
    EXPECT_EQ (apart.countBefore + apart.countAtEnd, 0u) << "every step apart at every call";
    if (c.change->takenAfter)
        EXPECT_GT (onePass.countAtEnd, 0u) << "the one pass is taken again after the change";
    else
        EXPECT_EQ (onePass.countAtEnd, 0u) << "the change leaves the voices without the one pass";
    // Every call from the count's start on renders each sounding voice at least once.
    const uint64_t callsAtEnd = (uint64_t) ((kLength - (kTailFrom / c.block) * c.block + c.block - 1) / c.block);
    EXPECT_GE (onePass.countAtEnd, callsAtEnd * (uint64_t) c.change->everyCallAfter) << "by every voice at every call";
    HeldChordChange::expectTheSameSounding (onePass.render, apart.render);
}

INSTANTIATE_TEST_SUITE_P (RoutedChord, RoutedBankOnePassBetweenCalls, ::testing::ValuesIn (allCases()),
                          HeldChordChange::caseName<OnePassChange>);
