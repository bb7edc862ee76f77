// The poly passes by the voices' note and velocity lanes while the lanes' mark stands and no
// voice's note, velocity or voice number moved since it last saw them hold their values. Whatever
// moves between two calls (a note started, stolen, restarted with another velocity, a legato note,
// a new preparation, lanes written by someone else), every voice's lanes must hold its note and
// velocity over each block it renders, at every host block size.
#include "engine/voice/CQUOXXperience.h"
#include "tests/engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace
{
using namespace VoiceRenderHarness;
using Processor = QUOXAudioProcessor;

// Not used as it stands for blocks of 17 or 64, which don't divide 480; the test rounds it down to
// the start of a call.
constexpr int kChangeAt = 480;
constexpr int kLength = 1200;

// One way to disturb the lanes. setUp runs before the render, eventsAtChange supplies MIDI for the
// call that starts at the change, and between acts on the processor just before that call, or is
// null when the events alone make the change.
struct LaneChange
{
    const char* name;
    void (*setUp) (Processor&);
    // The sample positions given here are placeholders: the test overwrites each with the rounded
    // change position.
    std::vector<Event> (*eventsAtChange)();
    // Between two calls at kChangeAt, after the events of the call before.
    void (*between) (Processor&) = nullptr;
};

const LaneChange laneChanges[] = {
    { "NewNoteOnAFreeVoice", nothing, [] { return std::vector<Event> { on (kChangeAt, 71, 1, 33) }; } },
    { "NoteRestartedWithAnotherVelocity", nothing, [] { return std::vector<Event> { on (kChangeAt, 52, 1, 12) }; } },
    { "NoteReleasedAndAnotherStarted", nothing,
      [] { return std::vector<Event> { off (kChangeAt, 64), on (kChangeAt, 77, 1, 99) }; } },
    { "NotesStolen", nothing,
      [] {
          std::vector<Event> events;
          // Notes 80 to 91 lie above the chord's 48 to 76, so a lane left over from the note a
          // voice held before cannot match the new one.
          for (int n = 0; n < 12; ++n)
              events.push_back (on (kChangeAt, 80 + n, 1, 20 + 5 * n));
          return events;
      } },
    { "LegatoNote", [] (Processor& p) {
          p.setParameterText ("m_uPolyMode", "Mono", false);
          p.setParameterText ("m_bLegatoMode", "On", false);
      },
      [] { return std::vector<Event> { on (kChangeAt, 62, 1, 45) }; } },
    { "PreparedAgainAtAnotherRate", nothing, noEvents, [] (Processor& p) {
          p.releaseResources();
          p.prepareToPlay (96000.0, 512);
      } },
    { "PreparedAgainForLongerBlocks", nothing, noEvents, [] (Processor& p) {
          p.releaseResources();
          p.prepareToPlay (48000.0, 4096);
      } },
    { "LanesWrittenFromOutside", nothing, noEvents, [] (Processor& p) {
          auto& rb = p.engine.m_settingsObject.m_routingBuffers;
          // Velocity 3 is played by no note here (the chord uses 60 to 109), so a lane left as
          // written cannot pass by chance.
          for (int v = 0; v < RoutingBuffers::kNumVoices; ++v)
              rb.fillNoteLanes (v, 5.0f + (float) v, 3.0f, 0, rb.numSamples);
      } },
    { "VoiceNoteMovedWithoutAnEvent", nothing, noEvents, [] (Processor& p) {
          // The voice is changed directly, so a refresh driven by note events alone would leave
          // its lanes 7 semitones behind.
          for (auto* v : p.engine.poly.singleNotes)
              if (v != nullptr && v->isVoiceActive())
                  v->modNote += 7;
      } },
    { "VoiceVelocityMovedWithoutAnEvent", nothing, noEvents, [] (Processor& p) {
          // A whole number never equals 127 minus itself, so every active voice's velocity really
          // moves: 60 becomes 67.
          for (auto* v : p.engine.poly.singleNotes)
              if (v != nullptr && v->isVoiceActive())
                  v->modVelocity = 127 - v->modVelocity;
      } },
};

struct Case
{
    // Points into the static laneChanges array, which outlives the test parameters.
    const LaneChange* change;
    int block;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// without it a failing parameter would be printed as raw bytes.
void PrintTo (const Case& c, std::ostream* os) { *os << c.change->name << " in blocks of " << c.block; }

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const auto& c : laneChanges)
        for (int block : { 1, 17, 64 })
            cases.push_back ({ &c, block });
    return cases;
}

class NoteLanesBetweenCalls : public ::testing::TestWithParam<Case>
{
};
} // namespace

TEST_P (NoteLanesBetweenCalls, EveryVoiceLanesHoldItsNoteAndVelocity)
{
    const auto& c = GetParam();
    auto p = makeProcessor (48000.0, 512);
    c.change->setUp (*p);
    std::vector<Event> events;
    for (int k = 0; k < 8; ++k)
        events.push_back (on (0, 48 + 4 * k, 1, 60 + 7 * k));
    // The callback sees only multiples of the block size, so the change must fall on one for the
    // equality test below to hold: 480 becomes 476 for blocks of 17 and 448 for blocks of 64.
    const int changeAt = (kChangeAt / c.block) * c.block;
    for (auto e : c.change->eventsAtChange())
    {
        e.sample = changeAt;
        events.push_back (e);
    }
    auto& rb = p->engine.m_settingsObject.m_routingBuffers;
    int failures = 0;
    int checkedVoices = 0;
    // Runs after each call with the number of samples rendered so far, so the lanes still hold the
    // block just played, from done - n up to done.
    render (*p, events, kLength, c.block, [&] (int done) {
        const int n = rb.numSamples;
        for (const auto* v : p->engine.poly.singleNotes)
        {
            // Five failures end the checking, which keeps a broken lane from flooding the log at a
            // block size of 1.
            if (v == nullptr || ! v->isVoiceActive() || failures >= 5)
                continue;
            ++checkedVoices;
            const float* note = rb.perVoiceNoteBuffers[(size_t) v->voiceNumber].getReadPointer (0);
            const float* velocity = rb.perVoiceVelocityBuffers[(size_t) v->voiceNumber].getReadPointer (0);
            // One mismatch per voice and call is reported, the first; the comparison is exact
            // because the lanes hold whole numbers as floats.
            for (int i = 0; i < n; ++i)
                if (note[i] != (float) v->modNote || velocity[i] != (float) v->modVelocity)
                {
                    ADD_FAILURE() << "voice " << v->voiceNumber << " lanes hold " << note[i] << "/" << velocity[i] << " for "
                                  << v->modNote << "/" << v->modVelocity << " at sample " << (done - n + i);
                    ++failures;
                    break;
                }
        }
        // This must come after the check: a note or velocity moved first would be compared with
        // lanes rendered before the move.
        if (done == changeAt && c.change->between != nullptr)
            c.change->between (*p);
    });
    // Without an active voice the loop above would compare nothing and the test would pass empty.
    EXPECT_GT (checkedVoices, 0);
}

INSTANTIATE_TEST_SUITE_P (Changes, NoteLanesBetweenCalls, ::testing::ValuesIn (allCases()),
                          [] (const ::testing::TestParamInfo<Case>& param) {
                              return std::string (param.param.change->name) + "_Block" + std::to_string (param.param.block);
                          });
