#include "OscillatorTestSignals.h"

#include "engine/wavetable/QUOXWavetableKernels.h"
#include "processor/QUOXAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

using namespace oscillator_test;

namespace
{
constexpr float kCentre = 0.707f;

class WaveTableRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings = makeWavetableOscillator (osc, 1024);
    }

    // Every slot holds its own constant phase for the render; the increment only picks the copy.
    void holdPhases (const std::vector<float>& phases, int n, float increment = 0.001f)
    {
        for (size_t k = 0; k < phases.size(); ++k)
            for (int j = 0; j < n; ++j)
            {
                osc.phaseBufferData[k][j] = phases[k];
                osc.incrementBufferData[k][j] = increment;
            }
    }

    juce::AudioBuffer<float> render (CQUOXWaveTable& table, int unison, int n, float morph, bool jump, bool update,
                                     int type = 0, float value = 0.0f, int fadeLength = 0, int fadeCount = 0,
                                     bool invert = false, int voice = 0)
    {
        juce::AudioBuffer<float> out (2, n);
        out.clear();
        table.renderForVoice (osc, unison, out, 0, n, morph, value, invert, 0, voice, jump, update, type, fadeLength,
                              fadeCount, nullptr, nullptr, false);
        return out;
    }

    std::unique_ptr<CQUOXSettings> settings;
    CQUOXOscillator osc;
};

float y (float phase)
{
    return (float) std::sin (2.0 * kPi * phase);
}
} // namespace

// Unison 1 centred at -3 dB; an odd count centres slot 0, then odd slots go right, even slots left.
TEST_F (WaveTableRender, UnisonSlotsArePannedAndOnlyTheFirstInverts)
{
    auto table = makeTable (settings.get(), { sineCycle() });
    const std::vector<float> phases { 0.25f, 0.75f, 1.0f / 12.0f, 0.0f, 0.125f };
    holdPhases (phases, 32);
    for (const bool invert : { false, true })
    {
        for (int unison = 1; unison <= 5; ++unison)
        {
            float left = 0.0f, right = 0.0f;
            for (int k = 0; k < unison; ++k)
            {
                const float v = (k == 0 && invert ? -1.0f : 1.0f) * y (phases[(size_t) k]);
                if (k == 0 && unison % 2 == 1)
                {
                    left += kCentre * v;
                    right += kCentre * v;
                }
                else
                {
                    (k % 2 == 1 ? right : left) += v;
                }
            }
            const auto out = render (*table, unison, 32, 0.0f, true, true, 0, 0.0f, 0, 0, invert);
            // The band-limited sine matches the exact one to rounding of the transform.
            for (int j = 0; j < 32; ++j)
            {
                ASSERT_NEAR (out.getSample (0, j), left, 1e-4f) << "unison " << unison << " invert " << invert;
                ASSERT_NEAR (out.getSample (1, j), right, 1e-4f) << "unison " << unison << " invert " << invert;
            }
        }
    }
}

TEST_F (WaveTableRender, MorphPicksAndInterpolatesPositions)
{
    auto table = makeTable (settings.get(), { sineCycle (0.2f), sineCycle (0.6f), sineCycle (1.0f) });
    holdPhases ({ 0.25f }, 16);
    struct Case { float morph, amplitude; };
    for (const Case c : { Case { 0.0f, 0.2f }, Case { 0.25f, 0.4f }, Case { 0.5f, 0.6f }, Case { 0.75f, 0.8f }, Case { 1.0f, 1.0f } })
    {
        const auto out = render (*table, 1, 16, c.morph, true, true);
        EXPECT_NEAR (out.getSample (0, 7), kCentre * c.amplitude, 1e-4f) << c.morph;
    }

    auto single = makeTable (settings.get(), { sineCycle (0.5f) });
    for (const float morph : { 0.0f, 0.6f, 1.0f })
        EXPECT_NEAR (render (*single, 1, 16, morph, true, true).getSample (0, 3), kCentre * 0.5f, 1e-4f);
}

