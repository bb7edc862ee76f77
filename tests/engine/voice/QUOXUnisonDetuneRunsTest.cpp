// The increments of a bank's unison slots over a run of detunes, worked out several updates at a
// time: bit for bit the increments of each update alone, whatever the detunes.
#include "engine/voice/QUOXUnisonDetuneRuns.h"
#include "engine/voice/QUOXUnisonSpread.h"
#include "engine/voice/UnisonSpreadTestTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
using Run = QUOXPitchIncrementKernels::Run;

uint32_t bitsOf (float x)
{
    uint32_t b;
    std::memcpy (&b, &x, sizeof (b));
    return b;
}

// The detunes of a run. Each set puts its odd values at every place of a group of four, so that a
// group that must fall back to single updates is met at every lane.
std::vector<float> detuneRun (int set, int count)
{
    std::vector<float> d ((size_t) count);
    std::mt19937 random ((unsigned) (17 + set));
    std::uniform_real_distribution<float> plain (0.0f, 100.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (int u = 0; u < count; ++u)
    {
        const float lfo = 20.0f + 40.0f * (float) std::sin (0.0131 * (double) u);
        switch (set)
        {
            case 0: d[(size_t) u] = 40.0f + 20.0f * (float) std::sin (0.0131 * (double) u); break; // a moving LFO above 0
            case 1: d[(size_t) u] = lfo; break;                                                                 // through 0 into negatives
            case 2: d[(size_t) u] = plain (random); break;                                                      // the parameter's range
            case 3: d[(size_t) u] = u % 3 == 0 ? 0.0f : (u % 3 == 1 ? -0.0f : 100.0f); break;                    // zeros and the top
            case 4: d[(size_t) u] = (u * 7) % 5 == 0 ? 1.0e4f : lfo; break;    // beyond the semitone table
            case 5: d[(size_t) u] = u % 5 == 0 ? nan : (u % 5 == 2 ? inf : (u % 5 == 4 ? -inf : lfo)); break;
            case 6: d[(size_t) u] = u < count / 2 ? 33.3f : 66.6f; break;      // a stepped source: repeats
            default: d[(size_t) u] = 1.0e-40f * (float) (u + 1); break;        // denormal detunes
        }
    }
    return d;
}

struct RunCase
{
    const char* name;
    float ratio, detune, bend, globalBend, offset, inverseRate;
};
const RunCase runCases[] = {
    { "a note at 48 kHz", 261.6256f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f / 48000.0f },
    { "bent, with an offset", 440.0f, 1.0f, 1.0594f, 0.97f, 3.5f, 1.0f / 44100.0f },
    // A -0 offset keeps a -0 product's sign unless the drift's 0 was added first.
    { "silent note, offset -0", -0.0f, 1.0f, 1.0f, 1.0f, -0.0f, 1.0f / 96000.0f },
    { "overflowing", 3.0e38f, 1.0f, 4.0f, 1.0f, 0.0f, 1.0f / 48000.0f },
    // With nothing but the ratio and the rate: the runs whose increments are known to be finite
    // end here, the others not.
    { "overflowing, ratio alone", 3.0e38f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f / 48000.0f },
    { "overflowing through the rate", 1.0e30f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0e10f },
    { "ratio not a number", std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f, 1.0f, 0.0f, 1.0f / 48000.0f },
    { "at the largest ratio and rate known finite", 0x1p100f, 1.0f, 1.0f, 1.0f, 0.0f, 0x1p10f },
    // Products of -0 or of a negative ratio, and ratios small enough to lose a factor to 0.
    { "silent note, ratio -0", -0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f / 48000.0f },
    { "negative ratio", -261.6256f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f / 48000.0f },
    { "ratio below the bound", 0x1p-61f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f / 48000.0f },
    { "denormal ratio", 1.0e-40f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f / 48000.0f },
    { "at the smallest ratio known safe", 0x1p-60f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f / 48000.0f },
};
} // namespace

