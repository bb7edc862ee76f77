#include "OscillatorTestSignals.h"

#include "engine/wavetable/QUOXWavetableKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace oscillator_test;

namespace
{
using K = QUOXWavetableKernels;

// A one-slot render whose morph moves (or stands between two positions) against the render's
// steps one at a time: each position rendered on its own by renderPosition, the cross-fade
// weights, then the mixing pass, on a twin of the table that sees the same calls.
class WaveTableMorphRender : public ::testing::Test
{
protected:
    static constexpr int kPositions = 8;

    void SetUp() override { settings = makeWavetableOscillator (osc, 1024); }

    std::shared_ptr<CQUOXWaveTable> makeTwin()
    {
        std::vector<std::vector<float>> cycles;
        for (int i = 0; i < kPositions; ++i)
        {
            auto c = sineCycle (1.0f - 0.1f * (float) i, 1 + i);
            const auto saw = sawCycle();
            for (size_t k = 0; k < c.size(); ++k)
                c[k] += 0.05f * (float) i * saw[k];
            cycles.push_back (std::move (c));
        }
        // Built soft, while the renders here play sharp: a copy rebuilt by a render plays otherwise.
        auto table = std::make_shared<CQUOXWaveTable> (settings.get());
        for (int i = 0; i < kPositions; ++i)
            table->addPosition();
        for (int i = 0; i < kPositions; ++i)
            table->setNaiveTable (i, cycles[(size_t) i], true, CQUOXWaveTable::kFrequencyModeSoft);
        table->prepareToPlay (512);
        return table;
    }

    // Phases that run through the cycle with the edge values among them (both ends, NaN, infinities,
    // values outside [0, 1]); the increment picks the copy.
    void setPhases (int n, float increment)
    {
        const float edges[] = { 0.0f, 1.0f, std::nextafter (1.0f, 0.0f), 2047.5f / 2048.0f, -0.25f, 1.75f,
                                std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity() };
        for (int j = 0; j < n; ++j)
        {
            osc.phaseBufferData[0][j] = j % 5 == 3 ? edges[(size_t) (j / 5) % std::size (edges)] : std::fmod (0.61f + 0.0173f * (float) j, 1.0f);
            osc.incrementBufferData[0][j] = increment;
        }
    }

    // Moves the voice's state from one morph to another without rendering, as a cycle's start does.
    static void moveState (CQUOXWaveTable& table, float from, float to, CQUOXOscillator& o)
    {
        juce::AudioBuffer<float> none (2, 0);
        table.renderForVoice (o, 1, none, 0, 0, from, 0.0f, false, 0, 0, true, true, 0, 0, 0, nullptr, nullptr, false);
        table.renderForVoice (o, 1, none, 0, 0, to, 0.0f, false, 0, 0, false, true, 0, 0, 0, nullptr, nullptr, false);
    }

    static float guarded (float morph) { return K::isFinite (morph) ? std::clamp (morph, 0.0f, 1.0f) : 0.0f; }

    // The render's steps one by one over [start, start + n), added into out, in pieces of the
    // table's prepared length as the render runs them.
    void stepwise (CQUOXWaveTable& table, float from, float to, int start, int n, int fadeLength, int fadeCount, bool invert,
                   juce::AudioBuffer<float>& out)
    {
        const float last = (float) (kPositions - 1);
        const float s = std::clamp (guarded (from) * last, 0.0f, last), e = std::clamp (guarded (to) * last, 0.0f, last);
        const int i0 = (int) s, i1 = (int) e;
        const bool moves = std::abs (e - s) > 1e-8f;
        const bool nextStart = i0 < kPositions - 1 && s > (float) i0, nextEnd = i1 < kPositions - 1 && e > (float) i1;
        const int capacity = table.getRenderCapacity();
        for (int offset = 0; offset < n; offset += capacity)
        {
            const int len = std::min (capacity, n - offset), at = start + offset;
            juce::AudioBuffer<float> renders[4];
            auto renderOf = [&] (int neighbour, int position, juce::AudioBuffer<float>& b) {
                b.setSize (2, len);
                ASSERT_TRUE (table.renderPosition (neighbour, table.positions[(size_t) position], 0.0f, osc, 1, at, len, b, invert, 0, 0,
                                                   neighbour == 0, nullptr));
            };
            renderOf (0, i0, renders[0]);
            if (nextStart)
                renderOf (1, i0 + 1, renders[1]);
            if (moves)
                renderOf (0, i1, renders[2]);
            if (moves && nextEnd)
                renderOf (1, i1 + 1, renders[3]);
            std::vector<float> g ((size_t) len, 1.0f);
            if (moves && fadeLength > 0)
            {
                const float step = 1.0f / (float) fadeLength;
                K::crossfadeWeights (g.data(), len, (float) (fadeCount - (n - (offset + len)) - len) * step, step);
            }
            for (int ch = 0; ch < 2; ++ch)
                K::addMorphs (out.getWritePointer (ch, at), renders[0].getReadPointer (ch), nextStart ? renders[1].getReadPointer (ch) : nullptr,
                              s - (float) i0, moves ? renders[2].getReadPointer (ch) : nullptr,
                              moves && nextEnd ? renders[3].getReadPointer (ch) : nullptr, e - (float) i1, g.data(), len);
        }
    }