// A morph move fades from the old mix to the new one over the cross-fade; the next render holds.
TEST_F (WaveTableRender, MorphMoveCrossFadesOverTheFade)
{
    auto table = makeTable (settings.get(), { sineCycle (0.2f), sineCycle (0.6f), sineCycle (1.0f) });
    holdPhases ({ 0.25f }, 64);
    render (*table, 1, 64, 0.0f, true, true);
    const auto fade = render (*table, 1, 64, 1.0f, false, true, 0, 0.0f, 64, 64);
    for (int i = 0; i < 64; ++i)
        ASSERT_NEAR (fade.getSample (0, i), kCentre * (0.2f + 0.8f * (float) i / 64.0f), 1e-4f) << i;
    const auto held = render (*table, 1, 64, 1.0f, false, true, 0, 0.0f, 64, 128);
    for (int i = 0; i < 64; ++i)
        ASSERT_NEAR (held.getSample (0, i), kCentre, 1e-4f) << i;
}

// A fade that begins inside the render starts from the old state (weight 0), not below it, and one
// that ends inside the render holds the new state for the rest.
TEST_F (WaveTableRender, FadeStartingOrEndingInsideTheRenderStaysInRange)
{
    auto table = makeTable (settings.get(), { sineCycle (0.2f), sineCycle (1.0f) });
    holdPhases ({ 0.25f }, 64);
    render (*table, 1, 64, 0.0f, true, true);
    const auto starting = render (*table, 1, 64, 1.0f, false, true, 0, 0.0f, 32, 16);
    for (int i = 0; i < 48; ++i)
        ASSERT_NEAR (starting.getSample (0, i), kCentre * 0.2f, 1e-4f) << i;
    EXPECT_NEAR (starting.getSample (0, 63), kCentre * (0.2f + 0.8f * 15.0f / 32.0f), 1e-4f);

    render (*table, 1, 64, 0.0f, true, true);
    const auto ending = render (*table, 1, 64, 1.0f, false, true, 0, 0.0f, 32, 80);
    EXPECT_NEAR (ending.getSample (0, 0), kCentre * (0.2f + 0.8f * 16.0f / 32.0f), 1e-4f);
    for (int i = 32; i < 64; ++i)
        ASSERT_NEAR (ending.getSample (0, i), kCentre, 1e-4f) << i;
}

// The transform cross-fade is the gain-ramped mix of the old and the new transform's renders.
TEST_F (WaveTableRender, TransformChangeCrossFadesBetweenBothRenders)
{
    auto table = makeTable (settings.get(), { sawCycle() });
    constexpr int n = 128;
    for (int j = 0; j < n; ++j)
    {
        osc.phaseBufferData[0][j] = (float) j / (float) n;
        osc.incrementBufferData[0][j] = 1.0f / n;
    }
    constexpr int type = 1;
    constexpr float value = 60.0f;
    const auto before = render (*table, 1, n, 0.0f, true, true, 0, 0.0f, 0, 0, false, 1);
    const auto after = render (*table, 1, n, 0.0f, true, true, type, value, 0, 0, false, 2);
    float difference = 0.0f;
    for (int i = 0; i < n; ++i)
        difference = std::max (difference, std::abs (before.getSample (0, i) - after.getSample (0, i)));
    ASSERT_GT (difference, 0.05f) << "the transform must change the cycle";

    render (*table, 1, n, 0.0f, true, true, 0, 0.0f);
    bool changed = false;
    juce::AudioBuffer<float> fade (2, n);
    fade.clear();
    table->renderForVoice (osc, 1, fade, 0, n, 0.0f, value, false, 0, 0, false, true, type, n, n, nullptr, &changed, false);
    EXPECT_TRUE (changed);
    for (int i = 0; i < n; ++i)
    {
        const float g = (float) i / (float) n;
        ASSERT_NEAR (fade.getSample (0, i), (1.0f - g) * before.getSample (0, i) + g * after.getSample (0, i), 2e-4f) << i;
    }
}

