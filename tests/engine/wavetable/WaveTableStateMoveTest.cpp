/*
 * Builds two equal tables for each case, gives both the same selection and the same half-done
 * fade, then sends one through moveVoiceStateOn and the other through renderForVoice. Afterwards
 * it compares the two return values and a snapshot of six per-voice fields from each table. The
 * seeding has to come before the calls, since the comparison is about what each call makes of a
 * state already under way.
 */
#include "OscillatorTestSignals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

using namespace oscillator_test;

namespace
{
struct VoiceState
{
    float morphStart, transformValueStart, morphEnd, transformValueEnd;
    int transformTypeStart, transformTypeEnd;
};

VoiceState stateOf (const CQUOXWaveTable& t, int voice)
{
    // Voices -1 and kNumVoices would index outside the arrays here. They give an all-zero state
    // for both tables, so in those cases the return value is what the test really compares.
    if (voice < 0 || voice >= CQUOXWaveTable::kNumVoices)
        return {};
    return { t.morphStart[voice], t.transformValueStart[voice], t.morphEnd[voice], t.transformValueEnd[voice],
             t.transformTypeStart[voice], t.transformTypeEnd[voice] };
}

bool sameBits (const VoiceState& a, const VoiceState& b)
{
    // The floats go into arrays of their own so that memcmp sees four adjacent values. Comparing
    // bytes instead of using == lets a NaN match the same NaN and tells 0.0f from -0.0f.
    const float fa[] = { a.morphStart, a.transformValueStart, a.morphEnd, a.transformValueEnd };
    const float fb[] = { b.morphStart, b.transformValueStart, b.morphEnd, b.transformValueEnd };
    return std::memcmp (fa, fb, sizeof (fa)) == 0 && a.transformTypeStart == b.transformTypeStart && a.transformTypeEnd == b.transformTypeEnd;
}
} // namespace

// The state move of a cycle that renders nothing, against renderForVoice's call of no samples on
// a twin table: the same state, bit for bit, and the same answer, for morphs and transform values
// of every kind, a table followed by its selection, and the calls that move nothing.
TEST (WaveTableStateMove, MovesTheStateAsARenderOfNoSamples)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        int positions, voice, slots, channels;
        float morph, transformValue;
        int transformType;
        bool follow, multiSelect;
    };
    const Case cases[] = {
        { "a morph inside the table", 4, 3, 1, 2, 0.37f, 0.0f, 0, false, false },
        { "a morph on one position", 1, 0, 7, 2, 0.9f, 0.0f, 0, false, false },
        { "a morph out of range", 4, 1, 1, 2, 1.5f, 0.25f, 3, false, false },
        { "a negative morph", 4, 1, 1, 2, -0.5f, 0.25f, 3, false, false },
        { "a NaN morph", 4, 2, 1, 2, nan, 0.5f, 2, false, false },
        { "an infinite transform value", 4, 2, 1, 2, 0.5f, inf, 2, false, false },
        { "the selected position followed", 4, 5, 1, 2, 0.2f, 0.0f, 0, true, false },
        { "a multiple selection followed", 4, 5, 1, 2, 0.6f, 0.0f, 0, true, true },
        { "a selection on one position", 1, 5, 1, 2, 0.6f, 0.0f, 0, true, true },
        { "no slots", 4, 3, 0, 2, 0.4f, 0.0f, 0, false, false },
        { "a voice below the range", 4, -1, 1, 2, 0.4f, 0.0f, 0, false, false },
        { "a voice above the range", 4, CQUOXWaveTable::kNumVoices, 1, 2, 0.4f, 0.0f, 0, false, false },
        { "a target of one channel", 4, 3, 1, 1, 0.4f, 0.0f, 0, false, false },
        { "a table of no positions", 0, 3, 1, 2, 0.4f, 0.0f, 0, false, false },
    };
    CQUOXOscillator osc;
    auto settings = makeWavetableOscillator (osc, 64);
    for (const auto& c : cases)
    {
        std::vector<std::vector<float>> cycles ((size_t) c.positions, sawCycle());
        auto moved = makeTable (settings.get(), cycles), rendered = makeTable (settings.get(), cycles);
        juce::AudioBuffer<float> target (c.channels, 32);
        for (auto* t : { moved.get(), rendered.get() })
        {
            // The range 1 to 3 surrounds the selected position 2 and fits a table of four
            // positions. On a table of one position all three values lie past its end.
            t->selectedWTPos = 2;
            t->multiSelect = c.multiSelect;
            t->multiSelectBegin = 1;
            t->multiSelectEnd = 3;
            // A state under way before the move: a fade from one morph and transform to another.
            if (c.voice >= 0 && c.voice < CQUOXWaveTable::kNumVoices)
            {
                // Start and end differ in each pair, so a field that was skipped, cleared or
                // swapped with its partner shows up in the snapshot.
                t->morphStart[c.voice] = 0.1f;
                t->morphEnd[c.voice] = 0.2f;
                t->transformValueStart[c.voice] = 0.3f;
                t->transformValueEnd[c.voice] = 0.4f;
                t->transformTypeStart[c.voice] = 1;
                t->transformTypeEnd[c.voice] = 2;
            }
        }
        const bool movedAnswer = moved->moveVoiceStateOn (c.voice, c.slots, target, c.morph, c.transformValue, c.transformType, c.follow);
        // The 4 and the 0 are start sample and sample count; the start lies inside the 32-sample
        // buffer.
        const bool renderedAnswer = rendered->renderForVoice (osc, c.slots, target, 4, 0, c.morph, c.transformValue, false, 0, c.voice,
                                                              false, true, c.transformType, 0, 0, nullptr, nullptr, c.follow);
        EXPECT_EQ (movedAnswer, renderedAnswer) << c.name;
        EXPECT_TRUE (sameBits (stateOf (*moved, c.voice), stateOf (*rendered, c.voice))) << c.name;
    }
}
