#include "OscillatorTestSignals.h"

#include "engine/wavetable/QUOXWavetableKernels.h"
#include "engine/wavetable/VoiceCrossfadeRamps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace oscillator_test;

namespace
{
using K = QUOXWavetableKernels;

::testing::AssertionResult holdsWeights (const float* got, float start, float step, int len)
{
    if (got == nullptr)
        return ::testing::AssertionFailure() << "no ramp";
    std::vector<float> expected ((size_t) len);
    K::crossfadeWeights (expected.data(), len, start, step);
    for (int i = 0; i < len; ++i)
        if (std::memcmp (got + i, expected.data() + i, sizeof (float)) != 0)
            return ::testing::AssertionFailure() << "weight " << i << " is " << got[i] << " instead of " << expected[(size_t) i];
    return ::testing::AssertionSuccess();
}
} // namespace

// Runs asked for one after another, each answered with crossfadeWeights' own values from 0: a
// cycle's short first piece and the whole cycles after it, runs of another step or voice, a run
// longer than the fade, and the longest run kept.
TEST (VoiceCrossfadeRamps, EveryRunHoldsTheWeightsOfItsStep)
{
    struct Call
    {
        int voice;
        float step;
        int len, fadeLength;
    };
    const float step61 = 1.0f / 61.0f, step60 = 1.0f / 60.0f, step2044 = 1.0f / 2044.0f;
    const Call calls[] = {
        { 0, step61, 10, 61 },   // the first piece of a cut cycle
        { 0, step61, 65, 61 },   // the whole cycle after it
        { 0, step61, 69, 61 },   // held to its spare
        { 0, step61, 70, 61 },   // longer than held
        { 0, step60, 64, 60 },   // another step
        { 1, step61, 64, 61 },   // another voice
        { 0, step60, 66, 60 },   // voice 0's own ramp is still its own
        { 15, step61, 300, 61 }, // far past the fade's end
        { 3, step2044, 2048, 2044 }, // the longest run kept
        { 3, step2044, 1500, 2044 },
        { 3, step61, 5, 3000 },  // a fade longer than a ramp
        { 1, step61, 64, 61 },
    };
    VoiceCrossfadeRamps ramps;
    ramps.reserve();
    for (const auto& c : calls)
        EXPECT_TRUE (holdsWeights (ramps.fromZero (c.voice, c.step, c.len, c.fadeLength), 0.0f, c.step, c.len))
            << "voice " << c.voice << ", step " << c.step << ", " << c.len << " weights of a fade of " << c.fadeLength;
}

// Where no ramp serves the caller writes its own: before the storage is reserved, for a voice out
// of range, and for runs longer than a ramp or of no samples.
TEST (VoiceCrossfadeRamps, RunsNoRampServesAreRefused)
{
    VoiceCrossfadeRamps ramps;
    EXPECT_EQ (ramps.fromZero (0, 0.01f, 64, 100), nullptr) << "not reserved";
    ramps.reserve();
    EXPECT_EQ (ramps.fromZero (-1, 0.01f, 64, 100), nullptr);
    EXPECT_EQ (ramps.fromZero (VoiceCrossfadeRamps::kVoices, 0.01f, 64, 100), nullptr);
    EXPECT_EQ (ramps.fromZero (0, 0.01f, VoiceCrossfadeRamps::kLongestRun + 1, 100), nullptr);
    EXPECT_EQ (ramps.fromZero (0, 0.01f, 0, 100), nullptr);
    EXPECT_TRUE (holdsWeights (ramps.fromZero (0, 0.01f, 64, 100), 0.0f, 0.01f, 64));
}

namespace
{
// A table of four positions and one slot whose phases run through the cycle.
struct FadedVoices
{
    FadedVoices() : settings (makeWavetableOscillator (osc, 4096))
    {
        for (int j = 0; j < 4096; ++j)
        {
            osc.phaseBufferData[0][j] = std::fmod (0.37f + 0.0071f * (float) j, 1.0f);
            osc.incrementBufferData[0][j] = 0.0071f;
        }
    }

