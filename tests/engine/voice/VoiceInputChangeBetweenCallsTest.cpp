// A held voice keeps what its set-up worked out from call to call while nothing it reads moves (its
// sources' channel gains while their pan and gain ramps stand still, and the record of its inputs
// that lets a call whose inputs all stand skip the set-up). Each input of that set-up moved between
// two calls must give what a voice that works everything out afresh at every call gives, to the
// bit: the same processor and history, with the kept values thrown away before each call.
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
using VoiceRenderHarness::nothing;

constexpr int kChangeAt = 600;   // samples of a held chord before the change: every ramp stands by then
constexpr int kLength = 2400;    // long enough for the 30 ms pan ramp after it

CQUOXParamState& paramsOf (Processor& p) { return *p.engine.m_settingsObject.m_paramState; }

struct VoiceChange
{
    const char* name;
    void (*setUp) (Processor&);  // the patch before the notes (the typical patch is set already)
    void (*change) (Processor&); // at kChangeAt, between two calls
    std::vector<VoiceRenderHarness::Event> (*notesAtChange)();
    void (*changeBack) (Processor&) = nullptr; // a few calls later, while the ramps still move
    bool recordBefore = true; // the held chord's voices keep their steady record before the change
};

std::vector<VoiceRenderHarness::Event> noNotes() { return {}; }
// OSC A's second routing sends the banks' sum over all voices to bus 1 beside the voices' filter.
void sumHeard (Processor& p) { p.setParameterText ("m_uOscRouting2_OscA", "FXBus1", false); }
// Ten notes at the change: every voice of the held chord is taken while it sounds.
std::vector<VoiceRenderHarness::Event> stealingNotes()
{
    std::vector<VoiceRenderHarness::Event> events;
    for (int n = 0; n < 10; ++n)
        events.push_back ({ kChangeAt, juce::MidiMessage::noteOn (1, 72 + n, (juce::uint8) (60 + n)) });
    return events;
}

