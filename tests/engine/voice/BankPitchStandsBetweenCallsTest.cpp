// A held bank whose pitch update would leave everything as it stands skips that update. Each input
// of the update moved between two calls must give what voices that take the full update at every
// sub-block give, to the bit, and the skip must be taken while the pitch stands (before the change,
// and again at the end wherever the change leaves the pitch standing).
#include "bench/voice/VoiceScenarios.h"
#include "engine/parameters/CQUOXParamState.h"
#include "engine/voice/CQUOXXperience.h"
#include "tests/engine/voice/HeldChordChangeRender.h"
#include "tests/engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Processor = QUOXAudioProcessor;
using VoiceRenderHarness::nothing;
using Events = std::vector<VoiceRenderHarness::Event>;

constexpr int kChangeAt = 600; // samples of a held chord before the change: every ramp stands by then
constexpr int kLength = 2400;
constexpr int kTailFrom = 2000; // the pitch a change leaves standing stands again by then

CQUOXParamState& paramsOf (Processor& p) { return *p.engine.m_settingsObject.m_paramState; }

struct PitchChange
{
    const char* name;
    void (*setUp) (Processor&);  // the patch before the notes (the typical patch is set already)
    void (*change) (Processor&); // at kChangeAt, between two calls
    Events (*notesAtChange)();
    bool standsAfter; // the pitch stands again at the end: the skip comes back
    bool standsBefore = true; // the held chord's pitch stands before the change
};

Events noNotes() { return {}; }
Events at (juce::MidiMessage m) { return { { kChangeAt, m } }; }
Events chordAtChange() { return HeldChordChange::chordOfFourAt (kChangeAt); }

const PitchChange pitchChanges[] = {
    { "CentsDirectWrite", nothing, [] (Processor& p) { paramsOf (p).m_fOscCents_OscA->store (37.0f); }, noNotes, true },
    { "CentsHostAutomation", nothing, [] (Processor& p) { p.setParameterText ("m_fOscCents_OscA", "-20", false); }, noNotes, true },
    { "OctaveHostAutomation", nothing, [] (Processor& p) { p.setParameterText ("m_iOscOct_OscA", "1", false); }, noNotes, true },
    { "OctaveDirectWrite", nothing, [] (Processor& p) { paramsOf (p).m_iOscOct_OscA->store (-1.0f); }, noNotes, true },
    { "DetuneHostAutomation", nothing, [] (Processor& p) { p.setParameterText ("m_fOscDetune_OscA", "40", false); }, noNotes, true },
    { "DetuneDirectWrite", nothing, [] (Processor& p) { paramsOf (p).m_fOscDetune_OscA->store (12.0f); }, noNotes, true },
    { "UnisonCount", nothing, [] (Processor& p) { p.setParameterText ("m_iNumOscs_OscA", "3", false); }, noNotes, true },
    { "MasterTune", nothing, [] (Processor& p) { p.setParameterText ("m_fMasterTune", "432", false); }, noNotes, true },
    { "DriftOn", nothing, [] (Processor& p) { paramsOf (p).m_bExciterOnOff_OscA->store (1.0f); }, noNotes, false },
    { "PortamentoOn", nothing, [] (Processor& p) { p.setParameterText ("m_fPortamento", "200", false); },
      [] { return at (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 80)); }, false },
    { "PitchWheel", nothing, nothing, [] { return at (juce::MidiMessage::pitchWheel (1, 12000)); }, true },
    { "PitchWheelBackToCentre", nothing, nothing,
      [] {
          return Events { { kChangeAt - 100, juce::MidiMessage::pitchWheel (1, 3000) }, { kChangeAt, juce::MidiMessage::pitchWheel (1, 8192) } };
      },
      true },
    { "GlobalPitchBend", nothing, [] (Processor& p) {
          auto& s = p.engine.m_settingsObject;
          s.m_fGlobalPitchBend.store (1.5f);
          s.m_bGlobalPitchBendCentred.store (false);
      },
      noNotes, true },
    // The notes' start centres the bend: the wheel bends the held chord, then the range moves.
    { "BendRangeWhileBent", nothing, [] (Processor& p) { p.engine.m_settingsObject.m_iBendRange.store (7); },
      [] { return Events { { kChangeAt - 100, juce::MidiMessage::pitchWheel (1, 12000) } }; }, true },
    { "MatrixRoutesPitch", nothing, [] (Processor& p) { VoiceScenarios::route (p, 1, "LFO1", "Pitch", "10"); }, noNotes, false },
    { "MatrixRoutesCents", nothing, [] (Processor& p) { VoiceScenarios::route (p, 1, "LFO1", "OscACents", "30"); }, noNotes, false },
    { "MatrixRoutesDetune", nothing, [] (Processor& p) { VoiceScenarios::route (p, 1, "LFO1", "OscADetune", "30"); }, noNotes, false },
    { "MatrixPitchRouteCleared", [] (Processor& p) { VoiceScenarios::route (p, 1, "LFO1", "Pitch", "10"); },
      [] (Processor& p) { p.setParameterText ("m_fModMatVal1", "0", false); }, noNotes, true, false },
    { "NoteRelease", nothing, nothing, [] { return HeldChordChange::twoNotesReleasedAt (kChangeAt); }, true },
    { "NoteRestartedOnItsVoice", nothing, nothing, [] { return at (juce::MidiMessage::noteOn (1, 55, (juce::uint8) 90)); }, true },
    { "NoteSteal", nothing, nothing, [] { return HeldChordChange::tenNotesStealingAt (kChangeAt); }, true },
    { "LegatoNote", [] (Processor& p) {
          p.setParameterText ("m_uPolyMode", "Mono", false);
          p.setParameterText ("m_bLegatoMode", "On", false);
      },
      nothing, [] { return at (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 80)); }, true },
    { "SampleRate", nothing, [] (Processor& p) { HeldChordChange::preparedAgain (p, 96000.0, 512); }, chordAtChange, true },
    { "StateRestoreOfAnotherPatch", nothing, [] (Processor& p) {
          HeldChordChange::restoreTypicalPatchWith (p, { { "m_fOscCents_OscA", "15" }, { "m_fOscDetune_OscA", "25" }, { "m_iOscOct_OscA", "-1" } });
      },
      chordAtChange, true },
};

