#include "engine/parameters/CQUOXParamState.h"
#include "engine/wavetable/CQUOXOscillator.h"
#include "processor/QUOXAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

// An LFO's run finishes its shapes (the fade-in's level, the sign and the range) in passes of its
// own: the fade's step worked out once for the run, and no pass at all where it would change
// nothing. Each sample must still be what a call per sample gives, and the state must end where
// the single calls leave it.
namespace
{
constexpr int kRate = 48000;

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

TEST (LFORunFinish, EachSampleOfARampedRunIsTheSingleCallsSample)
{
    struct Case
    {
        const char* name;
        float ramp; // beats
        double bpm;
        float startLevel;
        bool invert = false, unipolar = false;
        int wave = CQUOXOscillator::kWaveSine;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { "rising at 120 BPM", 0.02f, 120.0, 0.0f },
        { "rising at a tempo too slow to count (half a second a beat)", 0.02f, 1.0, 0.0f },
        { "rising at 174 BPM, inverted and unipolar", 0.013f, 174.0, 0.25f, true, true },
        { "rising from partway under a saw", 0.03f, 97.5, 0.6f, false, false, CQUOXOscillator::kWaveSaw },
        // A step too large for a float stands in as 1: the level is full at the first sample.
        { "a ramp so short its step is not finite", 1.0e-44f, 120.0, 0.0f },
        // A step below the level's rounding leaves the level where it is.
        { "a ramp so long it never moves", 1.0e30f, 120.0, 0.5f },
        { "falling from full", -0.01f, 120.0, 1.0f },
        { "falling from partway", -0.01f, 120.0, 0.4f },
        { "a ramp that is not a number", nan, 120.0, 0.3f },
        { "no ramp from partway", 0.0f, 120.0, 0.3f },
    };
    const int runs[] = { 1, 64, 7, 512, 333, 2048 };
    auto processor = std::make_unique<QUOXAudioProcessor>();
    auto* settings = &processor->engine.m_settingsObject;
    settings->m_iSampleRate = kRate;
    auto* params = processor->m_paramState.get();
    for (const auto& c : cases)
    {
        params->m_fLFORamp_LFO1->store (c.ramp);
        settings->m_dBpm = c.bpm;
        CQUOXOscillator single, batched;
        for (auto* lfo : { &single, &batched })
        {
            lfo->init (settings);
            lfo->updateParameters (kRate, c.wave, 1, 0.0f, 0, 0.0f);
            lfo->isLFO = true;
            lfo->lfoNumber = 0;
            lfo->noteFrequency = 3.1f;
            lfo->updatePhaseIncrement (0);
            lfo->active = true;
            lfo->phase[0] = 0.2;
            lfo->invertOutput = c.invert;
            lfo->bipolar = c.unipolar ? 0 : 1;
            lfo->rampLevel = c.startLevel;
        }
        int at = 0;
        for (const int n : runs)
        {
            std::vector<float> expected ((size_t) n), got ((size_t) n, -99.0f);
            for (auto& x : expected)
                single.getLFOValue (&x);
            batched.getLFOValues (got.data(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE (sameBits (got[(size_t) i], expected[(size_t) i]))
                    << c.name << ", sample " << at + i << ": " << got[(size_t) i] << " for " << expected[(size_t) i];
            at += n;
            ASSERT_TRUE (sameBits (batched.rampLevel, single.rampLevel)) << c.name << ", after sample " << at;
            ASSERT_TRUE (sameBits (batched.lastValue.load(), single.lastValue.load())) << c.name;
        }
    }
}

// The tempo is the host's, written before each block: a run after a tempo change takes the new
// step from its first sample, as the single calls do.
TEST (LFORunFinish, ARunAfterATempoChangeTakesTheNewStep)
{
    auto processor = std::make_unique<QUOXAudioProcessor>();
    auto* settings = &processor->engine.m_settingsObject;
    settings->m_iSampleRate = kRate;
    processor->m_paramState->m_fLFORamp_LFO1->store (0.1f);
    CQUOXOscillator single, batched;
    for (auto* lfo : { &single, &batched })
    {
        lfo->init (settings);
        lfo->updateParameters (kRate, CQUOXOscillator::kWaveTriangle, 1, 0.0f, 0, 0.0f);
        lfo->isLFO = true;
        lfo->lfoNumber = 0;
        lfo->noteFrequency = 2.0f;
        lfo->updatePhaseIncrement (0);
        lfo->active = true;
        lfo->rampLevel = 0.0f;
    }
    const double tempi[] = { 120.0, 60.0, 200.0, 0.0, 133.3 };
    for (const double bpm : tempi)
    {
        settings->m_dBpm = bpm;
        constexpr int n = 256;
        std::vector<float> expected (n), got (n, -99.0f);
        for (auto& x : expected)
            single.getLFOValue (&x);
        batched.getLFOValues (got.data(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE (sameBits (got[(size_t) i], expected[(size_t) i])) << bpm << " BPM, sample " << i;
        ASSERT_TRUE (sameBits (batched.rampLevel, single.rampLevel)) << bpm << " BPM";
        ASSERT_LT (batched.rampLevel, 1.0f) << "the fade must still be running to show the step";
    }
}

// The full-level pass of a bipolar sine that is not inverted is left out only while every sine of
// the run is finite: a phase an owner set to infinity or NaN gives a sine that is not, and that
// sample must still come out as 0. The same phases under the other finishes for comparison.
TEST (LFORunFinish, ASineThatIsNotFiniteIsStillCleared)
{
    struct Case
    {
        const char* name;
        double phase;
        bool invert, unipolar;
    };
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        { "an infinite phase", inf, false, false },
        { "a phase that is not a number", nan, false, false },
        { "a phase far beyond a cycle", 3.0e9, false, false },
        { "an infinite phase, inverted", -inf, true, false },
        { "a phase that is not a number, unipolar", nan, false, true },
        { "a plain phase", 0.37, false, false },
    };
    auto processor = std::make_unique<QUOXAudioProcessor>();
    auto* settings = &processor->engine.m_settingsObject;
    settings->m_iSampleRate = kRate;
    processor->m_paramState->m_fLFORamp_LFO1->store (0.0f);
    for (const auto& c : cases)
        for (const int n : { 1, 5, 40, 512 })
        {
            CQUOXOscillator single, batched;
            for (auto* lfo : { &single, &batched })
            {
                lfo->init (settings);
                lfo->updateParameters (kRate, CQUOXOscillator::kWaveSine, 1, 0.0f, 0, 0.0f);
                lfo->isLFO = true;
                lfo->lfoNumber = 0;
                lfo->noteFrequency = 5.0f;
                lfo->updatePhaseIncrement (0);
                lfo->active = true;
                lfo->rampLevel = 1.0f;
                lfo->invertOutput = c.invert;
                lfo->bipolar = c.unipolar ? 0 : 1;
                lfo->phase[0] = c.phase;
            }
            std::vector<float> expected ((size_t) n), got ((size_t) n, -99.0f);
            for (auto& x : expected)
                single.getLFOValue (&x);
            batched.getLFOValues (got.data(), n);
            for (int i = 0; i < n; ++i)
            {
                ASSERT_TRUE (std::isfinite (got[(size_t) i])) << c.name << ", " << n << " samples, sample " << i;
                ASSERT_TRUE (sameBits (got[(size_t) i], expected[(size_t) i]))
                    << c.name << ", " << n << " samples, sample " << i << ": " << got[(size_t) i] << " for " << expected[(size_t) i];
            }
            ASSERT_TRUE (sameBits (batched.lastValue.load(), single.lastValue.load())) << c.name;
            ASSERT_EQ (batched.phase[0], single.phase[0]) << c.name;
        }
}
} // namespace