const VoiceChange voiceChanges[] = {
    { "GainDirectWrite", nothing, [] (Processor& p) { paramsOf (p).m_fOscGain_OscA->store (40.0f); }, noNotes },
    { "GainHostAutomation", nothing, [] (Processor& p) { p.setParameterText ("m_fOscGain_OscA", "55", false); }, noNotes },
    { "PanDirectWrite", nothing, [] (Processor& p) { paramsOf (p).m_fOscPan_OscA->store (-60.0f); }, noNotes },
    { "PanAwayAndBackWhileItsRampMoves", nothing, [] (Processor& p) { paramsOf (p).m_fOscPan_OscA->store (-60.0f); }, noNotes,
      [] (Processor& p) { paramsOf (p).m_fOscPan_OscA->store (0.0f); } },
    { "GainAwayAndBackWhileItsRampMoves", nothing, [] (Processor& p) { paramsOf (p).m_fOscGain_OscA->store (20.0f); }, noNotes,
      [] (Processor& p) { paramsOf (p).m_fOscGain_OscA->store (100.0f); } },
    { "PanHostAutomation", nothing, [] (Processor& p) { p.setParameterText ("m_fOscPan_OscA", "35", false); }, noNotes },
    { "UnisonCount", nothing, [] (Processor& p) { p.setParameterText ("m_iNumOscs_OscA", "3", false); }, noNotes },
    { "SecondBankOn", nothing, [] (Processor& p) { p.setParameterText ("m_bOscOnOff_OscB", "On", false); }, noNotes },
    { "NoisePanWhileOn", [] (Processor& p) { p.setParameterText ("m_bNoiseOnOff", "On", false); },
      [] (Processor& p) { paramsOf (p).m_fNoisePan->store (70.0f); }, noNotes, nullptr, false },
    { "NoiseGainWhileOn", [] (Processor& p) { p.setParameterText ("m_bNoiseOnOff", "On", false); },
      [] (Processor& p) { p.setParameterText ("m_fNoiseGain", "30", false); }, noNotes, nullptr, false },
    { "SpreadDirectWrite", nothing, [] (Processor& p) { paramsOf (p).m_fSpread_OscA->store (35.0f); }, noNotes },
    { "SpreadHostAutomation", nothing, [] (Processor& p) { p.setParameterText ("m_fSpread_OscA", "80", false); }, noNotes },
    // Channel gains of 0 and a spread of 1 (none) take their own steps in the voices' shaping.
    { "GainToZero", nothing, [] (Processor& p) { paramsOf (p).m_fOscGain_OscA->store (0.0f); }, noNotes },
    { "SpreadToNone", nothing, [] (Processor& p) { paramsOf (p).m_fSpread_OscA->store (100.0f); }, noNotes },
    // One unison slot panned hard left: a left gain of 1 and a right one of 0.
    { "PanHardLeftOfOneSlot", [] (Processor& p) { p.setParameterText ("m_iNumOscs_OscA", "1", false); },
      [] (Processor& p) { paramsOf (p).m_fOscPan_OscA->store (-100.0f); }, noNotes },
    { "CentsDirectWrite", nothing, [] (Processor& p) { paramsOf (p).m_fOscCents_OscA->store (-23.0f); }, noNotes },
    { "AmplitudeEnvelopeChoice", nothing, [] (Processor& p) { paramsOf (p).m_uVCAEnv_OscA->store (1.0f); }, noNotes },
    { "NoiseOnDirectWrite", nothing, [] (Processor& p) { paramsOf (p).m_bNoiseOnOff->store (1.0f); }, noNotes },
    { "SamplerOnDirectWrite", nothing, [] (Processor& p) { paramsOf (p).m_bSamplerOnOff->store (1.0f); }, noNotes },
    { "PortamentoDirectWrite", nothing, [] (Processor& p) { paramsOf (p).m_fPortamento->store (150.0f); },
      [] { return std::vector<VoiceRenderHarness::Event> { { kChangeAt, juce::MidiMessage::noteOn (1, 59, (juce::uint8) 80) } }; } },
    { "SecondBankOnDirectWrite", nothing, [] (Processor& p) { paramsOf (p).m_bOscOnOff_OscB->store (1.0f); }, noNotes },
    { "SecondBankOnWithARouteOnItsGain", [] (Processor& p) { VoiceScenarios::route (p, 1, "LFO1", "OscBGain", "50"); },
      [] (Processor& p) { paramsOf (p).m_bOscOnOff_OscB->store (1.0f); }, noNotes },
    { "FirstBankOffDirectWrite", [] (Processor& p) { p.setParameterText ("m_bOscOnOff_OscB", "On", false); },
      [] (Processor& p) { paramsOf (p).m_bOscOnOff_OscA->store (0.0f); }, noNotes },
    { "GlobalPitchBend", nothing, [] (Processor& p) {
          auto& s = p.engine.m_settingsObject;
          s.m_fGlobalPitchBend.store (0.75f);
          s.m_bGlobalPitchBendCentred.store (false);
      },
      noNotes },
    { "BendRangeWhileBent", nothing, [] (Processor& p) {
          auto& s = p.engine.m_settingsObject;
          s.m_fGlobalPitchBend.store (1.25f);
          s.m_bGlobalPitchBendCentred.store (false);
      },
      noNotes, [] (Processor& p) { p.engine.m_settingsObject.m_iBendRange.store (5); } },
    // The notes' start centres the bend: it is bent at the change, and moved while bent after it.
    { "GlobalPitchBendMovesWhileBent", nothing, [] (Processor& p) {
          auto& s = p.engine.m_settingsObject;
          s.m_fGlobalPitchBend.store (1.25f);
          s.m_bGlobalPitchBendCentred.store (false);
      },
      noNotes, [] (Processor& p) { p.engine.m_settingsObject.m_fGlobalPitchBend.store (0.8f); } },
    { "PitchWheelMessage", nothing, nothing,
      [] { return std::vector<VoiceRenderHarness::Event> { { kChangeAt, juce::MidiMessage::pitchWheel (1, 11000) } }; } },
    // Inside a host block of 17: the block's sub-blocks before and after the bend gather apart.
    { "PitchWheelInsideABlock", nothing, nothing,
      [] { return std::vector<VoiceRenderHarness::Event> { { kChangeAt + 7, juce::MidiMessage::pitchWheel (1, 4000) } }; } },
    { "BendRangeWhileCentred", nothing, [] (Processor& p) { p.engine.m_settingsObject.m_iBendRange.store (7); }, noNotes },
    // A bank left off: none of its values is read, but the voices' records meet them changed.
    { "GainAndCentsOfABankLeftOff", nothing, [] (Processor& p) {
          paramsOf (p).m_fOscGain_OscC->store (12.0f);
          paramsOf (p).m_fOscCents_OscC->store (31.0f);
      },
      noNotes },
    { "SecondBankPanWhileOn", [] (Processor& p) { p.setParameterText ("m_bOscOnOff_OscB", "On", false); },
      [] (Processor& p) { paramsOf (p).m_fOscPan_OscB->store (45.0f); }, noNotes },
    { "PortamentoOnAndOffAgain", nothing, [] (Processor& p) { paramsOf (p).m_fPortamento->store (150.0f); }, noNotes,
      [] (Processor& p) { paramsOf (p).m_fPortamento->store (0.0f); } },
    { "SamplerOnAndOffAgain", nothing, [] (Processor& p) { paramsOf (p).m_bSamplerOnOff->store (1.0f); }, noNotes,
      [] (Processor& p) { paramsOf (p).m_bSamplerOnOff->store (0.0f); } },
    { "MatrixRoutesSpread", nothing, [] (Processor& p) { VoiceScenarios::route (p, 1, "LFO1", "OscASpread", "40"); }, noNotes },
    { "MatrixRoutesPitch", nothing, [] (Processor& p) { VoiceScenarios::route (p, 1, "LFO1", "Pitch", "10"); }, noNotes },
    { "MatrixRoutesPan", nothing, [] (Processor& p) { VoiceScenarios::route (p, 1, "LFO1", "OscAPan", "60"); }, noNotes },
    { "MatrixRoutesGain", nothing, [] (Processor& p) { VoiceScenarios::route (p, 1, "MSEG2Env", "OscAGain", "-40"); }, noNotes },
    { "MatrixRoutesVoiceGain", nothing, [] (Processor& p) { VoiceScenarios::route (p, 1, "LFO1", "VoiceGain", "50"); }, noNotes },
    { "MatrixRoutingCleared", [] (Processor& p) { VoiceScenarios::route (p, 1, "LFO1", "OscAPan", "60"); },
      [] (Processor& p) { p.setParameterText ("m_fModMatVal1", "0", false); }, noNotes, nullptr, false },
    { "NoteRelease", nothing, nothing,
      [] {
          return std::vector<VoiceRenderHarness::Event> { { kChangeAt, juce::MidiMessage::noteOff (1, 52) },
                                                          { kChangeAt, juce::MidiMessage::noteOff (1, 64) } };
      } },
    { "NoteRestartedOnItsVoice", nothing, nothing,
      [] { return std::vector<VoiceRenderHarness::Event> { { kChangeAt, juce::MidiMessage::noteOn (1, 55, (juce::uint8) 90) } }; } },
    { "NoteSteal", nothing, nothing,
      [] {
          std::vector<VoiceRenderHarness::Event> events;
          for (int n = 0; n < 10; ++n)
              events.push_back ({ kChangeAt, juce::MidiMessage::noteOn (1, 72 + n, (juce::uint8) (60 + n)) });
          return events;
      } },
    // The same with the banks' sum over all voices sent to bus 1 beside the filter: an old note's
    // tail is added into it, and once the tail ends its banks add nothing more.
    { "NoteRestartedOnItsVoiceWithTheSumHeard", sumHeard, nothing,
      [] { return std::vector<VoiceRenderHarness::Event> { { kChangeAt, juce::MidiMessage::noteOn (1, 55, (juce::uint8) 90) } }; } },
    { "NoteStealWithTheSumHeard", sumHeard, nothing, stealingNotes },
    { "NoteStealOfASecondBankWithTheSumHeard",
      [] (Processor& p) {
          sumHeard (p);
          p.setParameterText ("m_bOscOnOff_OscB", "On", false);
          p.setParameterText ("m_uOscRouting1_OscB", "FXBus1", false);
      },
      [] (Processor& p) { p.setParameterText ("m_bOscOnOff_OscB", "Off", false); }, stealingNotes },
    { "LegatoNote", [] (Processor& p) {
          p.setParameterText ("m_uPolyMode", "Mono", false);
          p.setParameterText ("m_bLegatoMode", "On", false);
      },
      nothing,
      [] { return std::vector<VoiceRenderHarness::Event> { { kChangeAt, juce::MidiMessage::noteOn (1, 62, (juce::uint8) 80) } }; } },
    { "SampleRate", nothing, [] (Processor& p) {
          p.releaseResources();
          p.prepareToPlay (96000.0, 512);
      },
      noNotes },
    { "StateRestoreOfAnotherPatch", nothing, [] (Processor& p) {
          auto other = VoiceRenderHarness::makeProcessor (48000.0, 512);
          VoiceScenarios::setUp (*other, VoiceScenarios::Scenario::typicalPatch);
          other->setParameterText ("m_fOscPan_OscA", "-25", false);
          other->setParameterText ("m_fOscGain_OscA", "70", false);
          juce::MemoryBlock state;
          other->getStateInformation (state);
          p.setStateInformation (state.getData(), (int) state.getSize());
      },
      noNotes },
};