using Case = HeldChordChange::Case<PitchChange>;

std::vector<Case> allCases() { return HeldChordChange::inBlocksOf1And17 (pitchChanges); }

struct Rendered
{
    VoiceRenderHarness::Render render;
    uint64_t skipsBefore = 0; // up to the change
    uint64_t skipsAtEnd = 0;  // from kTailFrom on
};

Rendered renderCase (const Case& c, bool skips)
{
    const HeldChordChange::Change change { c.change->setUp, c.change->change, c.change->notesAtChange() };
    auto setSkips = [skips] (Processor& p) { HeldChordChange::forEachVoice (p, [skips] (CQUOXSingleNote& v) { v.skipsStandingPitch = skips; }); };
    auto skipsTaken = [] (Processor& p) {
        uint64_t n = 0;
        HeldChordChange::forEachVoice (p, [&n] (CQUOXSingleNote& v) { n += v.standingPitchSkips; });
        return n;
    };
    auto r = HeldChordChange::render ({ kChangeAt, kTailFrom, kLength }, c.block, change, setSkips, skipsTaken);
    return { std::move (r.render), r.countBefore, r.countAtEnd };
}

class BankPitchStandsBetweenCalls : public ::testing::TestWithParam<Case>
{
};
} // namespace

TEST_P (BankPitchStandsBetweenCalls, RendersAsVoicesThatUpdateTheirPitchAtEveryCall)
{
    const auto& c = GetParam();
    const auto skipping = renderCase (c, true);
    const auto full = renderCase (c, false);
    if (c.change->standsBefore)
        EXPECT_GT (skipping.skipsBefore, 0u) << "the held chord's pitch stood before the change";
    else
        EXPECT_EQ (skipping.skipsBefore, 0u) << "a routed pitch is updated";
    EXPECT_EQ (full.skipsBefore + full.skipsAtEnd, 0u) << "the full path takes every update";
    if (c.change->standsAfter)
        EXPECT_GT (skipping.skipsAtEnd, 0u) << "the pitch stands again after the change";
    else
        EXPECT_EQ (skipping.skipsAtEnd, 0u) << "a pitch that keeps moving is updated";
    HeldChordChange::expectTheSameSounding (skipping.render, full.render);
}

INSTANTIATE_TEST_SUITE_P (HeldChord, BankPitchStandsBetweenCalls, ::testing::ValuesIn (allCases()), HeldChordChange::caseName<PitchChange>);