// Measured on a saw at 2625 Hz (every harmonic and every fold on an exact bin of the 2048-point
// analysis): what folds back lands above 16 kHz by design; below 15 kHz only the interpolation's
// images remain.
TEST_F (WaveTableRender, AliasingOfAHighSawStaysLowInTheAudibleBand)
{
    auto table = makeTable (settings.get(), { sawCycle() });
    osc.setMIDINote (69);
    osc.phaseIncrement[0] = 0.0546875f; // 2625 / 48000, exact in binary
    osc.phase[0] = 0.0f;
    const auto x = renderOscillator (*table, osc, 1, kRate);
    const auto p = powerSpectrum (x);

    const int f0 = 112; // bins
    double harmonic = 0.0, aliasBelow15k = 0.0, aliasAll = 0.0;
    const int bin15k = (int) (15000.0 * 2048 / kRate);
    for (int k = 3; k <= 1024; ++k)
    {
        const int nearest = (int) std::lround ((double) k / f0) * f0;
        if (nearest > 0 && std::abs (k - nearest) <= 1)
            harmonic += p[(size_t) k];
        else
        {
            aliasAll += p[(size_t) k];
            if (k <= bin15k)
                aliasBelow15k += p[(size_t) k];
        }
    }
    const double below = 10.0 * std::log10 (aliasBelow15k / harmonic + 1e-30);
    const double all = 10.0 * std::log10 (aliasAll / harmonic + 1e-30);
    std::printf ("[ measured ] saw at 2625 Hz, 48 kHz: alias/harmonic power below 15 kHz %.1f dB, whole band %.1f dB\n", below, all);
    EXPECT_LT (below, -70.0);
    EXPECT_LT (all, -15.0);
}

TEST_F (WaveTableRender, RenderInPiecesEqualsOneRender)
{
    auto one = makeTable (settings.get(), { sawCycle(), sineCycle() }, 1024);
    auto small = makeTable (settings.get(), { sawCycle(), sineCycle() }, 64);
    osc.updateParameters (kRate, CQUOXOscillator::kWaveWavetable, 7, 440.0f, 0, 0.0f);
    for (int k = 0; k < 7; ++k)
        osc.unisonDetune[k] = 1.0f + 0.003f * (float) (k - 3);
    osc.setMIDINote (64);
    osc.fillPhaseBuffers (7, 0, 1024);

    auto renderWith = [this] (CQUOXWaveTable& t)
    {
        render (t, 7, 1024, 0.0f, true, true);
        return render (t, 7, 1024, 0.7f, false, true, 0, 0.0f, 1024, 1024);
    };
    const auto a = renderWith (*one);
    const auto b = renderWith (*small);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1024; ++i)
            ASSERT_NEAR (a.getSample (ch, i), b.getSample (ch, i), 1e-6f) << ch << " " << i;
}

TEST_F (WaveTableRender, SteadyRenderIsIndependentOfTheSubBlockSize)
{
    auto table = makeTable (settings.get(), { sawCycle() }, 1024);
    osc.updateParameters (kRate, CQUOXOscillator::kWaveWavetable, 3, 440.0f, 0, 0.0f);
    osc.setMIDINote (52);
    const auto whole = renderOscillator (*table, osc, 3, 1024, 1024);
    for (int k = 0; k < 3; ++k)
        osc.phase[k] = 0.0f;
    const auto pieces = renderOscillator (*table, osc, 3, 1024, 32);
    // The phase fill carries its base per call, so the phases agree to float rounding only.
    for (int i = 0; i < 1024; ++i)
        ASSERT_NEAR (whole[(size_t) i], pieces[(size_t) i], 1e-4f) << i;
}

