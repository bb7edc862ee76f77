// A voice whose note ended and whose envelopes stopped skips its renders until a note starts: the
// next note it plays (started as a new note, taken over in mono legato or from a held chord) must
// sound as the same note on an engine where that voice never played.
#include "engine/voice/CQUOXSingleNote.h"
#include "tests/engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace
{
using namespace VoiceRenderHarness;

struct RestCase
{
    const char* name;
    const char* polyMode;
    int block;
    std::vector<Event> before; // the notes that end and leave their voices resting
    std::vector<Event> after;  // the notes played once they rest
};

void PrintTo (const RestCase& c, std::ostream* os) { *os << c.name; }

constexpr int kRestFrom = 48000;
constexpr int kLength = kRestFrom + 4096;

const std::vector<Event> chordEnds { on (0, 60), on (10, 64), on (20, 67), off (3000, 60), off (3000, 64), off (3000, 67) };

std::vector<RestCase> restCases()
{
    const std::vector<Event> newNotes { on (kRestFrom + 5, 62), on (kRestFrom + 700, 69), off (kRestFrom + 2000, 62) };
    // Released and pressed again while a key is held: mono legato hands the voice the held note.
    const std::vector<Event> heldKeys { on (kRestFrom + 3, 55), on (kRestFrom + 400, 59), off (kRestFrom + 900, 59) };
    return {
        { "NewNotesBlocksOf1", "Poly16", 1, chordEnds, newNotes },
        { "NewNotesBlocksOf17", "Poly16", 17, chordEnds, newNotes },
        { "NewNotesBlocksOf512", "Poly16", 512, chordEnds, newNotes },
        { "MonoHeldKeyBlocksOf1", "Mono", 1, { on (0, 48), off (2000, 48) }, heldKeys },
        { "MonoHeldKeyBlocksOf64", "Mono", 64, { on (0, 48), off (2000, 48) }, heldKeys },
    };
}

Render play (const RestCase& c, bool withEarlierNotes)
{
    auto p = makeProcessor (48000.0, c.block);
    p->setParameterText ("m_uPolyMode", c.polyMode, false);
    if (juce::String (c.polyMode) == "Mono")
        p->setParameterText ("m_bLegatoMode", "On", false);
    std::vector<Event> events = withEarlierNotes ? c.before : std::vector<Event> {};
    events.insert (events.end(), c.after.begin(), c.after.end());
    return render (*p, events, kLength, c.block, [&] (int done) {
        // The last block that ends before the later notes.
        if (! withEarlierNotes || done > kRestFrom || done + c.block <= kRestFrom)
            return;
        // The earlier notes have ended: every voice rests.
        for (auto* v : p->engine.poly.singleNotes)
        {
            ASSERT_FALSE (v->isVoiceActive());
            for (const auto& e : v->vca.envelopes)
                ASSERT_FALSE (e.active);
        }
    });
}

class CQUOXSingleNoteRest : public ::testing::TestWithParam<RestCase>
{
};
} // namespace

TEST_P (CQUOXSingleNoteRest, NoteAfterTheRestSoundsAsOnAVoiceThatNeverPlayed)
{
    const auto& c = GetParam();
    const auto rested = play (c, true);
    const auto fresh = play (c, false);
    double energy = 0.0;
    for (size_t i = (size_t) kRestFrom; i < (size_t) kLength; ++i)
    {
        ASSERT_EQ (rested.left[i], fresh.left[i]) << "sample " << i;
        ASSERT_EQ (rested.right[i], fresh.right[i]) << "sample " << i;
        energy += (double) fresh.left[i] * fresh.left[i];
    }
    EXPECT_GT (energy, 1.0); // the later notes sound
}

INSTANTIATE_TEST_SUITE_P (Cases, CQUOXSingleNoteRest, ::testing::ValuesIn (restCases()),
                          [] (const ::testing::TestParamInfo<RestCase>& info) { return std::string (info.param.name); });

// A voice that rested, plays again and is stolen (its note is cleared at once) keeps rendering its
// fast release: over the first millisecond it still sounds as the same notes with no steal.
TEST (CQUOXSingleNoteRest, StolenVoiceThatHadRestedFadesOut)
{
    constexpr int kSteal = kRestFrom + 1200;
    std::vector<Event> events = chordEnds;
    for (const auto& e : { on (kRestFrom + 1, 50), on (kRestFrom + 300, 53), on (kRestFrom + 600, 57), on (kRestFrom + 900, 60),
                           on (kSteal, 64) })
        events.push_back (e);
    for (const int block : { 1, 64 })
    {
        SCOPED_TRACE (block);
        auto renderIn = [&] (const char* polyMode) {
            auto p = makeProcessor (48000.0, block);
            p->setParameterText ("m_uPolyMode", polyMode, false);
            return render (*p, events, kSteal + 2048, block);
        };
        const auto stolen = renderIn ("Poly4"), kept = renderIn ("Poly16");
        for (size_t i = (size_t) kRestFrom; i < (size_t) kSteal; ++i)
            ASSERT_EQ (stolen.left[i], kept.left[i]) << "sample " << i;
        std::vector<float> difference (kept.left.size());
        for (size_t i = 0; i < difference.size(); ++i)
            difference[i] = stolen.left[i] - kept.left[i];
        // The 20 ms release has lost 5 % of the stolen note after 1 ms; a cut voice would leave its
        // whole signal, about a third of the five notes' level, as the difference.
        const double level = rms (kept.left, (size_t) kSteal, (size_t) kSteal + 48);
        ASSERT_GT (level, 0.01);
        EXPECT_LT (rms (difference, (size_t) kSteal, (size_t) kSteal + 48), 0.1 * level);
        // And it does end.
        EXPECT_GT (rms (difference, (size_t) kSteal + 1200, (size_t) kSteal + 2048), 0.1 * level);
    }
}