    std::shared_ptr<CQUOXWaveTable> makeTable4 (int block)
    {
        return makeTable (settings.get(), { sineCycle (1.0f, 1), sawCycle(), sineCycle (0.5f, 3), sineCycle (0.8f, 2) }, block);
    }

    // One faded cycle of a voice: its state moved on to the morph, then a render of n samples from
    // start whose fade of fadeLength reaches count at its end.
    std::vector<float> cycle (CQUOXWaveTable& table, int voice, float morph, int start, int n, int fadeLength, int count)
    {
        juce::AudioBuffer<float> none (2, 0);
        table.renderForVoice (osc, 1, none, 0, 0, morph, 0.0f, false, 0, voice, false, true, 0, 0, 0, nullptr, nullptr, false);
        juce::AudioBuffer<float> out (2, start + n);
        out.clear();
        EXPECT_TRUE (table.renderForVoice (osc, 1, out, start, n, morph, 0.0f, false, 0, voice, false, false, 0, fadeLength, count,
                                           nullptr, nullptr, false));
        return std::vector<float> (out.getReadPointer (0) + start, out.getReadPointer (0) + start + n);
    }

    CQUOXOscillator osc;
    std::unique_ptr<CQUOXSettings> settings;
};
} // namespace

// Voices of a chord fade their cycles in turn on one table, each with its own cycle length: every
// render plays as the same voice's renders alone on a table of its own, whatever the other voices
// left in their ramps. Among the pieces: a cycle's short first piece, the rest of a fade the
// host's block cut, a cycle longer than a voice's ramp, and a preparation for another block size.
TEST (VoiceCrossfadeRamps, VoicesFadingInTurnPlayAsEachAlone)
{
    struct Piece
    {
        int voice;
        float morph;
        int start, n, fadeLength, count;
    };
    const Piece pieces[] = {
        { 0, 0.18f, 0, 20, 61, 20 },   { 0, 0.20f, 0, 65, 61, 65 },    { 1, 0.50f, 0, 97, 93, 97 },    { 0, 0.25f, 0, 65, 61, 65 },
        { 1, 0.55f, 3, 96, 93, 96 },   { 0, 0.30f, 0, 66, 61, 66 },    { 2, 0.70f, 0, 3000, 2996, 3000 },
        { 1, 0.45f, 0, 40, 93, 60 },   { 0, 0.35f, 0, 65, 61, 65 },    { 2, 0.72f, 0, 3000, 2996, 3000 },
        { 0, 0.40f, 0, 65, 61, 65 },   { -1, 0.0f, 0, 0, 0, 0 },       { 0, 0.45f, 0, 65, 61, 65 },
        { 1, 0.40f, 0, 97, 93, 97 },
    };
    FadedVoices voices;
    auto shared = voices.makeTable4 (4096);
    std::shared_ptr<CQUOXWaveTable> alone[3] = { voices.makeTable4 (4096), voices.makeTable4 (4096), voices.makeTable4 (4096) };
    // Every voice's state starts on its first morph on both tables.
    for (int v = 0; v < 3; ++v)
    {
        juce::AudioBuffer<float> none (2, 0);
        for (auto* t : { shared.get(), alone[v].get() })
            t->renderForVoice (voices.osc, 1, none, 0, 0, 0.1f, 0.0f, false, 0, v, true, true, 0, 0, 0, nullptr, nullptr, false);
    }
    int step = 0;
    for (const auto& p : pieces)
    {
        ++step;
        if (p.voice < 0)
        {
            shared->prepareToPlay (2048);
            for (auto& t : alone)
                t->prepareToPlay (2048);
            continue;
        }
        const auto got = voices.cycle (*shared, p.voice, p.morph, p.start, p.n, p.fadeLength, p.count);
        const auto expected = voices.cycle (*alone[p.voice], p.voice, p.morph, p.start, p.n, p.fadeLength, p.count);
        ASSERT_EQ (got.size(), expected.size());
        EXPECT_EQ (std::memcmp (got.data(), expected.data(), sizeof (float) * got.size()), 0) << "piece " << step << " of voice " << p.voice;
    }
}