TEST_F (WaveTableRender, OutsideInputNeverReadsOutOfBoundsOrMakesNaN)
{
    auto table = makeTable (settings.get(), { sawCycle(), sineCycle() });
    struct Case { float phase, increment; };
    const Case cases[] = { { 1.0f, 0.01f }, { 0.99999f, 0.01f }, { NAN, 0.01f }, { -0.5f, 0.01f }, { 7.0f, 0.01f },
                           { INFINITY, 0.01f }, { 0.3f, 0.0f }, { 0.3f, -0.02f }, { 0.3f, NAN }, { 0.3f, 3.0f } };
    for (const auto& c : cases)
    {
        holdPhases ({ c.phase, c.phase }, 16, c.increment);
        const auto out = render (*table, 2, 16, 0.3f, true, true);
        EXPECT_TRUE (allFinite (out)) << c.phase << " " << c.increment;
    }
    // A phase of exactly 1.0 reads where phase 0 does.
    holdPhases ({ 1.0f }, 16);
    const float atOne = render (*table, 1, 16, 0.0f, true, true).getSample (0, 0);
    holdPhases ({ 0.0f }, 16);
    EXPECT_FLOAT_EQ (atOne, render (*table, 1, 16, 0.0f, true, true).getSample (0, 0));

    // An empty table renders nothing and leaves the target alone.
    CQUOXWaveTable empty (settings.get());
    empty.prepareToPlay (16);
    juce::AudioBuffer<float> out (2, 16);
    out.clear();
    EXPECT_FALSE (empty.renderForVoice (osc, 1, out, 0, 16, 0.5f, 0.0f, false, 0, 0, true, true, 0, 16, 16, nullptr, nullptr, false));
    EXPECT_EQ (out.getMagnitude (0, 16), 0.0f);

    // Out-of-range arguments: a voice number, a range beyond the target, a non-finite morph.
    EXPECT_FALSE (table->renderForVoice (osc, 1, out, 0, 16, 0.5f, 0.0f, false, 0, 16, true, true, 0, 16, 16, nullptr, nullptr, false));
    EXPECT_TRUE (table->renderForVoice (osc, 30, out, 10, 100, NAN, NAN, false, 0, 0, true, true, 0, 16, 16, nullptr, nullptr, false));
    EXPECT_TRUE (allFinite (out));
}

TEST_F (WaveTableRender, StateSourceCarriesTheMorphToANewTable)
{
    auto oldTable = makeTable (settings.get(), { sineCycle (0.2f), sineCycle (1.0f) });
    auto newTable = makeTable (settings.get(), { sineCycle (0.2f), sineCycle (1.0f) });
    holdPhases ({ 0.25f }, 16);
    render (*oldTable, 1, 16, 1.0f, true, true, 0, 0.0f, 0, 0, false, 3);
    juce::AudioBuffer<float> out (2, 16);
    out.clear();
    newTable->renderForVoice (osc, 1, out, 0, 16, 0.0f, 0.0f, false, 0, 3, false, true, 0, 0, 0, oldTable.get(), nullptr, false);
    EXPECT_NEAR (out.getSample (0, 5), kCentre, 1e-4f);
    EXPECT_EQ (newTable->morphEnd[3], 1.0f);
}

// Going back to within 0.05 of a transform value played before takes the archived copy instead of
// building a new one.
TEST_F (WaveTableRender, ATransformValueCloseToACachedOneReusesItsCopy)
{
    auto table = makeTable (settings.get(), { sawCycle() });
    holdPhases ({ 0.3f }, 32, 0.004f);
    render (*table, 1, 32, 0.0f, true, true, 1, 60.0f);
    const auto first = render (*table, 1, 32, 0.0f, true, true, 1, 60.0f);
    render (*table, 1, 32, 0.0f, true, true, 1, 70.0f);
    const auto& position = table->positions[0];
    EXPECT_GE (position.numCachedWaveTableFreqs, 1);
    const auto back = render (*table, 1, 32, 0.0f, true, true, 1, 60.02f);
    const int t = table->lastTableIndex[0].load();
    EXPECT_EQ (position.waveTableFreqs[(size_t) t].wtfxValue, 60.0f);
    EXPECT_EQ (back.getSample (0, 0), first.getSample (0, 0));
}

