// The envelope players of a held chord keep their held step from one call to the next while the
// shape stands, and take it without reading their display entries while no entry changed; the
// idle voices, found resting and their players not playing, are not looked at again until a note
// or a player begins to play. Every input that can end or move the hold or wake an idle voice or
// player, changed between two calls, must give what is worked out afresh at every call, to the
// bit: the sound and the display entries the editors read, from the same processor and history
// with the kept steps (or the kept idle players, or the kept resting voices) dropped before each call.
#include "bench/voice/VoiceScenarios.h"
#include "engine/modulation/CQUOXSettings.h"
#include "engine/voice/CQUOXSingleNote.h"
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

constexpr int kChangeAt = 4800; // 100 ms of a held chord: every envelope holds at its sustain by then
constexpr int kLength = 9600;

CQUOXSettings& settingsOf (Processor& p) { return p.engine.m_settingsObject; }

// Edits MSEG 1's edited copy as an editor does (under its lock, with the hand-over raised).
template <typename Edit>
void editEnvelope (Processor& p, Edit edit)
{
    auto& edited = settingsOf (p).m_MSEGData_changed[0];
    const juce::ScopedLock lock (edited.editLock);
    edit (edited);
    edited.needsRecalc = 1;
}

struct HoldChange
{
    const char* name;
    void (*setUp) (Processor&);  // the patch before the notes (the typical patch is set already)
    void (*change) (Processor&); // at kChangeAt, between two calls
    std::vector<VoiceRenderHarness::Event> (*notesAtChange)();
};

std::vector<VoiceRenderHarness::Event> noNotes() { return {}; }

void lowerSustain (Processor& p) { p.setParameterText ("m_fSustainLevel_MSEG1", "40", false); }