// Every unison width, run length (every remainder of a group) and detune set through every run,
// the detunes side by side or one every K samples of a matrix run (NaN between them): the
// increments bit for bit those of each update alone, the last update's factors those of the
// spread alone, and nothing written past the run's length or between the slots' rows; in the
// default float mode and with denormals flushed, as the audio thread runs.
static void expectRunsAreTheSingleUpdates()
{
    for (int n : { 2, 3, 4, 7, 8, 13, 24 })
    {
        const auto table = unisonSpreadTestTable (n);
        // Beyond 64 updates as well: the kernel widens the detunes 64 at a time.
        for (int count : { 1, 2, 3, 4, 5, 7, 8, 9, 46, 64, 67, 131 })
            for (int set = 0; set < 8; ++set)
            {
                const auto detunes = detuneRun (set, count);
                for (int detuneStride : { 1, 11, 61 })
                    for (const auto& c : runCases)
                    {
                        std::vector<float> spaced ((size_t) (count * detuneStride), std::numeric_limits<float>::quiet_NaN());
                        for (int u = 0; u < count; ++u)
                            spaced[(size_t) (u * detuneStride)] = detunes[(size_t) u];
                        Run run;
                        run.base = QUOXPitchIncrementKernels::Base::valuesTimesRatio;
                        run.ratio = c.ratio;
                        run.detune = c.detune;
                        run.bend = c.bend;
                        run.globalBend = c.globalBend;
                        run.offset = c.offset;
                        run.inverseRate = c.inverseRate;
                        const int stride = count + 3;
                        std::vector<float> got ((size_t) (n * stride), -7.0f);
                        std::vector<float> lastFactors ((size_t) n, -7.0f), expectedFactors ((size_t) n);
                        QUOXUnisonDetuneRuns::increments (table.data(), n, spaced.data(), detuneStride, count, run, got.data(), stride,
                                                          lastFactors.data());
                        QUOXUnisonSpread::factors (table.data(), n, detunes.back(), expectedFactors.data());
                        for (int k = 0; k < n; ++k)
                            ASSERT_EQ (bitsOf (lastFactors[(size_t) k]), bitsOf (expectedFactors[(size_t) k]))
                                << "last factors: " << c.name << ", n " << n << ", count " << count << ", set " << set << ", slot " << k;
                        for (int u = 0; u < count; ++u)
                            QUOXUnisonSpread::eachFactor (table.data(), n, detunes[(size_t) u], [&] (int k, float factor) {
                                const float expected = QUOXPitchIncrementKernels::incrementOfBase (run, factor);
                                ASSERT_EQ (bitsOf (got[(size_t) (k * stride + u)]), bitsOf (expected))
                                    << c.name << ", n " << n << ", count " << count << ", set " << set << ", detune stride " << detuneStride
                                    << ", update " << u << ", slot " << k
                                    << ": " << got[(size_t) (k * stride + u)] << " instead of " << expected;
                            });
                        for (int k = 0; k < n; ++k)
                            for (int u = count; u < stride; ++u)
                                ASSERT_EQ (got[(size_t) (k * stride + u)], -7.0f) << "wrote past the run: n " << n << ", count " << count;
                    }
            }
    }
}

TEST (UnisonDetuneRuns, IncrementsAreThoseOfEachUpdateAlone)
{
    expectRunsAreTheSingleUpdates();
    const juce::ScopedNoDenormals flushed;
    expectRunsAreTheSingleUpdates();
}

// Each value held for exactly its K samples, for spacings around the vector widths and the
// unison widths' spacings (K = 10 N - 9), the widths where the stores a stretch take change
// (16, 32), and nothing written before or after the stretches.
TEST (UnisonDetuneRuns, HoldEachFillsEveryStretchAndNothingElse)
{
    for (int K : { 4, 5, 7, 8, 9, 11, 16, 17, 21, 31, 32, 33, 41, 61, 64, 65, 231 })
        for (int count : { 0, 1, 2, 3, 9 })
        {
            std::vector<float> values ((size_t) count + 1);
            for (int u = 0; u <= count; ++u)
                values[(size_t) u] = 0.001f * (float) (u + 1);
            constexpr int kGuard = 9;
            std::vector<float> d ((size_t) (count * K + 2 * kGuard), -7.0f);
            QUOXUnisonDetuneRuns::holdEach (d.data() + kGuard, K, values.data(), count);
            for (int i = 0; i < (int) d.size(); ++i)
            {
                const int at = i - kGuard;
                const float expected = at >= 0 && at < count * K ? values[(size_t) (at / K)] : -7.0f;
                ASSERT_EQ (d[(size_t) i], expected) << "K " << K << ", count " << count << ", sample " << at;
            }
        }
}

