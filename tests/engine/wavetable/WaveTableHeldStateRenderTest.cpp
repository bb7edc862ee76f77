// A voice whose state holds on one position renders through renderHeldState, without the set-up of
// renderForVoice. Where it takes the render, the samples added and the table's state after it must
// be renderForVoice's, bit for bit; where it does not apply (a moving state, a neighbour weighed in,
// a regeneration due, a range to cut or to split) it must leave everything as it was, so that
// renderForVoice renders as before.
#include "OscillatorTestSignals.h"

#include "processor/QUOXAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>

using namespace oscillator_test;

namespace
{
struct HeldCase
{
    const char* name;
    int positions;
    float morph;      // the voice's state, jumped to
    float morphAfter; // a second state move (no jump) when it differs from morph
    int transformAfter; // a transform type the second move takes (0: none)
    int unison;
    int startSample;
    int numSamples;
    int regenerate; // a position whose regeneration is due, or -1
    bool invert;
    bool taken;
};

void PrintTo (const HeldCase& c, std::ostream* os) { *os << c.name; }

constexpr int kBlock = 512;

const HeldCase heldCases[] = {
    { "OnePositionUnisonSeven", 1, 0.0f, 0.0f, 0, 7, 3, 1, -1, false, true },
    { "OnePositionAnyMorphPlaysIt", 1, 0.6f, 0.6f, 0, 2, 0, 17, -1, true, true },
    { "FirstOfThree", 3, 0.0f, 0.0f, 0, 1, 5, 64, -1, false, true },
    { "MiddleOfThreeExactly", 3, 0.5f, 0.5f, 0, 4, 0, 64, -1, true, true },
    { "LastOfThree", 3, 1.0f, 1.0f, 0, 24, 1, 33, -1, false, true },
    { "BetweenTwoPositions", 3, 0.25f, 0.25f, 0, 7, 0, 16, -1, false, false },
    { "MorphMoving", 3, 0.0f, 1.0f, 0, 7, 0, 16, -1, false, false },
    { "TransformMoving", 1, 0.0f, 0.0f, 2, 7, 0, 16, -1, false, false },
    { "PlayedPositionRegenerates", 3, 0.5f, 0.5f, 0, 7, 0, 16, 1, false, false },
    { "NextPositionRegenerates", 3, 0.0f, 0.0f, 0, 7, 0, 16, 1, false, false },
    { "PositionBelowRegeneratesOnly", 3, 0.5f, 0.5f, 0, 7, 0, 16, 0, false, true },
    { "PastTheTarget", 1, 0.0f, 0.0f, 0, 7, 600, 100, -1, false, false },
    { "LongerThanOneStep", 1, 0.0f, 0.0f, 0, 3, 0, kBlock + 64, -1, false, false },
    { "MoreSlotsThanTheOscillator", 1, 0.0f, 0.0f, 0, 25, 0, 16, -1, false, false },
};

juce::AudioBuffer<float> filledTarget()
{
    // Other banks may be in the target already: the render adds.
    juce::AudioBuffer<float> out (2, 640);
    for (int ch = 0; ch < 2; ++ch)
        for (int j = 0; j < out.getNumSamples(); ++j)
            out.setSample (ch, j, 0.01f * (float) ((j * 7 + ch * 3) % 11) - 0.05f);
    return out;
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < 2; ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

class WaveTableHeldStateRender : public ::testing::TestWithParam<HeldCase>
{
protected:
    void SetUp() override
    {
        settings = makeWavetableOscillator (osc, 1024);
        // Every slot its own phases; slot 0's increment picks the copy.
        for (int k = 0; k < CQUOXOscillator::kNumSlots; ++k)
            for (int j = 0; j < 1024; ++j)
            {
                osc.phaseBufferData[k][j] = (float) std::fmod (0.037 * k + 0.0061 * j, 1.0);
                osc.incrementBufferData[k][j] = 0.0061f;
            }
    }

    std::shared_ptr<CQUOXWaveTable> tableFor (const HeldCase& c)
    {
        std::vector<std::vector<float>> cycles;
        for (int i = 0; i < c.positions; ++i)
            cycles.push_back (i % 2 == 0 ? sawCycle() : sineCycle (0.3f + 0.2f * (float) i, 3));
        auto table = makeTable (settings.get(), cycles, kBlock);
        // The voice's state: a jump to the morph, then the second move (a state update of no samples).
        juce::AudioBuffer<float> none (2, 1);
        table->renderForVoice (osc, 1, none, 0, 0, c.morph, 0.0f, false, 0, voice, true, true, 0, 0, 0, nullptr, nullptr, false);
        if (c.morphAfter != c.morph || c.transformAfter != 0)
            table->renderForVoice (osc, 1, none, 0, 0, c.morphAfter, c.transformAfter != 0 ? 40.0f : 0.0f, false, 0, voice, false,
                                   true, c.transformAfter, 0, 0, nullptr, nullptr, false);
        if (c.regenerate >= 0)
            table->positions[(size_t) c.regenerate].needsRegeneration = true;
        return table;
    }

    static constexpr int voice = 3;
    std::unique_ptr<CQUOXSettings> settings;
    CQUOXOscillator osc;
};
} // namespace

TEST_P (WaveTableHeldStateRender, RendersAHeldStateAsRenderForVoiceAndLeavesTheRestToIt)
{
    const auto& c = GetParam();
    auto held = tableFor (c);
    auto full = tableFor (c);
    auto heldOut = filledTarget();
    auto fullOut = filledTarget();
    const auto before = filledTarget();

    bool heldChanged = false, fullChanged = false;
    const bool taken = held->renderHeldState (osc, c.unison, heldOut, c.startSample, c.numSamples, c.invert, 0, voice, &heldChanged);
    ASSERT_EQ (taken, c.taken);
    if (! taken)
    {
        // Nothing written, nothing regenerated, no copy chosen.
        EXPECT_TRUE (sameSamples (heldOut, before));
        EXPECT_FALSE (heldChanged);
        if (c.regenerate >= 0)
            EXPECT_TRUE (held->positions[(size_t) c.regenerate].needsRegeneration.load());
        EXPECT_EQ (held->lastTableIndex[0].load(), full->lastTableIndex[0].load());
        // renderForVoice then renders as it would have.
        held->renderForVoice (osc, c.unison, heldOut, c.startSample, c.numSamples, c.morph, 0.0f, c.invert, 0, voice, false, false,
                              0, 0, 0, nullptr, &heldChanged, false);
    }
    full->renderForVoice (osc, c.unison, fullOut, c.startSample, c.numSamples, c.morph, 0.0f, c.invert, 0, voice, false, false, 0,
                          0, 0, nullptr, &fullChanged, false);
    EXPECT_TRUE (sameSamples (heldOut, fullOut));
    if (taken)
        EXPECT_FALSE (sameSamples (heldOut, before)); // it did render something
    EXPECT_EQ (heldChanged, fullChanged);
    EXPECT_EQ (held->lastTableIndex[0].load(), full->lastTableIndex[0].load());
    EXPECT_EQ (held->lastTableIndex[1].load(), full->lastTableIndex[1].load());
    for (int i = 0; i < c.positions; ++i)
        EXPECT_EQ (held->positions[(size_t) i].needsRegeneration.load(), full->positions[(size_t) i].needsRegeneration.load()) << i;
    EXPECT_EQ (held->morphStart[voice], full->morphStart[voice]);
    EXPECT_EQ (held->morphEnd[voice], full->morphEnd[voice]);
}

INSTANTIATE_TEST_SUITE_P (Cases, WaveTableHeldStateRender, ::testing::ValuesIn (heldCases),
                          [] (const testing::TestParamInfo<HeldCase>& param) { return std::string (param.param.name); });

// A held render of a few samples takes the oscillator's phase hold and the position's render in
// one pass. Where it takes them, the samples added, the phases it leaves (the slots past the count
// untouched), slot 0's increments and the copy search hint must be those of the two steps, bit
// for bit; where it declines (too many slots, too many samples, a copy to build, a processor
// without the pass) it must leave them all as they were, so that the two steps run as before.
namespace
{
struct FewCase
{
    const char* name;
    int unison;
    int startSample;
    int numSamples;
    bool invert;
    bool buildDue; // every copy of the position waits for a build
    bool taken;    // where the processor has the pass
    int transformType = 0; // the voice's held transform, start and end alike
};

void PrintTo (const FewCase& c, std::ostream* os) { *os << c.name; }

const FewCase fewCases[] = {
    { "OneSlotOneSample", 1, 0, 1, false, false, true },
    { "SevenSlotsOneSample", 7, 5, 1, false, false, true },
    { "TwoSlotsTwoSamplesInverted", 2, 9, 2, true, false, true },
    { "EightSlotsThreeSamples", 8, 3, 3, false, false, true },
    { "FiveSlotsInverted", 5, 0, 1, true, false, true },
    { "NineSlots", 9, 0, 1, false, false, false },
    { "FourSamples", 7, 0, 4, false, false, false },
    { "CopyToBuild", 7, 0, 1, false, true, false },
    { "Transformed", 7, 0, 1, false, false, false, 3 },
    { "TransformPastTheLast", 7, 0, 1, false, false, false, 31 },
};

class WaveTableHeldFewRender : public ::testing::TestWithParam<FewCase>
{
protected:
    static std::unique_ptr<CQUOXSettings> oscillatorWithPhases (CQUOXOscillator& osc)
    {
        auto s = makeWavetableOscillator (osc, 1024);
        // Carried phases in the cycle, on its edges and outside it; increments that differ.
        const double carried[] = { 0.25, -0.0, 0.9999999, 1.0, 3.75, -0.5, 0.5, 0.125, 0.0625 };
        for (int k = 0; k < CQUOXOscillator::kNumSlots; ++k)
        {
            osc.phase[k] = carried[(size_t) k % std::size (carried)] + 0.01 * k;
            osc.phaseIncrement[k] = 0.0061f * (1.0f + 0.013f * (float) k);
        }
        return s;
    }

