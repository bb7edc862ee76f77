// A voice whose phase offset moves tells the oscilloscope so through its bank's flag: every call
// that moves the offset leaves the flag up, whether the editor took it down before the call or
// left it up, and a voice that reads the flag before raising it must never leave it down.
#include "bench/voice/VoiceScenarios.h"
#include "engine/voice/CQUOXSingleNote.h"
#include "tests/engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

namespace
{
struct FlagCase
{
    const char* name;
    int block;
    bool editorTakesItDown; // before every call, as the editor's draw does
    int voices;
};

class PhaseOffsetViewFlag : public ::testing::TestWithParam<FlagCase>
{
};

TEST_P (PhaseOffsetViewFlag, EveryCallThatMovesTheOffsetLeavesTheFlagUp)
{
    const auto& c = GetParam();
    auto p = VoiceRenderHarness::makeProcessor (48000.0, c.block);
    VoiceScenarios::route (*p, 1, "LFO1", "OscAPhase", "40");
    std::vector<VoiceRenderHarness::Event> events;
    for (int k = 0; k < c.voices; ++k)
        events.push_back (VoiceRenderHarness::on (0, 48 + 4 * k));
    auto& bank = p->getOscillatorBank (0);
    auto& voices = p->engine.poly.synthesiser.voices;
    std::vector<float> before (voices.size(), 0.0f);
    auto offsets = [&] (std::vector<float>& into) {
        for (size_t i = 0; i < voices.size(); ++i)
            if (auto* note = dynamic_cast<CQUOXSingleNote*> (voices[i].get()))
                into[i] = note->bankPhaseOffset[0].load();
    };
    int moved = 0;
    VoiceRenderHarness::render (*p, events, 48 * c.block, c.block, [&] (int end) {
        std::vector<float> after (voices.size(), 0.0f);
        offsets (after);
        const bool changed = after != before;
        // The first calls start the notes (and raise every view); the offsets move from then on.
        if (end > 2 * c.block && changed)
        {
            ++moved;
            EXPECT_TRUE (bank.oscilloscopePositionChanged.load()) << "call ending at " << end;
        }
        before = after;
        if (c.editorTakesItDown || end <= 2 * c.block)
            bank.oscilloscopePositionChanged.store (false);
    });
    // The routing moves the offsets through the render, or the test shows nothing.
    EXPECT_GT (moved, 20);
}

const FlagCase flagCases[] = {
    { "OneVoiceFlagTakenDown", 512, true, 1 },
    { "EightVoicesFlagTakenDown", 512, true, 8 },
    { "SmallBlocksFlagTakenDown", 64, true, 3 },
    { "FlagLeftUp", 512, false, 4 },
};

INSTANTIATE_TEST_SUITE_P (Calls, PhaseOffsetViewFlag, ::testing::ValuesIn (flagCases),
                          [] (const auto& tested) { return std::string (tested.param.name); });
} // namespace