// A silent table is not read: its slots' sums into a target that already holds signal, zeros of
// both signs included, are the ones the reads would give, for every unison count and with the
// first slot inverted.
TEST_F (WaveTableRender, SilentTableAddsWhatItsReadsWouldAdd)
{
    constexpr int n = 512;
    auto table = makeTable (settings.get(), { std::vector<float> ((size_t) QUOXWavetableKernels::kCycleLength, 0.0f) });
    const std::vector<float> silent ((size_t) QUOXWavetableKernels::kCycleLength, 0.0f);
    std::vector<float> phases;
    for (int k = 0; k < CQUOXOscillator::kNumSlots; ++k)
        phases.push_back ((float) k / 24.0f);
    holdPhases (phases, n);
    for (const bool invert : { false, true })
        for (int unison : { 1, 2, 3, 8, 9, 24 })
        {
            juce::AudioBuffer<float> out (2, n), expected (2, n);
            for (int ch = 0; ch < 2; ++ch)
                for (int j = 0; j < n; ++j)
                    out.setSample (ch, j, (j + ch) % 3 == 0 ? 0.0f : (j + ch) % 3 == 1 ? -0.0f : 0.01f * (float) j);
            expected.makeCopyOf (out);
            for (int k = 0; k < unison; ++k)
            {
                const float sign = k == 0 && invert ? -1.0f : 1.0f;
                const float* ph = osc.phaseBufferData[k];
                if (k == 0 && unison % 2 == 1)
                    QUOXWavetableKernels::addInterpolatedToBoth (silent.data(), ph, n, sign * kCentre, expected.getWritePointer (0),
                                                                 expected.getWritePointer (1));
                else
                    QUOXWavetableKernels::addInterpolated (silent.data(), ph, n, sign, expected.getWritePointer (k % 2));
            }
            ASSERT_TRUE (table->renderForVoice (osc, unison, out, 0, n, 0.0f, 0.0f, invert, 0, 0, true, true, 0, 0, 0, nullptr, nullptr,
                                                false));
            for (int ch = 0; ch < 2; ++ch)
                for (int j = 0; j < n; ++j)
                    ASSERT_EQ (std::signbit (out.getSample (ch, j)), std::signbit (expected.getSample (ch, j)))
                        << "unison " << unison << " invert " << invert << " channel " << ch << " sample " << j;
        }
}

// A call of no samples moves a voice's state on as a render does and writes nothing: the render
// after it cross-fades from the same morph as after a render.
TEST_F (WaveTableRender, AStateOnlyCallMovesTheMorphAsARenderDoes)
{
    auto table = makeTable (settings.get(), { sineCycle (0.2f), sineCycle (1.0f), sineCycle (0.6f) });
    holdPhases ({ 0.25f }, 64);
    for (const int voice : { 1, 2 })
        render (*table, 1, 64, 0.1f, true, true, 0, 0.0f, 0, 0, false, voice);
    render (*table, 1, 64, 0.7f, false, true, 0, 0.0f, 0, 0, false, 1);
    juce::AudioBuffer<float> untouched (2, 64);
    untouched.clear();
    EXPECT_TRUE (table->renderForVoice (osc, 1, untouched, 0, 0, 0.7f, 0.0f, false, 0, 2, false, true, 0, 0, 0, nullptr, nullptr,
                                        false));
    EXPECT_EQ (untouched.getMagnitude (0, 64), 0.0f);
    EXPECT_EQ (table->morphStart[2], table->morphStart[1]);
    EXPECT_EQ (table->morphEnd[2], table->morphEnd[1]);
    const auto afterRender = render (*table, 1, 64, 0.4f, false, true, 0, 0.0f, 64, 64, false, 1);
    const auto afterState = render (*table, 1, 64, 0.4f, false, true, 0, 0.0f, 64, 64, false, 2);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (afterState.getSample (0, i), afterRender.getSample (0, i)) << "sample " << i;
    EXPECT_GT (afterRender.getMagnitude (0, 64), 0.1f);
}

