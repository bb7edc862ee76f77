// A routing whose source is the same for every voice is evaluated once per sample for all voices;
// the knobs still show a source value for every sounding voice, as they do for a source of each
// voice's own.
#include "bench/voice/VoiceScenarios.h"
#include "tests/engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

namespace
{
using VoiceScenarios::Scenario;

struct KnobCase
{
    Scenario scenario;
    int slot;   // matrix slot index (0 for slot 1)
    int source; // matrix source number of that slot
    bool sameForEveryVoice;
    const char* name;
};

const KnobCase knobCases[] = {
    { Scenario::pitchVibrato, 0, 9, true, "global LFO on the pitch" },
    { Scenario::centsVibrato, 0, 9, true, "global LFO on the cents" },
    { Scenario::perVoiceVibrato, 0, 9, false, "per-voice LFO on the pitch" },
    { Scenario::typicalPositionLFO, 0, 9, true, "global LFO on the wavetable position" },
    { Scenario::typicalEnvelopeAndPosition, 1, 5, false, "per-voice envelope on the filter cutoff" },
};
} // namespace

TEST (SharedVoiceModulation, EverySoundingVoiceShowsItsSourceValue)
{
    for (const auto& c : knobCases)
    {
        auto p = VoiceRenderHarness::makeProcessor (48000.0, 512);
        std::vector<VoiceRenderHarness::Event> events;
        for (int note : VoiceScenarios::setUp (*p, c.scenario))
            events.push_back (VoiceRenderHarness::on (0, note));
        // 0.3 s: the 5 Hz LFO is well away from its start value.
        VoiceRenderHarness::render (*p, events, 14400, 512);
        auto& settings = p->engine.m_settingsObject;
        const int voices = (int) events.size();
        float minimum = 2.0f, maximum = -2.0f;
        for (int v = 0; v < voices; ++v)
        {
            const float shown = settings.sourceDisplayValues[c.slot][c.source][v].load();
            EXPECT_NE (shown, 0.0f) << c.name << ", voice " << v;
            EXPECT_LE (std::abs (shown), 1.0f) << c.name << ", voice " << v;
            minimum = juce::jmin (minimum, shown);
            maximum = juce::jmax (maximum, shown);
        }
        if (c.sameForEveryVoice)
        {
            EXPECT_EQ (minimum, maximum) << c.name << ": one value serves every voice at the end of the block";
        }
    }
}