    // One call on the table under test and its steps on the twin; false where a sample or a
    // search hint differs.
    ::testing::AssertionResult rendersAsItsSteps (CQUOXWaveTable& table, CQUOXWaveTable& twin, float from, float to, int n,
                                                  int fadeLength, int fadeCount, bool invert)
    {
        moveState (table, from, to, osc);
        juce::AudioBuffer<float> got (2, n), expected (2, n);
        for (auto* b : { &got, &expected })
            for (int ch = 0; ch < 2; ++ch)
                std::fill (b->getWritePointer (ch), b->getWritePointer (ch) + n, ch == 0 ? -0.0f : 0.25f);
        if (! table.renderForVoice (osc, 1, got, 0, n, to, 0.0f, invert, 0, 0, false, false, 0, fadeLength, fadeCount, nullptr,
                                    nullptr, false))
            return ::testing::AssertionFailure() << "the render had nothing to play";
        stepwise (twin, from, to, 0, n, fadeLength, fadeCount, invert, expected);
        for (int ch = 0; ch < 2; ++ch)
            for (int j = 0; j < n; ++j)
                if (std::memcmp (got.getReadPointer (ch) + j, expected.getReadPointer (ch) + j, sizeof (float)) != 0)
                    return ::testing::AssertionFailure() << "channel " << ch << " sample " << j << ": " << got.getSample (ch, j)
                                                         << " instead of " << expected.getSample (ch, j);
        for (int h = 0; h < 2; ++h)
            if (table.lastTableIndex[h].load() != twin.lastTableIndex[h].load())
                return ::testing::AssertionFailure() << "search hint " << h << " is " << table.lastTableIndex[h].load() << " instead of "
                                                     << twin.lastTableIndex[h].load();
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<CQUOXSettings> settings;
    CQUOXOscillator osc;
};
} // namespace

// Every way a morph moves over a table of eight positions, bit for bit, with fades starting,
// under way, finished and absent, both signs, short and long renders and a low and a high pitch.
TEST_F (WaveTableMorphRender, AMovingOrNeighbouredMorphPlaysItsSteps)
{
    struct Case
    {
        const char* name;
        float from, to;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        { "up inside a pair", 0.30f, 0.33f },
        { "down inside a pair", 0.33f, 0.30f },
        { "standing between two positions", 0.30f, 0.30f },
        { "up across a position", 0.27f, 0.31f },
        { "down across a position", 0.31f, 0.27f },
        { "across many positions", 0.1f, 0.9f },
        { "leaving the first position", 0.0f, 0.02f },
        { "onto the first position", 0.02f, 0.0f },
        { "leaving the last position", 1.0f, 0.98f },
        { "onto the last position", 0.98f, 1.0f },
        { "onto a NaN", 0.3f, nan },
        { "from an infinity", inf, 0.3f },
        { "outside the range", -0.5f, 1.5f },
    };
    struct Fade
    {
        int length, count;
    };
    const Fade fades[] = { { 0, 0 }, { 61, 0 }, { 61, 30 }, { 61, 200 }, { 40, -10 } };
    auto table = makeTwin(), twin = makeTwin();
    for (const float increment : { 0.005f, 0.1f })
        for (const auto& c : cases)
            for (const auto& fade : fades)
                for (const bool invert : { false, true })
                    for (const int n : { 1, 7, 13, 64 })
                    {
                        setPhases (n, increment);
                        EXPECT_TRUE (rendersAsItsSteps (*table, *twin, c.from, c.to, n, fade.length, fade.count + n, invert))
                            << c.name << ", fade " << fade.length << " at " << fade.count + n << ", invert " << invert << ", n " << n
                            << ", increment " << increment;
                    }
}

// What the one-pass render depends on changing from call to call: a position's copies waiting for
// their build (the render builds them and plays as its steps would), a pitch on another copy,
// more slots, a held pitch of a few samples, and a preparation for shorter renders, each between
// calls that take the one pass.
TEST_F (WaveTableMorphRender, ChangesBetweenCallsPlayAsTheSteps)
{
    auto table = makeTwin(), twin = makeTwin();
    constexpr int kN = 64;
    auto expectSteps = [&] (const char* step, float from, float to, float increment = 0.005f) {
        setPhases (kN, increment);
        EXPECT_TRUE (rendersAsItsSteps (*table, *twin, from, to, kN, 61, kN, false)) << step;
    };
    expectSteps ("first", 0.30f, 0.33f);
    // A new cycle for position 2, its copies left to the render to build.
    const auto cycle = sineCycle (0.4f, 5);
    for (auto* t : { table.get(), twin.get() })
        t->setNaiveTable (2, cycle, false, CQUOXWaveTable::kFrequencyModeSharp);
    expectSteps ("copies waiting for a build", 0.30f, 0.33f);
    expectSteps ("copies built", 0.33f, 0.30f);
    // Copies with their samples kept but marked for a rebuild, as a change of frequency mode marks
    // them: the render rebuilds them in its own mode.
    for (auto* t : { table.get(), twin.get() })
        for (int position : { 2, 3 })
            for (auto& e : t->positions[(size_t) position].waveTableFreqs)
                if (e.isFree.load() == 0)
                    e.needsBuild = 1;
    expectSteps ("copies marked for a rebuild", 0.30f, 0.33f);
    expectSteps ("a high pitch", 0.30f, 0.35f, 0.2f);
    expectSteps ("a low pitch again", 0.35f, 0.30f, 0.001f);

    // Two slots render position by position on either table; the next one-slot call follows on.
    for (auto* t : { table.get(), twin.get() })
    {
        setPhases (kN, 0.005f);
        for (int j = 0; j < kN; ++j)
        {
            osc.phaseBufferData[1][j] = osc.phaseBufferData[0][j];
            osc.incrementBufferData[1][j] = 0.005f;
        }
        moveState (*t, 0.30f, 0.32f, osc);
        juce::AudioBuffer<float> out (2, kN);
        out.clear();
        ASSERT_TRUE (t->renderForVoice (osc, 2, out, 0, kN, 0.32f, 0.0f, false, 0, 0, false, false, 0, 61, kN, nullptr, nullptr, false));
    }
    expectSteps ("one slot after two", 0.32f, 0.29f);

    // A held pitch over a few samples has its phases worked out where they are read.
    for (const int n : { 2, 3, 9 })
    {
        std::vector<float> held[2];
        for (auto* t : { table.get(), twin.get() })
        {
            moveState (*t, 0.29f, 0.31f, osc);
            osc.phase[0] = 0.97;
            osc.phaseIncrement[0] = 0.011f;
            osc.holdPhases (1, 0, n);
            juce::AudioBuffer<float> out (2, n);
            out.clear();
            if (t == table.get())
                ASSERT_TRUE (t->renderForVoice (osc, 1, out, 0, n, 0.31f, 0.0f, false, 0, 0, false, false, 0, 61, n, nullptr, nullptr, false));
            else
                stepwise (*t, 0.29f, 0.31f, 0, n, 61, n, false, out);
            held[t == table.get() ? 0 : 1] = std::vector<float> (out.getReadPointer (0), out.getReadPointer (0) + n);
            osc.heldPhases.active = false;
        }
        EXPECT_EQ (std::memcmp (held[0].data(), held[1].data(), sizeof (float) * (size_t) n), 0) << "held pitch over " << n;
    }

    // The weights of a fade, a render without one, and the same fade again; then the same fade
    // over fewer samples after a preparation for shorter renders, which clears the work buffers.
    auto expectFade = [&] (const char* step, int n, int fadeLength) {
        setPhases (n, 0.005f);
        EXPECT_TRUE (rendersAsItsSteps (*table, *twin, 0.30f, 0.34f, n, fadeLength, n, false)) << step;
    };
    expectFade ("a fade", kN, 61);
    expectFade ("no fade", kN, 0);
    expectFade ("the fade again", kN, 61);
    expectFade ("the fade again, shorter", 13, 61);
    for (auto* t : { table.get(), twin.get() })
        t->prepareToPlay (32);
    expectFade ("the fade after a preparation", 32, 61);

    // Prepared for renders of 16: a call of 64 runs in four pieces.
    for (auto* t : { table.get(), twin.get() })
        t->prepareToPlay (16);
    expectSteps ("in pieces", 0.31f, 0.36f);
    expectSteps ("in pieces, across a position", 0.36f, 0.27f);
}
