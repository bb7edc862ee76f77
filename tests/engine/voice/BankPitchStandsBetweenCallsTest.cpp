// A held bank whose pitch update would leave everything as it stands skips that update. Each input
// of the update moved between two calls must give what voices that take the full update at every
// sub-block give, to the bit, and the skip must be taken while the pitch stands (before the change,
// and again at the end wherever the change leaves the pitch standing).
#include "bench/voice/VoiceScenarios.h"
#include "engine/parameters/CQUOXParamState.h"
#include "engine/voice/CQUOXXperience.h"
#include "tests/engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using Processor = QUOXAudioProcessor;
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

void nothing (Processor&) {}
Events noNotes() { return {}; }
Events at (juce::MidiMessage m) { return { { kChangeAt, m } }; }
// A chord that starts after a change which ends the notes that sounded.
Events chordAtChange()
{
    Events events;
    for (int note : { 50, 57, 62, 69 })
        events.push_back ({ kChangeAt, juce::MidiMessage::noteOn (1, note, (juce::uint8) 90) });
    return events;
}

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
    { "BendRangeWhileBent", [] (Processor& p) {
          auto& s = p.engine.m_settingsObject;
          s.m_fGlobalPitchBend.store (1.25f);
          s.m_bGlobalPitchBendCentred.store (false);
      },
      [] (Processor& p) { p.engine.m_settingsObject.m_iBendRange.store (7); }, noNotes, true },
    { "MatrixRoutesPitch", nothing, [] (Processor& p) { VoiceScenarios::route (p, 1, "LFO1", "Pitch", "10"); }, noNotes, false },
    { "MatrixRoutesCents", nothing, [] (Processor& p) { VoiceScenarios::route (p, 1, "LFO1", "OscACents", "30"); }, noNotes, false },
    { "MatrixRoutesDetune", nothing, [] (Processor& p) { VoiceScenarios::route (p, 1, "LFO1", "OscADetune", "30"); }, noNotes, false },
    { "MatrixPitchRouteCleared", [] (Processor& p) { VoiceScenarios::route (p, 1, "LFO1", "Pitch", "10"); },
      [] (Processor& p) { p.setParameterText ("m_fModMatVal1", "0", false); }, noNotes, true, false },
    { "NoteRelease", nothing, nothing,
      [] { return Events { { kChangeAt, juce::MidiMessage::noteOff (1, 52) }, { kChangeAt, juce::MidiMessage::noteOff (1, 64) } }; }, true },
    { "NoteRestartedOnItsVoice", nothing, nothing, [] { return at (juce::MidiMessage::noteOn (1, 55, (juce::uint8) 90)); }, true },
    { "NoteSteal", nothing, nothing,
      [] {
          Events events;
          for (int n = 0; n < 10; ++n)
              events.push_back ({ kChangeAt, juce::MidiMessage::noteOn (1, 72 + n, (juce::uint8) (60 + n)) });
          return events;
      },
      true },
    { "LegatoNote", [] (Processor& p) {
          p.setParameterText ("m_uPolyMode", "Mono", false);
          p.setParameterText ("m_bLegatoMode", "On", false);
      },
      nothing, [] { return at (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 80)); }, true },
    { "SampleRate", nothing, [] (Processor& p) {
          p.releaseResources();
          p.prepareToPlay (96000.0, 512);
      },
      chordAtChange, true },
    { "StateRestoreOfAnotherPatch", nothing, [] (Processor& p) {
          auto other = VoiceRenderHarness::makeProcessor (48000.0, 512);
          VoiceScenarios::setUp (*other, VoiceScenarios::Scenario::typicalPatch);
          other->setParameterText ("m_fOscCents_OscA", "15", false);
          other->setParameterText ("m_fOscDetune_OscA", "25", false);
          other->setParameterText ("m_iOscOct_OscA", "-1", false);
          juce::MemoryBlock state;
          other->getStateInformation (state);
          p.setStateInformation (state.getData(), (int) state.getSize());
      },
      chordAtChange, true },
};

struct Case
{
    const PitchChange* change;
    int block;
};

void PrintTo (const Case& c, std::ostream* os) { *os << c.change->name << " in blocks of " << c.block; }

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const auto& c : pitchChanges)
        for (int block : { 1, 17 })
            cases.push_back ({ &c, block });
    return cases;
}

void setSkips (Processor& p, bool on)
{
    for (auto* v : p.engine.poly.singleNotes)
        if (v != nullptr)
            v->skipsStandingPitch = on;
}

uint64_t skipsTaken (Processor& p)
{
    uint64_t n = 0;
    for (auto* v : p.engine.poly.singleNotes)
        if (v != nullptr)
            n += v->standingPitchSkips;
    return n;
}

struct Rendered
{
    VoiceRenderHarness::Render render;
    uint64_t skipsBefore = 0; // up to the change
    uint64_t skipsAtEnd = 0;  // from kTailFrom on
};

Rendered renderCase (const Case& c, bool skips)
{
    auto p = VoiceRenderHarness::makeProcessor (48000.0, 512);
    VoiceScenarios::setUp (*p, VoiceScenarios::Scenario::typicalPatch);
    c.change->setUp (*p);
    Events events;
    for (int note : VoiceScenarios::eightNotes())
        events.push_back ({ 0, juce::MidiMessage::noteOn (1, note, (juce::uint8) (70 + note % 20)) });
    for (auto& e : c.change->notesAtChange())
        events.push_back (e);
    // The change lands between the two calls around kChangeAt (a whole number of blocks).
    const int changeAt = (kChangeAt / c.block) * c.block;
    const int tailFrom = (kTailFrom / c.block) * c.block;
    for (auto& e : events)
        if (e.sample >= kChangeAt - 100)
            e.sample = ((e.sample - kChangeAt) / c.block) * c.block + changeAt;
    setSkips (*p, skips);
    Rendered r;
    uint64_t atTail = 0;
    r.render = VoiceRenderHarness::render (*p, events, kLength, c.block, [&] (int done) {
        if (done == changeAt)
        {
            r.skipsBefore = skipsTaken (*p);
            c.change->change (*p);
        }
        if (done == tailFrom)
            atTail = skipsTaken (*p);
        // A state restore or a rate change may rebuild voices: the switch is set again every call.
        setSkips (*p, skips);
    });
    r.skipsAtEnd = skipsTaken (*p) - atTail;
    return r;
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
    ASSERT_EQ (skipping.render.left.size(), full.render.left.size());
    double energy = 0.0;
    for (float x : skipping.render.left)
        energy += (double) x * x;
    EXPECT_GT (energy, 1e-3) << "the chord sounds";
    EXPECT_EQ (std::memcmp (skipping.render.left.data(), full.render.left.data(), skipping.render.left.size() * sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (skipping.render.right.data(), full.render.right.data(), skipping.render.right.size() * sizeof (float)), 0);
}

INSTANTIATE_TEST_SUITE_P (HeldChord, BankPitchStandsBetweenCalls, ::testing::ValuesIn (allCases()),
                          [] (const testing::TestParamInfo<Case>& param) {
                              return std::string (param.param.change->name) + "Block" + std::to_string (param.param.block);
                          });