struct Case
{
    const VoiceChange* change;
    int block;
};

void PrintTo (const Case& c, std::ostream* os) { *os << c.change->name << " in blocks of " << c.block; }

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const auto& c : voiceChanges)
        for (int block : { 1, 17 })
            cases.push_back ({ &c, block });
    return cases;
}

// Every voice forgets what it kept: its next call works the set-up out afresh.
void forgetKept (Processor& p)
{
    for (auto* v : p.engine.poly.singleNotes)
        if (v != nullptr)
            v->forgetSteadyPanGains();
}

bool anyKept (Processor& p)
{
    for (auto* v : p.engine.poly.singleNotes)
        if (v != nullptr && v->isVoiceActive() && v->keepsSteadyPanGains())
            return true;
    return false;
}

// Voices that sound, and those of them that kept their steady record at the last call.
struct Records
{
    int sounding = 0, kept = 0;
};

Records recordsOf (Processor& p)
{
    Records r;
    for (auto* v : p.engine.poly.singleNotes)
        if (v != nullptr && v->isVoiceActive())
        {
            ++r.sounding;
            r.kept += v->keepsSteadyVoice() ? 1 : 0;
        }
    return r;
}

VoiceRenderHarness::Render renderCase (const Case& c, bool afresh, bool* kept, Records* recordsBefore = nullptr)
{
    auto p = VoiceRenderHarness::makeProcessor (48000.0, 512);
    VoiceScenarios::setUp (*p, VoiceScenarios::Scenario::typicalPatch);
    c.change->setUp (*p);
    std::vector<VoiceRenderHarness::Event> events;
    for (int note : VoiceScenarios::eightNotes())
        events.push_back ({ 0, juce::MidiMessage::noteOn (1, note, (juce::uint8) (70 + note % 20)) });
    for (auto& e : c.change->notesAtChange())
        events.push_back (e);
    if (afresh)
        forgetKept (*p);
    // The change lands between the two calls around kChangeAt (a whole number of blocks).
    const int changeAt = (kChangeAt / c.block) * c.block;
    for (auto& e : events)
        if (e.sample == kChangeAt)
            e.sample = changeAt;
    return VoiceRenderHarness::render (*p, events, kLength, c.block, [&] (int done) {
        // Before the change or, where a routing moved the ramps until then, at the end.
        if (kept != nullptr && (done == changeAt || done == kLength))
            *kept = *kept || anyKept (*p);
        if (recordsBefore != nullptr && done == changeAt)
            *recordsBefore = recordsOf (*p);
        if (done == changeAt)
            c.change->change (*p);
        if (done == changeAt + 4 * c.block && c.change->changeBack != nullptr)
            c.change->changeBack (*p);
        if (afresh)
            forgetKept (*p);
    });
}