const HoldChange holdChanges[] = {
    { "NoChange", lowerSustain, nothing, noNotes },
    { "NoteRelease", lowerSustain, nothing,
      [] {
          return std::vector<VoiceRenderHarness::Event> { VoiceRenderHarness::off (kChangeAt, 52), VoiceRenderHarness::off (kChangeAt, 64) };
      } },
    // Every player fades out fast from where it holds; a note-off waits for the fade.
    { "AllNotesCutShort", lowerSustain, [] (Processor& p) { p.engine.poly.synthesiser.allNotesOff (0, false); }, noNotes },
    // Within a block of 64 the note-offs split it: the held part before them is rendered alone.
    { "NoteReleaseWithinABlock", lowerSustain, nothing,
      [] {
          return std::vector<VoiceRenderHarness::Event> { VoiceRenderHarness::off (kChangeAt + 40, 52),
                                                          VoiceRenderHarness::off (kChangeAt + 40, 64) };
      } },
    // A controller that moves nothing splits the block after its first sample: that sample is
    // rendered alone, then the rest.
    { "BlockSplitAfterItsFirstSample", lowerSustain, nothing,
      [] { return std::vector<VoiceRenderHarness::Event> { { kChangeAt + 1, juce::MidiMessage::controllerEvent (1, 20, 64) } }; } },
    // The keys go up under the pedal (the players hold on), then the pedal lets them go.
    { "SustainPedalHoldsReleasedKeys", lowerSustain, nothing,
      [] {
          std::vector<VoiceRenderHarness::Event> events { { kChangeAt, juce::MidiMessage::controllerEvent (1, 64, 127) } };
          for (int note : VoiceScenarios::eightNotes())
              events.push_back (VoiceRenderHarness::off (kChangeAt + 17, note));
          events.push_back ({ kChangeAt + 2400, juce::MidiMessage::controllerEvent (1, 64, 0) });
          return events;
      } },
    { "NoteRestartedOnItsVoice", lowerSustain, nothing,
      [] { return std::vector<VoiceRenderHarness::Event> { VoiceRenderHarness::on (kChangeAt, 55, 1, 90) }; } },
    { "NoteSteal", lowerSustain, nothing,
      [] {
          std::vector<VoiceRenderHarness::Event> events;
          for (int n = 0; n < 10; ++n)
              events.push_back (VoiceRenderHarness::on (kChangeAt, 72 + n, 1, 60 + n));
          return events;
      } },
    { "LegatoNote",
      [] (Processor& p) {
          lowerSustain (p);
          p.setParameterText ("m_uPolyMode", "Mono", false);
          p.setParameterText ("m_bLegatoMode", "On", false);
      },
      nothing, [] { return std::vector<VoiceRenderHarness::Event> { VoiceRenderHarness::on (kChangeAt, 62, 1, 80) }; } },
    { "SustainHostAutomation", lowerSustain, [] (Processor& p) { p.setParameterText ("m_fSustainLevel_MSEG1", "75", false); },
      noNotes },
    { "ReleaseTimeHostAutomation", lowerSustain, [] (Processor& p) { p.setParameterText ("m_fReleaseTime_MSEG1", "900", false); },
      noNotes },
    { "SustainPointEditedAndHandedOver", lowerSustain,
      [] (Processor& p) {
          editEnvelope (p, [] (CQUOXMSEGData& d) {
              for (auto& point : d.controlPoints)
                  if (point.isSustain)
                      point.yVal = 0.25;
          });
      },
      noNotes },
    // The engine's own writes to the audio copy (a re-timing) raise the rebuild request there and
    // leave the display entries alone.
    { "AudioCopyChangedWithItsRebuildAsked", lowerSustain,
      [] (Processor& p) {
          auto& audio = settingsOf (p).m_MSEGData[0];
          for (auto& point : audio.controlPoints)
              if (point.isSustain)
                  point.yVal = 0.8;
          audio.needsRecalc = 1;
      },
      noNotes },
    { "LoopTurnedOnAndHandedOver", lowerSustain, [] (Processor& p) { editEnvelope (p, [] (CQUOXMSEGData& d) { d.loopEnabled = true; }); },
      noNotes },
    { "MatrixRoutesSustain", lowerSustain, [] (Processor& p) { VoiceScenarios::route (p, 1, "LFO1", "MSEG1Sustain", "30"); }, noNotes },
    { "MatrixRoutesRelease", lowerSustain, [] (Processor& p) { VoiceScenarios::route (p, 1, "ModWheel", "MSEG1Release", "30"); },
      noNotes },
    // A global LFO leaves the voice loop nothing to do; made per-voice, or given a modulated rate,
    // it runs there again.
    { "GlobalLFOMadePerVoice",
      [] (Processor& p) {
          lowerSustain (p);
          VoiceScenarios::route (p, 1, "LFO1", "OscAPan", "50");
      },
      [] (Processor& p) { p.setParameterText ("m_bLFOPerVoice_LFO1", "On", false); }, noNotes },
    { "GlobalLFORateRouted",
      [] (Processor& p) {
          lowerSustain (p);
          VoiceScenarios::route (p, 1, "LFO1", "OscAPan", "50");
      },
      [] (Processor& p) { VoiceScenarios::route (p, 2, "LFO2", "LFO1Frequency", "40"); }, noNotes },
    // The held rows of an envelope no longer played must not outlast it.
    { "FilterEnvelopeLeavesThePath", lowerSustain, [] (Processor& p) { p.setParameterText ("m_uVCFEnv_Filter1", "MSEG1", false); },
      noNotes },
    { "SecondEnvelopeTakenIntoThePath", lowerSustain,
      [] (Processor& p) { VoiceScenarios::route (p, 1, "MSEG2Env", "Filter1Cutoff", "40"); }, noNotes },
    { "DisplayEntriesClearedOnBothCopies", lowerSustain,
      [] (Processor& p) {
          for (auto* d : { &settingsOf (p).m_MSEGData[0], &settingsOf (p).m_MSEGData_changed[0] })
              for (int slot = 0; slot < CQUOXMSEGData::kNumDisplaySlots; ++slot)
                  d->setDisplayEntryIdle (slot);
      },
      noNotes },
    { "SampleRate", lowerSustain,
      [] (Processor& p) {
          p.releaseResources();
          p.prepareToPlay (96000.0, 512);
      },
      noNotes },
    // A prepare for the very block length the held rows were written for.
    { "PreparedAgainForBlocksOf64", lowerSustain,
      [] (Processor& p) {
          p.releaseResources();
          p.prepareToPlay (48000.0, 64);
      },
      noNotes },
    // A player of an idle voice started by a writer of its own, outside the voice manager.
    { "PlayerOfAnIdleVoiceStartedDirectly", lowerSustain,
      [] (Processor& p) {
          auto& voices = p.engine.poly.synthesiser.voices;
          auto* v = static_cast<CQUOXSingleNote*> (voices[voices.size() - 1].get());
          v->vca.envelopes[0].start();
          v->vca.envelopes[1].start();
      },
      noNotes },
    // An envelope taken into the path while the key is held has players that never started; a
    // legato note sets the one voice's player playing without starting it, two calls later.
    { "LegatoNoteWakesAnEnvelopeTakenIntoThePath",
      [] (Processor& p) {
          lowerSustain (p);
          p.setParameterText ("m_uPolyMode", "Mono", false);
          p.setParameterText ("m_bLegatoMode", "On", false);
      },
      [] (Processor& p) { p.setParameterText ("m_uVCFEnv_Filter1", "MSEG3", false); },
      [] { return std::vector<VoiceRenderHarness::Event> { VoiceRenderHarness::on (kChangeAt + 128, 62, 1, 80) }; } },
    { "NoteOnAnIdleVoice", lowerSustain, nothing,
      [] { return std::vector<VoiceRenderHarness::Event> { VoiceRenderHarness::on (kChangeAt, 74, 1, 90) }; } },
    { "StateRestoreOfAnotherPatch", lowerSustain,
      [] (Processor& p) {
          auto other = VoiceRenderHarness::makeProcessor (48000.0, 512);
          VoiceScenarios::setUp (*other, VoiceScenarios::Scenario::typicalPatch);
          other->setParameterText ("m_fSustainLevel_MSEG1", "60", false);
          juce::MemoryBlock state;
          other->getStateInformation (state);
          p.setStateInformation (state.getData(), (int) state.getSize());
      },
      noNotes },
};