    static std::shared_ptr<CQUOXWaveTable> tableFor (CQUOXSettings* s, CQUOXOscillator& osc, const FewCase& c)
    {
        auto table = makeTable (s, { sawCycle() }, kBlock);
        juce::AudioBuffer<float> none (2, 1);
        table->renderForVoice (osc, 1, none, 0, 0, 0.0f, 0.0f, false, 0, voice, true, true, 0, 0, 0, nullptr, nullptr, false);
        if (c.buildDue)
            for (auto& copy : table->positions[0].waveTableFreqs)
                copy.needsBuild = 1;
        table->transformTypeStart[voice] = table->transformTypeEnd[voice] = c.transformType;
        return table;
    }

    static constexpr int voice = 5;
};
} // namespace

TEST_P (WaveTableHeldFewRender, IsThePhaseHoldAndThePositionsRenderInTurn)
{
    const auto& c = GetParam();
    CQUOXOscillator few, steps;
    const auto fewSettings = oscillatorWithPhases (few);
    const auto stepsSettings = oscillatorWithPhases (steps);
    auto fewTable = tableFor (fewSettings.get(), few, c);
    auto stepsTable = tableFor (stepsSettings.get(), steps, c);
    auto fewOut = filledTarget(), stepsOut = filledTarget();
    const auto before = filledTarget();
    double phasesBefore[CQUOXOscillator::kNumSlots];
    std::memcpy (phasesBefore, few.phase, sizeof (phasesBefore));
    const int hintBefore = fewTable->lastTableIndex[0].load();
    // Slot 0's increment just past the range: no pass may write it.
    float* pastTheRange = few.incrementBufferData[0] + c.startSample + c.numSamples;
    *pastTheRange = -7.0f;

    auto* fewPosition = fewTable->heldStatePosition (few, c.unison, fewOut, c.startSample, c.numSamples, voice);
    auto* stepsPosition = stepsTable->heldStatePosition (steps, c.unison, stepsOut, c.startSample, c.numSamples, voice);
    ASSERT_TRUE (fewPosition != nullptr && stepsPosition != nullptr);
    const bool taken = fewTable->renderHeldFew (*fewPosition, few, c.unison, fewOut, c.startSample, c.numSamples, c.invert, voice);
    EXPECT_EQ (taken, c.taken && std::getenv ("QUOX_SSE_ONLY") == nullptr);
    bool fewChanged = false, stepsChanged = false;
    if (! taken)
    {
        EXPECT_TRUE (sameSamples (fewOut, before));
        EXPECT_EQ (std::memcmp (phasesBefore, few.phase, sizeof (phasesBefore)), 0);
        EXPECT_EQ (fewTable->lastTableIndex[0].load(), hintBefore);
        few.holdPhases (c.unison, c.startSample, c.numSamples);
        fewTable->renderHeldPosition (*fewPosition, few, c.unison, fewOut, c.startSample, c.numSamples, c.invert, 0, voice, &fewChanged);
        few.heldPhases.active = false;
    }
    steps.holdPhases (c.unison, c.startSample, c.numSamples);
    stepsTable->renderHeldPosition (*stepsPosition, steps, c.unison, stepsOut, c.startSample, c.numSamples, c.invert, 0, voice,
                                    &stepsChanged);
    steps.heldPhases.active = false;

    EXPECT_TRUE (sameSamples (fewOut, stepsOut));
    EXPECT_FALSE (sameSamples (fewOut, before)) << "the slots sound";
    EXPECT_EQ (std::memcmp (few.phase, steps.phase, sizeof (few.phase)), 0);
    EXPECT_EQ (std::memcmp (few.incrementBufferData[0] + c.startSample, steps.incrementBufferData[0] + c.startSample,
                            sizeof (float) * (size_t) c.numSamples),
               0);
    EXPECT_EQ (fewTable->lastTableIndex[0].load(), stepsTable->lastTableIndex[0].load());
    EXPECT_EQ (*pastTheRange, -7.0f) << "the increments past the samples rendered";
    EXPECT_EQ (fewChanged, stepsChanged);
    EXPECT_FALSE (few.heldPhases.active);
}

INSTANTIATE_TEST_SUITE_P (Cases, WaveTableHeldFewRender, ::testing::ValuesIn (fewCases),
                          [] (const testing::TestParamInfo<FewCase>& param) { return std::string (param.param.name); });

// The one call for both steps: the position heldStatePosition finds and, on it, renderHeldFew's
// pass, with the same samples, phases, increments and hint; where no position holds or the pass
// declines, nothing written (the caller then holds the phases and renders).
TEST_P (WaveTableHeldFewRender, InOneCallIsTheHeldPositionAndTheFewSamplePass)
{
    const auto& c = GetParam();
    CQUOXOscillator fused, steps;
    const auto fusedSettings = oscillatorWithPhases (fused);
    const auto stepsSettings = oscillatorWithPhases (steps);
    auto fusedTable = tableFor (fusedSettings.get(), fused, c);
    auto stepsTable = tableFor (stepsSettings.get(), steps, c);
    auto fusedOut = filledTarget(), stepsOut = filledTarget();

    auto* stepsPosition = stepsTable->heldStatePosition (steps, c.unison, stepsOut, c.startSample, c.numSamples, voice);
    ASSERT_TRUE (stepsPosition != nullptr);
    const bool stepsTaken = stepsTable->renderHeldFew (*stepsPosition, steps, c.unison, stepsOut, c.startSample, c.numSamples, c.invert, voice);
    bool rendered = ! stepsTaken;
    auto* fusedPosition = fusedTable->renderHeldStateFew (fused, c.unison, fusedOut, c.startSample, c.numSamples, c.invert, voice, rendered);
    ASSERT_TRUE (fusedPosition != nullptr);
    EXPECT_EQ (fusedPosition - fusedTable->positions.data(), stepsPosition - stepsTable->positions.data());
    EXPECT_EQ (rendered, stepsTaken);
    EXPECT_TRUE (sameSamples (fusedOut, stepsOut));
    EXPECT_EQ (std::memcmp (fused.phase, steps.phase, sizeof (fused.phase)), 0);
    EXPECT_EQ (std::memcmp (fused.incrementBufferData[0] + c.startSample, steps.incrementBufferData[0] + c.startSample,
                            sizeof (float) * (size_t) c.numSamples),
               0);
    EXPECT_EQ (fusedTable->lastTableIndex[0].load(), stepsTable->lastTableIndex[0].load());
    EXPECT_EQ (fused.heldPhases.active, steps.heldPhases.active);
    EXPECT_EQ (fused.heldPhases.written, steps.heldPhases.written);
}

TEST_P (WaveTableHeldStateRender, InOneCallWithTheFewSamplePassFindsTheSamePosition)
{
    const auto& c = GetParam();
    auto table = tableFor (c);
    auto out = filledTarget();
    const auto before = filledTarget();
    const int hintBefore = table->lastTableIndex[0].load();
    auto* held = table->heldStatePosition (osc, c.unison, out, c.startSample, c.numSamples, voice);
    bool rendered = true;
    auto* position = table->renderHeldStateFew (osc, c.unison, out, c.startSample, c.numSamples, c.invert, voice, rendered);
    EXPECT_EQ (position, held);
    EXPECT_EQ (position != nullptr, c.taken);
    if (position == nullptr || ! rendered)
    {
        EXPECT_FALSE (rendered);
        EXPECT_TRUE (sameSamples (out, before));
        EXPECT_EQ (table->lastTableIndex[0].load(), hintBefore);
    }
}
