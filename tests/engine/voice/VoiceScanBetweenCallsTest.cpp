// The synthesiser keeps its scan for the oldest, newest and oldest held voice while no voice's
// note, note-on order or key state moved. Whatever moves them between two calls or within a call
// (a note started, released, stolen, ended, handed a held key in legato, a pedal holding a
// released key, a voice written to directly, a new preparation), the numbers it gives must be
// those of an engine that scans afresh at every block, and so must the sound.
#include "engine/voice/CQUOXSingleNote.h"
#include "tests/engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

namespace
{
using namespace VoiceRenderHarness;
using Processor = QUOXAudioProcessor;

constexpr int kChangeAt = 480;
constexpr int kLength = 1400;

struct ScanChange
{
    const char* name;
    void (*setUp) (Processor&);
    std::vector<Event> (*eventsAtChange)();
    // Between two calls at kChangeAt, after the events of the call before.
    void (*between) (Processor&) = nullptr;
};

CQUOXSingleNote* oldestSounding (Processor& p)
{
    CQUOXSingleNote* oldest = nullptr;
    for (auto* v : p.engine.poly.singleNotes)
        if (v->isVoiceActive() && (oldest == nullptr || v->noteOnTime < oldest->noteOnTime))
            oldest = v;
    return oldest;
}

Event pedal (int sample, bool down) { return { sample, juce::MidiMessage::controllerEvent (1, 64, down ? 127 : 0) }; }

const ScanChange scanChanges[] = {
    { "NoteStartedOnAFreeVoice", nothing, [] { return std::vector<Event> { on (kChangeAt, 71) }; } },
    { "OldestKeyReleased", nothing, [] { return std::vector<Event> { off (kChangeAt, 48) }; } },
    { "AllKeysReleased", nothing,
      [] {
          std::vector<Event> events;
          for (int k = 0; k < 4; ++k)
              events.push_back (off (kChangeAt, 48 + 4 * k));
          return events;
      } },
    { "KeyReleasedUnderTheSustainPedal", nothing, [] { return std::vector<Event> { pedal (kChangeAt, true), off (kChangeAt, 48) }; } },
    { "NotesStolen", nothing,
      [] {
          std::vector<Event> events;
          for (int n = 0; n < 14; ++n)
              events.push_back (on (kChangeAt, 70 + n));
          return events;
      } },
    { "FourVoicePolyStealsTheOldest", [] (Processor& p) { p.setParameterText ("m_uPolyMode", "Poly4", false); },
      [] { return std::vector<Event> { on (kChangeAt, 75) }; } },
    { "LegatoReturnsToTheHeldKey",
      [] (Processor& p) {
          p.setParameterText ("m_uPolyMode", "Mono", false);
          p.setParameterText ("m_bLegatoMode", "On", false);
      },
      [] { return std::vector<Event> { off (kChangeAt, 60) }; } },
    { "VoicesStoppedAtOnce", nothing, noEvents, [] (Processor& p) { p.engine.poly.stopAllVoices (false); } },
    { "VoicesReleasedWithTails", nothing, noEvents, [] (Processor& p) { p.engine.poly.synthesiser.allNotesOff (0, true); } },
    { "OldestVoiceNoteClearedDirectly", nothing, noEvents, [] (Processor& p) { oldestSounding (p)->currentNote = -1; } },
    { "OldestVoiceEndedByItself", nothing, noEvents, [] (Processor& p) { oldestSounding (p)->clearCurrentNote(); } },
    { "NoteOnOrderRewrittenDirectly", nothing, noEvents, [] (Processor& p) { oldestSounding (p)->noteOnTime = 100000u; } },
    { "KeyStateRewrittenDirectly", nothing, noEvents, [] (Processor& p) { oldestSounding (p)->keyDown = false; } },
    { "PreparedAgainAtAnotherRate", nothing, noEvents,
      [] (Processor& p) {
          p.releaseResources();
          p.prepareToPlay (96000.0, 512);
      } },
};

struct Case
{
    const ScanChange* change;
    int block;
};

void PrintTo (const Case& c, std::ostream* os) { *os << c.change->name << " in blocks of " << c.block; }

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const auto& c : scanChanges)
        for (int block : { 1, 17, 64 })
            cases.push_back ({ &c, block });
    return cases;
}