struct Case
{
    const HoldChange* change;
    int block;
};

void PrintTo (const Case& c, std::ostream* os) { *os << c.change->name << " in blocks of " << c.block; }

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const auto& c : holdChanges)
        for (int block : { 1, 17, 64 })
            cases.push_back ({ &c, block });
    return cases;
}

struct Played
{
    VoiceRenderHarness::Render sound;
    std::vector<int32_t> displays; // MSEG 1 and 2's entries in both copies, after every call
    std::vector<float> envelopeRows; // every voice's five envelope rows over the block, after every call
    std::vector<uint8_t> envelopeFlags; // their flags and clear marks
};

// What the block's envelope rows hold once it is done: the levels, the running flags and whether
// each buffer is marked clear (held rows left standing between calls must show nothing else).
void appendEnvelopeRows (Processor& p, int block, Played& out)
{
    auto& rb = settingsOf (p).m_routingBuffers;
    for (int m = 0; m < 5; ++m)
        for (int v = 0; v < RoutingBuffers::kNumVoices; ++v)
        {
            const auto& b = rb.perVoiceMSEGBuffers[(size_t) m][(size_t) v];
            for (int i = 0; i < block; ++i)
            {
                out.envelopeRows.push_back (b.getSample (0, i));
                out.envelopeFlags.push_back (rb.msegActive (m, v)[i]);
            }
            out.envelopeFlags.push_back (b.hasBeenCleared() ? 1 : 0);
        }
}

void appendDisplays (Processor& p, std::vector<int32_t>& out)
{
    auto& s = settingsOf (p);
    for (int m = 0; m < 2; ++m)
        for (auto* d : { &s.m_MSEGData[m], &s.m_MSEGData_changed[m] })
            for (int slot = 0; slot < CQUOXMSEGData::kNumDisplaySlots; ++slot)
            {
                out.push_back (d->displaySegment[slot].load());
                out.push_back (d->displayPosition[slot].load());
                out.push_back (d->displayLength[slot].load());
                out.push_back (d->displayActive[slot].load());
            }
}

// What a run drops before every call, to work it out afresh.
enum class Afresh
{
    nothing,
    keptHolds,
    idlePlayers,
    restingVoices
};

void forget (QUOXSynthesiser& synthesiser, Afresh afresh)
{
    if (afresh == Afresh::keptHolds)
        synthesiser.forgetKeptHolds();
    if (afresh == Afresh::idlePlayers)
        synthesiser.forgetIdlePlayers();
    if (afresh == Afresh::restingVoices)
        synthesiser.forgetRestingVoices();
}