// The increments held in each slot's buffer in one pass are those of increments held by holdEach,
// bit for bit: every slot's stretch of K samples after each update but the last, the last update's
// increment and factors, and nothing written before, after or between the stretches; unison 2's
// spacing and the spacings around the stores a stretch takes, detunes out of the semitone table
// (worked out one at a time), runs that are not plain or not bounded, with denormals kept and
// flushed.
static void expectHeldIncrementsAreTheRowsHeld()
{
    constexpr int kGuard = 9;
    for (int n : { 2, 3, 7, 24 })
    {
        const auto table = unisonSpreadTestTable (n);
        for (int K : { 8, 11, 16, 17, 31, 33, 61, 64, 65, 231 })
            for (int count : { 1, 2, 3, 4, 5, 9, 46, 64, 67 })
                for (int set : { 0, 1, 4, 5, 6 })
                {
                    const auto detunes = detuneRun (set, count);
                    for (const auto& c : runCases)
                    {
                        Run run;
                        run.base = QUOXPitchIncrementKernels::Base::valuesTimesRatio;
                        run.ratio = c.ratio;
                        run.bend = c.bend;
                        run.globalBend = c.globalBend;
                        run.offset = c.offset;
                        run.inverseRate = c.inverseRate;
                        std::vector<float> rows ((size_t) (n * count)), expectedFactors ((size_t) n);
                        QUOXUnisonDetuneRuns::increments (table.data(), n, detunes.data(), 1, count, run, rows.data(), count,
                                                          expectedFactors.data());
                        const int length = (count - 1) * K;
                        std::vector<std::vector<float>> expected, got;
                        std::vector<float*> stretches;
                        for (int k = 0; k < n; ++k)
                        {
                            expected.emplace_back ((size_t) (length + 2 * kGuard), -7.0f);
                            QUOXUnisonDetuneRuns::holdEach (expected.back().data() + kGuard, K, rows.data() + k * count, count - 1);
                            got.emplace_back ((size_t) (length + 2 * kGuard), -7.0f);
                        }
                        for (auto& buffer : got)
                            stretches.push_back (buffer.data() + kGuard);
                        std::vector<float> last ((size_t) n, -7.0f), lastFactors ((size_t) n, -7.0f);
                        QUOXUnisonDetuneRuns::holdIncrements (table.data(), n, detunes.data(), 1, count, run, stretches.data(), K, last.data(),
                                                              lastFactors.data());
                        const auto where = std::string (c.name) + ", n " + std::to_string (n) + ", K " + std::to_string (K) + ", count "
                                           + std::to_string (count) + ", set " + std::to_string (set);
                        for (int k = 0; k < n; ++k)
                        {
                            ASSERT_EQ (bitsOf (last[(size_t) k]), bitsOf (rows[(size_t) (k * count + count - 1)])) << where << ", slot " << k;
                            ASSERT_EQ (bitsOf (lastFactors[(size_t) k]), bitsOf (expectedFactors[(size_t) k])) << where << ", slot " << k;
                            for (size_t i = 0; i < got[(size_t) k].size(); ++i)
                                ASSERT_EQ (bitsOf (got[(size_t) k][i]), bitsOf (expected[(size_t) k][i]))
                                    << where << ", slot " << k << ", sample " << (int) i - kGuard;
                        }
                    }
                }
    }
}

TEST (UnisonDetuneRuns, HeldIncrementsAreTheRowsHeld)
{
    expectHeldIncrementsAreTheRowsHeld();
    const juce::ScopedNoDenormals flushed;
    expectHeldIncrementsAreTheRowsHeld();
}