class VoiceInputChangeBetweenCalls : public ::testing::TestWithParam<Case>
{
};
} // namespace

TEST_P (VoiceInputChangeBetweenCalls, RendersAsAVoiceThatWorksItsSetUpOutAtEveryCall)
{
    const auto& c = GetParam();
    bool kept = false;
    Records recordsBefore;
    const auto held = renderCase (c, false, &kept, &recordsBefore);
    const auto afresh = renderCase (c, true, nullptr);
    // The kept values were in use when the input moved (or once it had), or the case tests nothing.
    EXPECT_TRUE (kept) << c.change->name;
    // Every voice of the held chord renders from its record up to the change, where the patch allows one.
    EXPECT_GT (recordsBefore.sounding, 0) << c.change->name;
    EXPECT_EQ (recordsBefore.kept, c.change->recordBefore ? recordsBefore.sounding : 0) << c.change->name;
    ASSERT_EQ (held.left.size(), afresh.left.size());
    double energy = 0.0;
    for (float x : held.left)
        energy += (double) x * x;
    EXPECT_GT (energy, 1e-3) << "the chord sounds";
    EXPECT_EQ (std::memcmp (held.left.data(), afresh.left.data(), held.left.size() * sizeof (float)), 0) << c.change->name;
    EXPECT_EQ (std::memcmp (held.right.data(), afresh.right.data(), held.right.size() * sizeof (float)), 0) << c.change->name;
}