Played play (const Case& c, Afresh afresh, bool* kept)
{
    auto p = VoiceRenderHarness::makeProcessor (48000.0, 512);
    VoiceScenarios::setUp (*p, VoiceScenarios::Scenario::typicalPatch);
    c.change->setUp (*p);
    auto& synthesiser = p->engine.poly.synthesiser;
    std::vector<VoiceRenderHarness::Event> events;
    for (int note : VoiceScenarios::eightNotes())
        events.push_back (VoiceRenderHarness::on (0, note, 1, 70 + note % 20));
    // The change lands between the two calls around kChangeAt (a whole number of blocks).
    const int changeAt = (kChangeAt / c.block) * c.block;
    for (auto e : c.change->notesAtChange())
    {
        e.sample = changeAt + (e.sample - kChangeAt);
        events.push_back (e);
    }
    forget (synthesiser, afresh);
    Played out;
    out.sound = VoiceRenderHarness::render (*p, events, kLength, c.block, [&] (int done) {
        appendDisplays (*p, out.displays);
        appendEnvelopeRows (*p, c.block, out);
        if (kept != nullptr && done == changeAt)
            *kept = afresh == Afresh::nothing && synthesiser.keepsHeldEnvelopes() && synthesiser.keepsIdlePlayers()
                    && synthesiser.keepsRestingVoices();
        if (done == changeAt)
            c.change->change (*p);
        forget (synthesiser, afresh);
    });
    return out;
}

class HeldEnvelopeBetweenCalls : public ::testing::TestWithParam<Case>
{
};

void expectSamePlay (const Played& held, const Played& afresh)
{
    ASSERT_EQ (held.sound.left.size(), afresh.sound.left.size());
    double energy = 0.0;
    for (float x : held.sound.left)
        energy += (double) x * x;
    EXPECT_GT (energy, 1e-3) << "the chord sounds";
    EXPECT_EQ (std::memcmp (held.sound.left.data(), afresh.sound.left.data(), held.sound.left.size() * sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (held.sound.right.data(), afresh.sound.right.data(), held.sound.right.size() * sizeof (float)), 0);
    EXPECT_TRUE (held.displays == afresh.displays) << "the display entries the editors read";
    EXPECT_TRUE (held.envelopeFlags == afresh.envelopeFlags) << "the envelope rows' flags and clear marks";
    ASSERT_EQ (held.envelopeRows.size(), afresh.envelopeRows.size());
    EXPECT_EQ (std::memcmp (held.envelopeRows.data(), afresh.envelopeRows.data(), held.envelopeRows.size() * sizeof (float)), 0)
        << "the envelope rows";
}
} // namespace

TEST_P (HeldEnvelopeBetweenCalls, PlaysAsPlayersThatWorkTheirHoldOutAtEveryCall)
{
    const auto& c = GetParam();
    bool kept = false;
    const auto held = play (c, Afresh::nothing, &kept);
    // The kept steps, idle players and resting voices were in use when the input moved, or the
    // case tests nothing.
    EXPECT_TRUE (kept) << c.change->name;
    expectSamePlay (held, play (c, Afresh::keptHolds, nullptr));
}

TEST_P (HeldEnvelopeBetweenCalls, PlaysAsPlayersAllLookedAtEveryCall)
{
    const auto& c = GetParam();
    expectSamePlay (play (c, Afresh::nothing, nullptr), play (c, Afresh::idlePlayers, nullptr));
}

TEST_P (HeldEnvelopeBetweenCalls, PlaysAsVoicesAllAskedWhetherTheyRestAtEveryCall)
{
    const auto& c = GetParam();
    expectSamePlay (play (c, Afresh::nothing, nullptr), play (c, Afresh::restingVoices, nullptr));
}

INSTANTIATE_TEST_SUITE_P (HeldChord, HeldEnvelopeBetweenCalls, ::testing::ValuesIn (allCases()),
                          [] (const testing::TestParamInfo<Case>& param) {
                              return std::string (param.param.change->name) + "Block" + std::to_string (param.param.block);
                          });
