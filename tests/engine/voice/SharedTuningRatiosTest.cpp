/*
 * Checks that the ratios handed out by one shared object equal, to the bit, those an oscillator
 * works out for itself from the same cents. The fixture sets up two oscillators alike on one
 * processor's settings, and both ask the same shared object in turn, so each request meets what
 * the earlier ones left there. Runs of no length or beyond the maximum must give null.
 */
#include "engine/voice/SharedTuningRatios.h"

#include "processor/QUOXAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
class SharedTuningRatiosTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<QUOXAudioProcessor>();
        settings = &processor->engine.m_settingsObject;
        for (auto* o : { &first, &second })
        {
            o->init (settings);
            o->updateParameters (48000, CQUOXOscillator::kWaveWavetable, 1, 440.0f, 0, 0.0f);
        }
    }

    static std::vector<float> centsRun (int n, float depth)
    {
        std::vector<float> c ((size_t) n);
        for (int u = 0; u < n; ++u)
            c[(size_t) u] = depth * std::sin (0.01f * (float) u);
        return c;
    }

    void expectRatiosOf (const CQUOXOscillator& o, const std::vector<float>& cents, const float* got)
    {
        std::vector<float> expected (cents.size());
        o.tuningRatios (cents.data(), (int) cents.size(), expected.data());
        ASSERT_NE (got, nullptr);
        // Exact equality, with no tolerance: a ratio kept from slightly different cents must fail
        // here.
        for (size_t u = 0; u < cents.size(); ++u)
            ASSERT_EQ (got[u], expected[u]) << "update " << u;
    }

    // Declared before the oscillators, so it is destroyed after them: they were initialised with
    // settings that live inside it.
    std::unique_ptr<QUOXAudioProcessor> processor;
    CQUOXSettings* settings = nullptr;
    CQUOXOscillator first, second;
    SharedTuningRatios shared;
};
} // namespace

// A second voice following the same cents takes the first one's ratios; new values in the same
// memory, another length or another octave are worked out again.
TEST_F (SharedTuningRatiosTest, ARunIsKnownAgainOnlyByItsValues)
{
    auto cents = centsRun (200, 30.0f);
    expectRatiosOf (first, cents, shared.ratiosFor (first, cents.data(), 200));
    expectRatiosOf (second, cents, shared.ratiosFor (second, cents.data(), 200));

    cents[117] += 0.001f; // the same buffer, one value moved
    expectRatiosOf (second, cents, shared.ratiosFor (second, cents.data(), 200));

    // The call below passes the longer buffer itself, so address and leading values match the
    // previous run and only the length differs.
    const std::vector<float> shorter (cents.begin(), cents.begin() + 150);
    expectRatiosOf (first, shorter, shared.ratiosFor (first, cents.data(), 150));

    second.updateParameters (48000, CQUOXOscillator::kWaveWavetable, 1, 440.0f, 2, 0.0f);
    ASSERT_EQ (second.octave, 2);
    const float* two = shared.ratiosFor (second, cents.data(), 150);
    expectRatiosOf (second, shorter, two);
    EXPECT_NE (two[0], 0.0f);
    std::vector<float> atOctaveZero (150);
    first.tuningRatios (cents.data(), 150, atOctaveZero.data());
    // Octave 2 scales by 2 * 2 = 4, a power of two, so the float product is exact.
    EXPECT_EQ (two[0], 4.0f * atOctaveZero[0]) << "two octaves up";
}

TEST_F (SharedTuningRatiosTest, ARunLongerThanItsRoomIsLeftToTheCaller)
{
    const auto cents = centsRun (SharedTuningRatios::kMaxRun + 1, 10.0f);
    EXPECT_EQ (shared.ratiosFor (first, cents.data(), SharedTuningRatios::kMaxRun + 1), nullptr);
    EXPECT_EQ (shared.ratiosFor (first, cents.data(), 0), nullptr);
    // The longest run that still fits, one value shorter than the refused one.
    expectRatiosOf (first, std::vector<float> (cents.begin(), cents.begin() + SharedTuningRatios::kMaxRun),
                    shared.ratiosFor (first, cents.data(), SharedTuningRatios::kMaxRun));
}