INSTANTIATE_TEST_SUITE_P (HeldChord, VoiceInputChangeBetweenCalls, ::testing::ValuesIn (allCases()),
                          [] (const testing::TestParamInfo<Case>& param) {
                              return std::string (param.param.change->name) + "Block" + std::to_string (param.param.block);
                          });

// A voice taken while it sounds fades its old note out beside the new one; once that tail has
// ended the voice renders from its record again, as the voices never taken do. A tail of a bank
// no longer rendered adds nothing where that bank's buffer is clear, which a host block of the
// prepared size leaves it (a shorter one clears its part alone, and the record waits).
TEST (VoiceInputChangeBetweenCallsTable, VoicesTakenWhileTheySoundKeepTheirRecordOnceTheTailsEnd)
{
    struct Stolen
    {
        const char* name;
        void (*setUp) (Processor&);
        void (*change) (Processor&); // at the change
        std::vector<int> blocks;
    };
    const Stolen cases[] = {
        { "OneBank", sumHeard, nothing, { 1, 17, 512 } },
        { "ASecondBankTurnedOffAtTheSteal",
          [] (Processor& p) {
              sumHeard (p);
              p.setParameterText ("m_bOscOnOff_OscB", "On", false);
          },
          [] (Processor& p) { p.setParameterText ("m_bOscOnOff_OscB", "Off", false); }, { 512 } },
    };
    for (const auto& c : cases)
        for (int block : c.blocks)
        {
            auto p = VoiceRenderHarness::makeProcessor (48000.0, 512);
            VoiceScenarios::setUp (*p, VoiceScenarios::Scenario::typicalPatch);
            c.setUp (*p);
            std::vector<VoiceRenderHarness::Event> events;
            for (int note : VoiceScenarios::eightNotes())
                events.push_back (VoiceRenderHarness::on (0, note));
            const int changeAt = (kChangeAt / block) * block;
            for (auto e : stealingNotes())
                events.push_back ({ changeAt, e.message });
            int tails = 0;
            VoiceRenderHarness::render (*p, events, 4608, block, [&] (int done) {
                if (done == changeAt)
                    c.change (*p);
                for (auto* v : p->engine.poly.singleNotes)
                    tails += v != nullptr && v->tail.active ? 1 : 0;
            });
            EXPECT_GT (tails, 0) << c.name << ", blocks of " << block << ": the stolen voices fade their old notes out";
            const Records records = recordsOf (*p);
            // The eight held notes and the ten new ones, two of the held taken.
            EXPECT_EQ (records.sounding, 16) << c.name << ", blocks of " << block;
            EXPECT_EQ (records.kept, records.sounding) << c.name << ", blocks of " << block;
        }
}

// A bank left off is not asked to follow its table while nothing about the table moves; an edit of
// it must still reach every held voice, and the bank's change must end.
TEST (VoiceInputChangeBetweenCallsTable, ABankLeftOffTakesItsEditedTableInEveryHeldVoice)
{
    for (int block : { 1, 17, 64 })
    {
        auto p = VoiceRenderHarness::makeProcessor (48000.0, 512);
        VoiceScenarios::setUp (*p, VoiceScenarios::Scenario::typicalPatch);
        std::vector<VoiceRenderHarness::Event> events;
        for (int note : VoiceScenarios::eightNotes())
            events.push_back (VoiceRenderHarness::on (0, note));
        std::shared_ptr<CQUOXWaveTable> edited;
        VoiceRenderHarness::render (*p, events, 4800, block, [&] (int done) {
            if (done == (kChangeAt / block) * block)
                edited = VoiceRenderHarness::editBankToSine (*p, 1, 3);
        });
        ASSERT_NE (edited, nullptr);
        auto& bank = p->getOscillatorBank (1);
        EXPECT_EQ (bank.getCurrentWaveTable(), edited) << "block " << block;
        EXPECT_FALSE (bank.fadeRunning.load()) << "block " << block;
        int held = 0;
        for (auto* v : p->engine.poly.singleNotes)
            if (v != nullptr && v->isVoiceActive())
            {
                ++held;
                EXPECT_EQ (v->bankWaveTable[1], edited) << "block " << block;
            }
        EXPECT_EQ (held, 8);
    }
}