struct Found
{
    int oldest, newest, oldestKeyDown;
    bool operator== (const Found& o) const { return oldest == o.oldest && newest == o.newest && oldestKeyDown == o.oldestKeyDown; }
};

std::ostream& operator<< (std::ostream& os, const Found& f)
{
    return os << "oldest " << f.oldest << ", newest " << f.newest << ", oldest held " << f.oldestKeyDown;
}

Found found (Processor& p)
{
    const auto& s = p.engine.poly.synthesiser;
    return { s.oldestVoiceNumber, s.newestVoiceNumber.load(), s.oldestKeyDownVoiceNumber };
}

class VoiceScanBetweenCalls : public ::testing::TestWithParam<Case>
{
};
} // namespace

TEST_P (VoiceScanBetweenCalls, FindsWhatAFreshScanFinds)
{
    const auto& c = GetParam();
    std::vector<Event> events;
    // Four keys one after another, the first of them pressed again later on the same voice count.
    for (int k = 0; k < 4; ++k)
        events.push_back (on (3 * k, 48 + 4 * k, 1, 60 + 7 * k));
    const int changeAt = (kChangeAt / c.block) * c.block;
    for (auto e : c.change->eventsAtChange())
    {
        e.sample = changeAt;
        events.push_back (e);
    }
    // The keys of the legato case: the higher one plays, the lower is held under it.
    if (std::strcmp (c.change->name, "LegatoReturnsToTheHeldKey") == 0)
        events = { on (0, 55), on (40, 60), off (changeAt, 60) };

    auto kept = makeProcessor (48000.0, 512), fresh = makeProcessor (48000.0, 512);
    c.change->setUp (*kept);
    c.change->setUp (*fresh);

    // The fresh engine drops its scan before every call; both take the change at the same point.
    std::vector<Found> freshFound;
    auto freshRender = render (*fresh, events, kLength, c.block, [&] (int done) {
        freshFound.push_back (found (*fresh));
        if (done == changeAt && c.change->between != nullptr)
            c.change->between (*fresh);
        fresh->engine.poly.synthesiser.forgetVoiceScan();
    });
    int call = 0, failures = 0, keptCalls = 0;
    auto keptRender = render (*kept, events, kLength, c.block, [&] (int done) {
        const auto f = found (*kept);
        if (! (f == freshFound[(size_t) call]) && failures++ < 5)
            ADD_FAILURE() << "after the call ending at " << done << ": " << f << ", a fresh scan " << freshFound[(size_t) call];
        keptCalls += kept->engine.poly.synthesiser.keepsVoiceScan() ? 1 : 0;
        ++call;
        if (done == changeAt && c.change->between != nullptr)
            c.change->between (*kept);
    });
    EXPECT_GT (keptCalls, 0);
    EXPECT_EQ (0, std::memcmp (keptRender.left.data(), freshRender.left.data(), sizeof (float) * (size_t) kLength));
    EXPECT_EQ (0, std::memcmp (keptRender.right.data(), freshRender.right.data(), sizeof (float) * (size_t) kLength));
}

INSTANTIATE_TEST_SUITE_P (Changes, VoiceScanBetweenCalls, ::testing::ValuesIn (allCases()),
                          [] (const ::testing::TestParamInfo<Case>& param) {
                              return std::string (param.param.change->name) + "_Block" + std::to_string (param.param.block);
                          });

// A field moves its revision only when its value changes, and every changing write moves it.
TEST (VoiceStateField, EveryChangingWriteMovesTheRevision)
{
    struct Write
    {
        int value;
        bool moves;
    };
    const Write writes[] = { { -1, false }, { 60, true }, { 60, false }, { 61, true }, { -1, true }, { -1, false } };
    VoiceStateField<int> field { -1 };
    for (const auto& w : writes)
    {
        const uint32_t before = quoxVoiceStateRevision.load();
        field = w.value;
        EXPECT_EQ (field.load(), w.value);
        EXPECT_EQ (quoxVoiceStateRevision.load() != before, w.moves) << "writing " << w.value;
    }
}