// A render is known to take its copy again only for an untransformed position whose last copy
// suits the pitch; anything else (another transform, a pitch the copy does not cover, a position
// the table lacks) is rendered.
TEST_F (WaveTableRender, TheLastCopyIsKnownAgainOnlyWhereItSuitsThePitch)
{
    auto table = makeTable (settings.get(), { sawCycle() });
    holdPhases ({ 0.3f }, 32, 0.004f);
    render (*table, 1, 32, 0.0f, true, true);
    EXPECT_TRUE (table->rendersLastCopyAgain (0, 0, 0, 0.004f));
    EXPECT_TRUE (table->rendersLastCopyAgain (0, 0, 0, -0.004f)) << "backwards reads the same copy";
    EXPECT_FALSE (table->rendersLastCopyAgain (0, 0, 1, 0.004f));
    EXPECT_FALSE (table->rendersLastCopyAgain (0, 0, 0, 0.4f));
    EXPECT_FALSE (table->rendersLastCopyAgain (0, 1, 0, 0.004f));
    EXPECT_FALSE (table->rendersLastCopyAgain (0, -1, 0, 0.004f));
}

// A morph whose fade crosses into the next pair of positions, up or down, mixes the start's pair
// and the end's pair (one position in both) as their own renders would, each read from its own
// render.
TEST_F (WaveTableRender, AMorphCrossingIntoTheNextPairMixesBothPairs)
{
    const float amplitudes[] = { 0.1f, 0.3f, 0.6f, 1.0f };
    auto table = makeTable (settings.get(), { sineCycle (amplitudes[0]), sineCycle (amplitudes[1]), sineCycle (amplitudes[2]),
                                              sineCycle (amplitudes[3]) });
    auto mixAt = [&] (float morph) {
        const float p = morph * 3.0f;
        const int i = std::min (2, (int) p);
        return amplitudes[i] + (p - (float) i) * (amplitudes[i + 1] - amplitudes[i]);
    };
    struct Case { float from, to; };
    // Up from pair 0-1 into 1-2, down from 2-3 into 1-2, up from pair 1-2 into 2-3 and back.
    for (const Case c : { Case { 0.2f, 0.45f }, Case { 0.8f, 0.55f }, Case { 0.5f, 0.7f }, Case { 0.7f, 0.5f } })
    {
        holdPhases ({ 0.25f }, 64);
        render (*table, 1, 64, c.from, true, true);
        const auto fade = render (*table, 1, 64, c.to, false, true, 0, 0.0f, 64, 64);
        for (int i = 0; i < 64; ++i)
        {
            const float w = (float) i / 64.0f;
            ASSERT_NEAR (fade.getSample (0, i), kCentre * (mixAt (c.from) + w * (mixAt (c.to) - mixAt (c.from))), 1e-4f)
                << c.from << " to " << c.to << ", sample " << i;
        }
    }
}

// A held pitch's phases are left unwritten until a render reads them, and a render of a few
// samples works them out itself: every render of a held run, whole or in pieces, plays what the
// same render plays from the phases written out, bit for bit, for slot counts of every parity,
// run lengths through every vector form, and steps from standing to millions of cycles a sample.
TEST_F (WaveTableRender, AHeldPitchPlaysWhatItsWrittenPhasesPlay)
{
    auto table = makeTable (settings.get(), { sineCycle (1.0f, 3), sineCycle (0.5f, 7) });
    constexpr float kSteps[] = { 0.0f, 0.0093f, 0.37f, -0.02f, 1.5f, 40000.0f, 3.0e6f, 0.004f };
    for (int unison : { 1, 2, 3, 7, 24 })
        for (int n : { 1, 2, 3, 4, 5, 7, 8, 17, 64 })
            for (int firstPiece : { 0, 1, 3 })
            {
                if (firstPiece >= n)
                    continue;
                juce::AudioBuffer<float> played[2];
                for (int form = 0; form < 2; ++form)
                {
                    for (int k = 0; k < unison; ++k)
                    {
                        osc.phase[k] = 0.03 * (double) k + 0.001;
                        // Slot 0's step picks the copy; keep it to one the ladder has.
                        osc.phaseIncrement[k] = k == 0 ? 0.004f : kSteps[(size_t) k % std::size (kSteps)] * (1.0f + 0.01f * (float) k);
                    }
                    if (form == 0)
                        osc.holdPhases (unison, 0, n);
                    else
                        osc.fillPhaseBuffers (unison, 0, n);
                    auto& out = played[form];
                    out.setSize (2, n);
                    out.clear();
                    for (const auto& [from, to] : { std::pair { 0, firstPiece }, std::pair { firstPiece, n } })
                        if (to > from)
                            ASSERT_TRUE (table->renderForVoice (osc, unison, out, from, to - from, 0.0f, 0.0f, false, 0, 0, true, true, 0, 0,
                                                                0, nullptr, nullptr, false));
                }
                for (int ch = 0; ch < 2; ++ch)
                    ASSERT_EQ (std::memcmp (played[0].getReadPointer (ch), played[1].getReadPointer (ch), sizeof (float) * (size_t) n), 0)
                        << "unison " << unison << " n " << n << " first piece " << firstPiece << " channel " << ch;
            }
}

