// On a table of one position every morph plays that position, however the voices' renders are
// split and joined around the cycles where a moving position takes its targets.
#include "bench/voice/ModulationPathScenarios.h"
#include "tests/engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
VoiceRenderHarness::Render renderChord (const ModulationPathScenarios::Routing& routing, bool modulated, int block, int length)
{
    auto p = VoiceRenderHarness::makeProcessor (48000.0, 512);
    std::vector<VoiceRenderHarness::Event> events;
    for (int note : ModulationPathScenarios::setUp (*p, routing, modulated))
        events.push_back (VoiceRenderHarness::on (0, note));
    return VoiceRenderHarness::render (*p, events, length, block);
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), sizeof (float) * a.size()) == 0;
}
} // namespace

// A chord spread over three octaves (so its voices play different copies of the position, and
// each voice's render starts from the copy another voice took last) with LFO 2 on the position
// plays what the chord plays with the position still, bit for bit, in host blocks of every kind.
TEST (OnePositionTableRender, AMovingPositionPlaysWhatAStillPositionPlays)
{
    constexpr int kLength = 9000;
    for (int unison : { 1, 7 })
    {
        const ModulationPathScenarios::Routing routing { "PositionOnInitTable", "OscAWTPos", unison };
        for (int block : { 1, 17, 64, 512 })
        {
            const auto still = renderChord (routing, false, block, kLength);
            const auto moving = renderChord (routing, true, block, kLength);
            float peak = 0.0f;
            for (float x : still.left)
                peak = std::max (peak, std::abs (x));
            ASSERT_GT (peak, 0.01f) << "the chord sounds";
            EXPECT_TRUE (sameBits (still.left, moving.left) && sameBits (still.right, moving.right))
                << "unison " << unison << ", blocks of " << block;
        }
    }
}
