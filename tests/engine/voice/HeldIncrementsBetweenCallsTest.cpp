// A steady voice whose last call was steady too, and took every bank's short route, asks its
// oscillators for their switches alone: their pitch inputs and held updates stand as that call
// found them. Each writer of a pitch input or switch, moved between two calls, must give what
// voices that prove their held increments at every call give, to the bit; the kept proof must be
// taken while the chord holds, and again at the end wherever the change leaves the voices steady.
#include "engine/parameters/CQUOXParamState.h"
#include "tests/engine/voice/HeldChordChangeRender.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Processor = QUOXAudioProcessor;
using VoiceRenderHarness::nothing;
using Events = std::vector<VoiceRenderHarness::Event>;

constexpr int kChangeAt = 600; // samples of a held chord before the change: every ramp stands by then
constexpr int kLength = 3600;
constexpr int kTailFrom = 3000; // a change that leaves the voices steady has settled by then

CQUOXParamState& paramsOf (Processor& p) { return *p.engine.m_settingsObject.m_paramState; }

struct PitchChange
{
    const char* name;
    void (*change) (Processor&); // at kChangeAt, between two calls
    Events (*notesAtChange)();
    bool keptAfter;                            // the voices keep the proof again at the end
    void (*changeBack) (Processor&) = nullptr; // four calls later
};

Events noNotes() { return {}; }
Events at (juce::MidiMessage m) { return { { kChangeAt, m } }; }
Events chordAtChange() { return HeldChordChange::chordOfFourAt (kChangeAt); }

void bentGlobally (Processor& p)
{
    auto& s = p.engine.m_settingsObject;
    s.m_fGlobalPitchBend.store (1.25f);
    s.m_bGlobalPitchBendCentred.store (false);
}

const PitchChange pitchChanges[] = {
    { "Nothing", nothing, noNotes, true },
    // The switches: read at every call, the record or not.
    { "DriftOnDirectWrite", [] (Processor& p) { paramsOf (p).m_bExciterOnOff_OscA->store (1.0f); }, noNotes, false },
    { "DriftOnAndOffDirectWrite", [] (Processor& p) { paramsOf (p).m_bExciterOnOff_OscA->store (1.0f); }, noNotes, true,
      [] (Processor& p) { paramsOf (p).m_bExciterOnOff_OscA->store (0.0f); } },
    { "PortamentoDirectWrite", [] (Processor& p) { paramsOf (p).m_fPortamento->store (150.0f); }, noNotes, false },
    // The pitch inputs, through every writer: the set-up's parameters, the bends, the notes, the rate.
    { "CentsDirectWrite", [] (Processor& p) { paramsOf (p).m_fOscCents_OscA->store (-23.0f); }, noNotes, true },
    { "OctaveHostAutomation", [] (Processor& p) { p.setParameterText ("m_iOscOct_OscA", "1", false); }, noNotes, true },
    { "DetuneHostAutomation", [] (Processor& p) { p.setParameterText ("m_fOscDetune_OscA", "40", false); }, noNotes, true },
    { "UnisonCount", [] (Processor& p) { p.setParameterText ("m_iNumOscs_OscA", "3", false); }, noNotes, true },
    { "GlobalBend", bentGlobally, noNotes, true },
    { "PitchWheel", nothing, [] { return at (juce::MidiMessage::pitchWheel (1, 12000)); }, true },
    { "NoteRestartedOnItsVoice", nothing, [] { return at (juce::MidiMessage::noteOn (1, 55, (juce::uint8) 90)); }, true },
    { "NoteSteal", nothing, [] { return HeldChordChange::tenNotesStealingAt (kChangeAt); }, true },
    { "MatrixRoutesPitch", [] (Processor& p) { VoiceScenarios::route (p, 1, "LFO1", "Pitch", "10"); }, noNotes, false },
    { "SampleRate", [] (Processor& p) { HeldChordChange::preparedAgain (p, 96000.0, 512); }, chordAtChange, true },
    { "StateRestoreOfAnotherPatch", [] (Processor& p) {
          HeldChordChange::restoreTypicalPatchWith (p, { { "m_fOscCents_OscA", "15" }, { "m_fOscDetune_OscA", "25" }, { "m_iOscOct_OscA", "-1" } });
      },
      chordAtChange, true },
};

using Case = HeldChordChange::Case<PitchChange>;

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const auto& c : pitchChanges)
        for (int block : { 1, 17, 64 })
            cases.push_back ({ &c, block });
    return cases;
}

HeldChordChange::Rendered renderCase (const Case& c, bool keep)
{
    const HeldChordChange::Change change { nothing, c.change->change, c.change->notesAtChange(), c.change->changeBack };
    auto setKeep = [keep] (Processor& p) { HeldChordChange::forEachVoice (p, [keep] (CQUOXSingleNote& v) { v.keepsHeldIncrements = keep; }); };
    auto kept = [] (Processor& p) {
        uint64_t n = 0;
        HeldChordChange::forEachVoice (p, [&n] (CQUOXSingleNote& v) { n += v.heldIncrementsKept; });
        return n;
    };
    return HeldChordChange::render ({ kChangeAt, kTailFrom, kLength }, c.block, change, setKeep, kept);
}

class HeldIncrementsBetweenCalls : public ::testing::TestWithParam<Case>
{
};
} // namespace

TEST_P (HeldIncrementsBetweenCalls, RendersAsVoicesThatProveThemAtEveryCall)
{
    const auto& c = GetParam();
    const auto kept = renderCase (c, true);
    const auto proved = renderCase (c, false);
    EXPECT_GT (kept.countBefore, 0u) << "the held chord's voices kept the proof before the change";
    EXPECT_EQ (proved.countBefore + proved.countAtEnd, 0u) << "the proof at every call";
    if (c.change->keptAfter)
        EXPECT_GT (kept.countAtEnd, 0u) << "the voices keep the proof again after the change";
    else
        EXPECT_EQ (kept.countAtEnd, 0u) << "voices whose pitch keeps moving prove it at every call";
    HeldChordChange::expectTheSameSounding (kept.render, proved.render);
}

INSTANTIATE_TEST_SUITE_P (HeldChord, HeldIncrementsBetweenCalls, ::testing::ValuesIn (allCases()), HeldChordChange::caseName<PitchChange>);