// Whether two renders one after the other, at a first and a later pitch, take one copy is known
// before either runs, whichever pitch the table's last render (another voice's) took its copy for:
// where it is, one render of both stretches at the first pitch plays their samples bit for bit;
// a pair of pitches on two copies is not taken for one (and would play otherwise).
TEST_F (WaveTableRender, OneCopyForTwoRendersIsKnownWhateverTheLastRenderTook)
{
    auto table = makeTable (settings.get(), { sawCycle() });
    constexpr int kN = 64, kSplit = 23;
    struct Case
    {
        float last, first, later;
        bool oneCopy;
    };
    // Increments of about 200 Hz, 800 Hz and 6.4 kHz at 44.1 kHz: three copies of the ladder apart.
    const Case cases[] = { { 0.0045f, 0.0045f, 0.00451f, true }, { 0.145f, 0.0045f, 0.00451f, true },
                           { 0.018f, 0.0045f, -0.0045f, true }, { 0.0045f, 0.0045f, 0.145f, false },
                           { 0.145f, 0.145f, 0.0045f, false } };
    auto renderAt = [&] (float last, float first, float later, bool joined) {
        // The table's last render, at its own pitch, leaves the copy the next one starts from.
        holdPhases ({ 0.1f }, kN, last);
        render (*table, 1, kN, 0.0f, true, true);
        for (int j = 0; j < kN; ++j)
        {
            osc.phaseBufferData[0][j] = std::fmod (0.37f + 0.0131f * (float) j, 1.0f);
            osc.incrementBufferData[0][j] = j < kSplit ? first : later;
        }
        juce::AudioBuffer<float> out (2, kN);
        out.clear();
        for (const auto& [from, to] : joined ? std::vector<std::pair<int, int>> { { 0, kN } }
                                             : std::vector<std::pair<int, int>> { { 0, kSplit }, { kSplit, kN } })
            EXPECT_TRUE (table->renderForVoice (osc, 1, out, from, to - from, 0.0f, 0.0f, false, 0, 0, false, true, 0, 0, 0, nullptr,
                                                nullptr, false));
        return out;
    };
    for (const auto& c : cases)
    {
        holdPhases ({ 0.1f }, kN, c.last);
        render (*table, 1, kN, 0.0f, true, true);
        EXPECT_EQ (table->rendersOneCopy (0, 0, 0, c.first, c.later), c.oneCopy) << c.last << " " << c.first << " " << c.later;
        EXPECT_FALSE (table->rendersOneCopy (0, 0, 1, c.first, c.later)) << "a transform may build";
        EXPECT_FALSE (table->rendersOneCopy (0, 1, 0, c.first, c.later)) << "no such position";
        const auto pieces = renderAt (c.last, c.first, c.later, false);
        const auto joined = renderAt (c.last, c.first, c.later, true);
        bool same = true;
        for (int ch = 0; ch < 2; ++ch)
            same = same && std::memcmp (pieces.getReadPointer (ch), joined.getReadPointer (ch), sizeof (float) * (size_t) kN) == 0;
        EXPECT_EQ (same, c.oneCopy) << c.last << " " << c.first << " " << c.later;
    }
}
