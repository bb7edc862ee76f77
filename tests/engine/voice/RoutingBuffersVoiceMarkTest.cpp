// The per-block resize clears a voice's sources and envelopes only for the voices the renderer
// marks (with those whose envelope rows were taken, or left not marked clear). That holds only
// while every voice that writes one of those buffers is in the mark: after every block of a busy
// play (chords that end and rest, notes stolen, every bank, the noise and the sampler, a ringing
// filter), no buffer the next resize passes by may hold anything.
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
