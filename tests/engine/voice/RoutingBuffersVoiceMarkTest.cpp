// The per-block resize clears a voice's sources and envelopes only for the voices the renderer
// marks (with those whose envelope rows were taken, or left not marked clear). That holds only
// while every voice that writes one of those buffers is in the mark: after every block of a busy
// play (chords that end and rest, notes stolen, every bank, the noise and the sampler, a ringing
// filter), no buffer the next resize passes by may hold anything.
#include "bench/voice/VoiceScenarios.h"
#include "engine/voice/CQUOXXperience.h"
#include "tests/engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
using namespace VoiceRenderHarness;

struct MarkPlay
{
    const char* name;
    std::vector<std::pair<const char*, const char*>> parameters;
};
} // namespace

TEST (RoutingBuffersVoiceMark, NoBufferTheNextResizePassesByHoldsAnything)
{
    const MarkPlay plays[] = {
        { "init patch", {} },
        { "every bank, noise and sampler",
          { { "m_bOscOnOff_OscB", "On" }, { "m_bOscOnOff_OscC", "On" }, { "m_bOscOnOff_OscD", "On" }, { "m_bNoiseOnOff", "On" },
            { "m_bSamplerOnOff", "On" } } },
        { "ringing filter", { { "m_uOscRouting1_OscA", "Filter1" }, { "m_bOnOff_Filter1", "On" }, { "m_fFilterReso_Filter1", "95" } } },
    };
    // Twenty notes on sixteen voices steal four; the chord ends and its voices come to rest before
    // new notes take some of them again.
    std::vector<Event> events;
    for (int k = 0; k < 20; ++k)
        events.push_back (on (3 * k, 40 + k));
    for (int k = 0; k < 20; ++k)
        events.push_back (off (2000 + 7 * k, 40 + k));
    for (int k = 0; k < 3; ++k)
    {
        events.push_back (on (30000 + 11 * k, 60 + 4 * k));
        events.push_back (off (33000 + 5 * k, 60 + 4 * k));
    }
    constexpr int kLength = 36000;
    for (const auto& play : plays)
        for (const auto& [prepared, block] : { std::pair { 512, 1 }, std::pair { 512, 17 }, std::pair { 1, 1 }, std::pair { 64, 64 } })
        {
            SCOPED_TRACE (::testing::Message() << play.name << ", prepared " << prepared << ", block " << block);
            auto p = makeProcessor (48000.0, prepared);
            for (const auto& [id, text] : play.parameters)
            {
                ASSERT_NE (p->parameterState.getParameter (id), nullptr) << id;
                p->setParameterText (id, text, false);
            }
            auto& rb = p->engine.m_settingsObject.m_routingBuffers;
            int failures = 0;
            render (*p, events, kLength, block, [&] (int done) {
                const uint32_t visited = rb.voicesClearedByNextResize();
                for (int v = 0; v < RoutingBuffers::kNumVoices && failures < 5; ++v)
                    if ((visited >> v & 1u) == 0)
                        for (const auto* b : rb.voiceSourceBuffers[(size_t) v])
                            if (! b->hasBeenCleared())
                            {
                                ADD_FAILURE() << "voice " << v << " holds a written buffer after sample " << done;
                                ++failures;
                                break;
                            }
            });
        }
}

// The renderer marks only its voices' sources, and the resize looks at an envelope buffer only
// where its flag row was taken (or left not marked clear): every envelope buffer is written with
// its row taken, a held envelope's row left standing between calls included. After every block of
// a held chord (its rows standing), of notes released and stolen (their held steps failing), no
// source or envelope buffer the next resize passes by may hold anything.
TEST (RoutingBuffersVoiceMark, NoSourceOrEnvelopeBufferTheNextResizePassesByHoldsAnything)
{
    struct EnvelopePlay
    {
        const char* name;
        bool typicalPatch;
        int releaseAt; // the chord's notes end here, a few samples apart
    };
    const EnvelopePlay plays[] = {
        { "init patch, chord released", false, 20000 },
        { "typical patch, chord held", true, 1 << 30 },
        { "typical patch, chord released", true, 20000 },
    };
    constexpr int kLength = 30000;
    for (const auto& play : plays)
        for (const auto& [prepared, block] :
             { std::pair { 512, 1 }, std::pair { 512, 17 }, std::pair { 1, 1 }, std::pair { 64, 64 }, std::pair { 512, 64 } })
        {
            SCOPED_TRACE (::testing::Message() << play.name << ", prepared " << prepared << ", block " << block);
            auto p = makeProcessor (48000.0, prepared);
            if (play.typicalPatch)
                VoiceScenarios::setUp (*p, VoiceScenarios::Scenario::typicalPatch);
            std::vector<Event> events;
            int k = 0;
            for (int note : VoiceScenarios::eightNotes())
            {
                events.push_back (on (k, note));
                if (play.releaseAt < kLength)
                    events.push_back (off (play.releaseAt + 3 * k, note));
                ++k;
            }
            // Twelve more notes, the last four stealing voices of the chord.
            for (int n = 0; n < 12; ++n)
                events.push_back (on (25000 + 5 * n, 30 + n));
            auto& rb = p->engine.m_settingsObject.m_routingBuffers;
            int failures = 0;
            bool rowsStood = false;
            render (*p, events, kLength, block, [&] (int done) {
                rowsStood = rowsStood || (done > 4800 && done < 20000 && rb.standingRowsInPlay());
                const uint32_t sources = rb.voiceSourcesClearedByNextResize();
                for (int v = 0; v < RoutingBuffers::kNumVoices && failures < 5; ++v)
                {
                    if ((sources >> v & 1u) == 0)
                        for (int g = 0; g < 4 + 1 + 1; ++g)
                            if (! rb.voiceSourceBuffers[(size_t) v][(size_t) g]->hasBeenCleared())
                            {
                                ADD_FAILURE() << "voice " << v << " holds a written source after sample " << done;
                                ++failures;
                            }
                    for (int m = 0; m < 5; ++m)
                        if ((rb.envelopesClearedByNextResize (m) >> v & 1u) == 0
                            && ! rb.perVoiceMSEGBuffers[(size_t) m][(size_t) v].hasBeenCleared())
                        {
                            ADD_FAILURE() << "voice " << v << " holds MSEG " << m + 1 << " after sample " << done;
                            ++failures;
                        }
                }
            });
            // The held chord's envelopes hold through the middle of the play: their rows stand
            // between calls at every block length, or the case tests nothing of them.
            if (play.typicalPatch)
            {
                EXPECT_TRUE (rowsStood);
            }
        }
}
