#include "OscillatorTestSignals.h"

#include "engine/dsp/QUOXFloatBits.h"
#include "engine/parameters/CQUOXParamState.h"
#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/QUOXWavetableKernels.h"
#include "processor/QUOXAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

using namespace oscillator_test;

namespace
{
class Oscillator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<QUOXAudioProcessor>();
        settings = &processor->engine.m_settingsObject;
        settings->m_iSampleRate = kRate;
        params = processor->m_paramState.get();
        params->m_fPortamento->store (0.0f);
        params->m_fLFORamp_LFO1->store (0.0f);
        osc.init (settings);
        osc.seedRandom (12345);
    }

    void setUpWavetable (int unison = 1)
    {
        osc.updateParameters (kRate, CQUOXOscillator::kWaveWavetable, unison, 440.0f, 0, 0.0f);
        osc.prepareSlotBuffers (512);
    }

    void setUpLFO (int wave, float hz, int lfoNumber = -1) { setUpLFO (osc, wave, hz, lfoNumber); }

    static void setUpLFO (CQUOXOscillator& o, int wave, float hz, int lfoNumber)
    {
        o.updateParameters (kRate, wave, 1, 0.0f, 0, 0.0f);
        o.isLFO = true;
        o.lfoNumber = lfoNumber;
        o.noteFrequency = hz;
        o.updatePhaseIncrement (0);
        o.active = true;
    }

    std::vector<float> run (int samples)
    {
        std::vector<float> v ((size_t) samples);
        for (auto& x : v)
            osc.getLFOValue (&x);
        return v;
    }

    std::unique_ptr<QUOXAudioProcessor> processor;
    CQUOXSettings* settings = nullptr;
    CQUOXParamState* params = nullptr;
    CQUOXOscillator osc;
};

// Gives an oscillator the pitch inputs of another, so that a fresh one can be updated once and
// compared with one that kept (or worked out again) its increments.
void copyPitchInputs (const CQUOXOscillator& from, CQUOXOscillator& to)
{
    to.noteFrequency = from.noteFrequency;
    to.cents = from.cents;
    to.octave = from.octave;
    to.pitchBend = from.pitchBend;
    to.globalPitchBend = from.globalPitchBend;
    to.frequencyModulation = from.frequencyModulation;
    to.frequencyOffsetHz = from.frequencyOffsetHz;
    std::copy (std::begin (from.unisonDetune), std::end (from.unisonDetune), std::begin (to.unisonDetune));
}
} // namespace

// Rendered through the wavetable path at 48 kHz; the zoomed DFT over one second resolves far finer
// than the 0.1 cent asked (0.1 cent at 220 Hz is 0.013 Hz).
TEST_F (Oscillator, RenderedPitchOfNotes69And57IsWithinATenthOfACent)
{
    auto table = makeTable (settings, { sineCycle() });
    setUpWavetable();
    struct Case { int note; double hz; };
    for (const Case c : { Case { 69, 440.0 }, Case { 57, 220.0 }, Case { 81, 880.0 } })
    {
        osc.setMIDINote (c.note);
        osc.resetPhase (0);
        const auto x = renderOscillator (*table, osc, 1, kRate);
        const double f = peakFrequency (x, c.hz - 5.0, c.hz + 5.0, kRate);
        std::printf ("[ measured ] note %d: %.4f Hz, %+.4f cent\n", c.note, f, cents (f, c.hz));
        EXPECT_NEAR (cents (f, c.hz), 0.0, 0.1) << "note " << c.note << " measured " << f;
    }
}

TEST_F (Oscillator, NoteFrequenciesTuningTablesAndNegativeNotes)
{
    setUpWavetable();
    osc.setMIDINote (69);
    EXPECT_FLOAT_EQ (osc.frequency[0], 440.0f);
    EXPECT_FLOAT_EQ (osc.phaseIncrement[0], 440.0f / kRate);
    osc.setMIDINote (-1);
    EXPECT_EQ (osc.frequency[0], 0.0f);

    // Octave -1 and 600 cents: x = -0.5, the integer power 2^-1 and fraction step 500.
    osc.setMIDINote (69);
    osc.updateParameters (kRate, CQUOXOscillator::kWaveWavetable, 1, 440.0f, -1, 600.0f);
    EXPECT_NEAR (osc.frequency[0], 440.0f * settings->m_fPow2Int[10] * settings->m_fPow2Frac[500], 1e-3f);
    EXPECT_NEAR (osc.frequency[0], 440.0 * std::sqrt (0.5), 0.01);

    // The same set-up again changes nothing, even with another rate.
    const float before = osc.phaseIncrement[0];
    osc.updateParameters (96000, CQUOXOscillator::kWaveWavetable, 1, 440.0f, -1, 600.0f);
    EXPECT_EQ (osc.phaseIncrement[0], before);
    EXPECT_EQ (osc.sampleRate, 96000);
}

TEST_F (Oscillator, PhaseWrapKeepsEveryPhaseInsideTheCycle)
{
    struct Case { float in, out; };
    for (const Case c : { Case { 1.0f, 0.0f }, Case { 1.25f, 0.25f }, Case { -0.25f, 0.75f }, Case { -1.0f, 0.0f },
                          Case { -1e-9f, 0.0f }, Case { NAN, 0.0f }, Case { INFINITY, 0.0f } })
    {
        const float w = CQUOXOscillator::wrapPhase (c.in);
        EXPECT_GE (w, 0.0f);
        EXPECT_LT (w, 1.0f);
        EXPECT_FLOAT_EQ (w, c.out) << c.in;
    }
}

TEST_F (Oscillator, PhaseBuffersAdvanceByTheIncrementAndWrap)
{
    setUpWavetable (7);
    osc.setMIDINote (100);
    for (int k = 0; k < 7; ++k)
        osc.phase[k] = 0.1f * (float) k;
    osc.phase[3] = NAN;
    osc.fillPhaseBuffers (7, 8, 300);
    for (int k = 0; k < 7; ++k)
    {
        const float inc = osc.phaseIncrement[k];
        double expected = k == 3 ? 0.0 : 0.1 * k;
        for (int j = 8; j < 308; ++j)
        {
            const float p = osc.phaseBufferData[k][j];
            ASSERT_GE (p, 0.0f);
            ASSERT_LT (p, 1.0f);
            ASSERT_NEAR (p, expected, 1e-4) << k << " " << j;
            ASSERT_EQ (osc.incrementBufferData[k][j], inc);
            expected += inc;
            if (expected >= 1.0)
                expected -= 1.0;
        }
        EXPECT_NEAR (osc.phase[k], expected, 1e-4);
    }
}

// Held phases are the filled ones put off: the phases carried on, slot 0's increments and, once
// written, every slot's buffer are bit for bit what the fill leaves, over sub-blocks of several
// lengths and from phases that are not yet wrapped or not finite.
TEST_F (Oscillator, HeldPhasesAreTheFilledPhasesWrittenLater)
{
    setUpWavetable (7);
    osc.setMIDINote (100);
    CQUOXOscillator filled;
    filled.init (settings);
    filled.updateParameters (kRate, CQUOXOscillator::kWaveWavetable, 7, 440.0f, 0, 0.0f);
    filled.prepareSlotBuffers (512);
    filled.setMIDINote (100);
    for (int k = 0; k < 7; ++k)
        osc.phase[k] = filled.phase[k] = k == 3 ? NAN : 0.37 * k - 0.5;
    for (const int n : { 300, 1, 64, 17, 129, 63, 512 })
    {
        const int start = n == 512 ? 0 : 8;
        filled.fillPhaseBuffers (7, start, n, false);
        osc.holdPhases (7, start, n);
        ASSERT_TRUE (osc.heldPhases.active);
        for (int k = 0; k < 7; ++k)
            ASSERT_EQ (osc.phase[k], filled.phase[k]) << "slot " << k << " n " << n;
        for (int j = start; j < start + n; ++j)
            ASSERT_EQ (osc.incrementBufferData[0][j], filled.incrementBufferData[0][j]);
        osc.writeHeldPhases();
        for (int k = 0; k < 7; ++k)
            for (int j = start; j < start + n; ++j)
                ASSERT_EQ (osc.phaseBufferData[k][j], filled.phaseBufferData[k][j]) << "slot " << k << " n " << n << " sample " << j;
    }
    osc.fillPhaseBuffers (7, 0, 16);
    EXPECT_FALSE (osc.heldPhases.active) << "a fill writes the buffers itself";
}

TEST_F (Oscillator, IntegratedPhasesFollowPerSampleIncrements)
{
    setUpWavetable (5);
    osc.setMIDINote (90);
    float expected[5];
    for (int k = 0; k < 5; ++k)
    {
        osc.phase[k] = 0.2f * (float) k;
        expected[k] = osc.phase[k];
        for (int j = 0; j < 400; ++j)
            osc.incrementBufferData[k][j] = (k == 4 ? -0.013f : 0.011f) * (1.0f + 0.5f * std::sin (0.05f * (float) j));
    }
    osc.incrementBufferData[2][100] = NAN;
    osc.integratePhaseBuffers (5, 0, 400);
    for (int k = 0; k < 5; ++k)
    {
        double e = expected[k];
        for (int j = 0; j < 400; ++j)
        {
            const float p = osc.phaseBufferData[k][j];
            ASSERT_TRUE (p >= 0.0f && p < 1.0f) << k << " " << j;
            if (k != 2 || j <= 100)
            {
                ASSERT_NEAR (p, e, 1e-4) << k << " " << j;
            }
            e += osc.incrementBufferData[k][j];
            e -= std::floor (e);
        }
    }
}

TEST_F (Oscillator, LFOWavesFollowTheirShapes)
{
    struct Case
    {
        int wave;
        float (*shape) (float);
    };
    const Case cases[] = {
        { CQUOXOscillator::kWaveSine, [] (float p) { return (float) std::sin (2.0 * kPi * p); } },
        { CQUOXOscillator::kWaveSaw, [] (float p) { return p <= 0.5f ? 2.0f * p : 2.0f * p - 2.0f; } },
        { CQUOXOscillator::kWaveTriangle, [] (float p) { return p < 0.25f ? 4.0f * p : (p >= 0.75f ? 4.0f * p - 4.0f : 2.0f - 4.0f * p); } },
        { CQUOXOscillator::kWavePulse, [] (float p) { return p <= 0.5f ? 1.0f : -1.0f; } },
        { CQUOXOscillator::kWaveSawSine, [] (float p) { return p <= 0.5f ? 2.0f * p : (float) std::sin (2.0 * kPi * p); } },
    };
    for (const auto& c : cases)
    {
        osc.init (settings);
        setUpLFO (c.wave, kRate / 64.0f);
        for (int i = 0; i < 128; ++i)
        {
            const float p = osc.phase[0];
            float v = 0.0f;
            osc.getLFOValue (&v);
            ASSERT_NEAR (v, c.shape (p), 1e-5f) << "wave " << c.wave << " phase " << p;
        }
    }
}

TEST_F (Oscillator, LFORateCountsCycles)
{
    setUpLFO (CQUOXOscillator::kWaveSine, 3.0f);
    const auto v = run (10 * kRate);
    int rising = 0;
    for (size_t i = 1; i < v.size(); ++i)
        rising += v[i - 1] < 0.0f && v[i] >= 0.0f;
    // 3 Hz over 10 s: 30 cycles, the first start at phase 0 counted as none.
    EXPECT_NEAR (rising, 30, 1);
}

TEST_F (Oscillator, UnipolarAndInvertedOutput)
{
    setUpLFO (CQUOXOscillator::kWaveSine, 5.0f);
    osc.bipolar = 0;
    osc.invertOutput = true;
    osc.phase[0] = 0.25f;
    float v = 0.0f;
    osc.getLFOValue (&v);
    // The negation comes before the 0..1 mapping: the peak of the sine maps to 0.
    EXPECT_NEAR (v, 0.0f, 1e-6f);
    const auto all = run (kRate);
    EXPECT_NEAR (*std::min_element (all.begin(), all.end()), 0.0f, 1e-4f);
    EXPECT_NEAR (*std::max_element (all.begin(), all.end()), 1.0f, 1e-4f);
}

// The ramp counts beats: one beat at 120 BPM is half a second.
TEST_F (Oscillator, LFORampFollowsTheTempo)
{
    params->m_fLFORamp_LFO1->store (1.0f);
    settings->m_dBpm = 120.0;
    setUpLFO (CQUOXOscillator::kWavePulse, 0.01f, 0);
    osc.resetPhase (0);
    const auto v = run (kRate);
    EXPECT_NEAR (v[(size_t) kRate / 4 - 1], 0.5f, 0.01f);
    EXPECT_LT (v[(size_t) kRate / 2 - 10], 1.0f);
    EXPECT_FLOAT_EQ (v[(size_t) kRate / 2 + 10], 1.0f);

    settings->m_dBpm = 60.0;
    osc.resetPhase (0);
    const auto slow = run (kRate);
    EXPECT_NEAR (slow[(size_t) kRate / 2 - 1], 0.5f, 0.01f);
}

TEST_F (Oscillator, SampleAndHoldTakesANewValueOncePerPeriod)
{
    setUpLFO (CQUOXOscillator::kWaveSampleAndHold, 1.0f);
    const auto v = run (5 * kRate + 10);
    int changes = 0;
    for (size_t i = 1; i < v.size(); ++i)
        changes += v[i] != v[i - 1];
    EXPECT_NE (v[0], 0.0f); // the first call takes a value at once
    EXPECT_EQ (changes, 5);
    for (float x : v)
        ASSERT_TRUE (x >= -1.0f && x < 1.0f);
}

TEST_F (Oscillator, RetriggerFadesOutRestartsAndFadesIn)
{
    setUpLFO (CQUOXOscillator::kWavePulse, 1.0f);
    osc.retriggerCountdown = CQUOXOscillator::kRetriggerFadeLength;
    const auto v = run (32);
    for (int i = 0; i < 15; ++i)
        EXPECT_NEAR (v[(size_t) i], (15 - i) / 15.0f, 1e-6f) << i;
    EXPECT_EQ (v[15], 0.0f);
    for (int i = 16; i < 30; ++i)
        EXPECT_NEAR (v[(size_t) i], (i - 15) / 15.0f, 1e-6f) << i;
    EXPECT_EQ (v[30], 1.0f);
}

TEST_F (Oscillator, RetriggerRestartsTheLFOAtItsPhaseParameter)
{
    params->m_fLFOPhase_LFO1->store (50.0f);
    setUpLFO (CQUOXOscillator::kWaveSaw, 100.0f, 0);
    run (1000);
    osc.retriggerCountdown = CQUOXOscillator::kRetriggerFadeLength;
    run (16);
    // Reset at the 16th sample to 0.5, then one step.
    EXPECT_NEAR (osc.phase[0], 0.5f + osc.phaseIncrement[0], 1e-6f);
}

// Two LFOs set up alike: one played a sample per call, the other in runs of uneven length. The
// runs must give the same samples bit for bit and leave the same state behind.
TEST_F (Oscillator, LFORunsGiveWhatSingleCallsGive)
{
    struct Case
    {
        const char* name;
        int wave;
        bool isLFO, invert, unipolar;
        float ramp; // beats; 0 is off
        int retriggerAtRun; // -1 for none
        float hz = 7.3f;
        bool startFull = false; // the fade's level 1 at the start, whatever the ramp
    };
    const Case cases[] = {
        { "sine", CQUOXOscillator::kWaveSine, true, false, false, 0.0f, -1 },
        { "saw inverted", CQUOXOscillator::kWaveSaw, true, true, false, 0.0f, -1 },
        { "triangle unipolar", CQUOXOscillator::kWaveTriangle, true, false, true, 0.0f, -1 },
        { "pulse ramped", CQUOXOscillator::kWavePulse, true, false, false, 0.05f, -1 },
        { "saw-sine inverted unipolar", CQUOXOscillator::kWaveSawSine, true, true, true, 0.0f, -1 },
        { "sine ramped and retriggered", CQUOXOscillator::kWaveSine, true, false, false, 0.1f, 2 },
        { "triangle retriggered in its first run", CQUOXOscillator::kWaveTriangle, true, false, false, 0.0f, 0 },
        { "sample and hold", CQUOXOscillator::kWaveSampleAndHold, true, false, false, 0.0f, 3 },
        { "noise", CQUOXOscillator::kWaveNoise, false, false, false, 0.0f, -1 },
        { "shaped wave of a non-LFO", CQUOXOscillator::kWaveSine, false, false, true, 0.0f, -1 },
        // Increments whose sums round at every step, tiny and large.
        { "slow sine", CQUOXOscillator::kWaveSine, true, false, false, 0.0f, -1, 0.0137f },
        { "fast saw", CQUOXOscillator::kWaveSaw, true, false, false, 0.0f, -1, 4321.7f },
        // Steps of a cycle or more, and backwards: the full wrap at every step.
        { "sine stepping past a cycle", CQUOXOscillator::kWaveSine, true, false, false, 0.0f, -1, 61234.5f },
        { "saw running backwards", CQUOXOscillator::kWaveSaw, true, false, false, 0.0f, -1, -3.3f },
        // A full level is held only by a ramp that is not negative.
        { "full sine under a falling ramp", CQUOXOscillator::kWaveSine, true, false, true, -0.05f, -1, 7.3f, true },
        { "full triangle under a rising ramp", CQUOXOscillator::kWaveTriangle, true, true, false, 0.05f, -1, 7.3f, true },
    };
    settings->m_dBpm = 120.0;
    const int runs[] = { 1, 17, 512, 3, 4096, 30, 7, 1000 };
    for (const auto& c : cases)
    {
        params->m_fLFORamp_LFO1->store (c.ramp);
        CQUOXOscillator single, batched;
        for (auto* lfo : { &single, &batched })
        {
            lfo->init (settings);
            lfo->seedRandom (777);
            setUpLFO (*lfo, c.wave, c.hz, 0);
            lfo->isLFO = c.isLFO;
            // Not a float: the first run must start from the phase as stored.
            lfo->phase[0] = 0.1;
            lfo->invertOutput = c.invert;
            lfo->bipolar = c.unipolar ? 0 : 1;
            lfo->rampLevel = c.ramp != 0.0f && ! c.startFull ? 0.0f : 1.0f;
        }
        int at = 0;
        for (int r = 0; r < (int) std::size (runs); ++r)
        {
            if (r == c.retriggerAtRun)
                single.retriggerCountdown = batched.retriggerCountdown = CQUOXOscillator::kRetriggerFadeLength;
            // A ramp switched off between runs: both must see it from the same sample.
            if (r == 5)
                params->m_fLFORamp_LFO1->store (0.0f);
            const int n = runs[r];
            std::vector<float> expected ((size_t) n), got ((size_t) n, -99.0f);
            for (auto& x : expected)
                single.getLFOValue (&x);
            batched.getLFOValues (got.data(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (got[(size_t) i], expected[(size_t) i]) << c.name << ", sample " << at + i;
            at += n;
            ASSERT_EQ (batched.phase[0], single.phase[0]) << c.name << ", after sample " << at;
            ASSERT_EQ (batched.rampLevel, single.rampLevel) << c.name;
            ASSERT_EQ (batched.retriggerCountdown, single.retriggerCountdown) << c.name;
            ASSERT_EQ (batched.lastValue.load(), single.lastValue.load()) << c.name;
        }
        params->m_fLFORamp_LFO1->store (c.ramp);
    }
}

TEST_F (Oscillator, AnEmptyLFORunChangesNothing)
{
    setUpLFO (CQUOXOscillator::kWaveSine, 5.0f);
    osc.phase[0] = 0.1;
    osc.getLFOValues (nullptr, 0);
    EXPECT_EQ (osc.phase[0], 0.1);
    EXPECT_TRUE (osc.firstSample);
}

// Slopes over the octaves from 375 Hz to 6 kHz, with the filter corners (100 Hz, 18 kHz) set to a
// Q of 0.707 so that they stay out of the band. White is flat, pink falls 3 dB and brown 6 dB per
// octave; the tolerance covers the pink filter's ripple and the estimate's spread over 20 s.
TEST_F (Oscillator, NoiseColoursHaveTheirSpectralSlopes)
{
    params->m_fNoiseLowCut->store (100.0f);
    params->m_fNoiseHighCut->store (18000.0f);
    params->m_fNoiseResonance->store (6.36f);
    struct Case { int type; double slope; };
    for (const Case c : { Case { 0, 0.0 }, Case { 1, -3.0 }, Case { 2, -6.0 } })
    {
        params->m_uNoiseType->store ((float) c.type);
        osc.init (settings);
        osc.updateParameters (kRate, CQUOXOscillator::kWaveNoise, 1, 440.0f, 0, 0.0f);
        osc.setMIDINote (60);
        const auto x = run (20 * kRate);
        for (float s : x)
            ASSERT_TRUE (std::isfinite (s));
        const auto p = powerSpectrum (x);
        const double bands[] = { bandLevelDb (p, 375, 750, kRate), bandLevelDb (p, 750, 1500, kRate),
                                 bandLevelDb (p, 1500, 3000, kRate), bandLevelDb (p, 3000, 6000, kRate) };
        const double slope = (bands[3] - bands[0]) / 3.0;
        std::printf ("[ measured ] noise type %d: %.2f dB per octave (375 Hz to 6 kHz)\n", c.type, slope);
        EXPECT_NEAR (slope, c.slope, 0.6) << "type " << c.type;
        for (int b = 1; b < 4; ++b)
            EXPECT_NEAR (bands[b] - bands[b - 1], c.slope, 1.0) << "type " << c.type << " band " << b;
    }
}

TEST_F (Oscillator, BrownNoiseStaysInsideItsRange)
{
    params->m_uNoiseType->store (2.0f);
    osc.updateParameters (kRate, CQUOXOscillator::kWaveNoise, 1, 440.0f, 0, 0.0f);
    osc.setMIDINote (60);
    for (int i = 0; i < 10 * kRate; ++i)
    {
        osc.getLFOValue (nullptr);
        ASSERT_LE (std::abs (osc.brownState), 1.0f);
    }
}

// A glide of 4800 samples from 220 to 440 Hz: half way after 2400 steps, there after 4800, whatever
// the unison count.
TEST_F (Oscillator, GlideTakesItsTimeIndependentOfUnison)
{
    params->m_fPortamento->store (100.0f);
    for (const int unison : { 1, 7 })
    {
        osc.init (settings);
        setUpWavetable (unison);
        osc.setMIDINote (57);
        EXPECT_FLOAT_EQ (osc.frequency[0], 220.0f);
        osc.glide.reset (4800);
        osc.glide.setTargetValue (440.0f);
        osc.setMIDINote (69);
        std::vector<float> f;
        for (int i = 0; i < 6000; ++i)
        {
            for (int k = 0; k < unison; ++k)
                osc.updatePhaseIncrement (k);
            f.push_back (osc.frequency[0]);
            ASSERT_EQ (osc.frequency[unison - 1], osc.frequency[0]);
        }
        // setMIDINote's own update of slot 0 is the glide's first step.
        EXPECT_NEAR (f[2398], 330.0f, 0.1f) << unison;
        const auto arrived = std::find (f.begin(), f.end(), 440.0f) - f.begin();
        EXPECT_EQ (arrived, 4798) << unison;
        EXPECT_FLOAT_EQ (f[5999], 440.0f);
    }

    // Without a running glide a new note jumps.
    osc.setMIDINote (57);
    EXPECT_FLOAT_EQ (osc.frequency[0], 220.0f);
}

TEST_F (Oscillator, DriftWandersButStaysBounded)
{
    CQUOXOscillatorBank bank (settings, nullptr, 0);
    osc.bank = &bank;
    setUpWavetable (2);
    osc.setMIDINote (69);

    params->m_bExciterOnOff_OscA->store (0.0f);
    osc.updatePhaseIncrement (0);
    EXPECT_EQ (osc.drift[0], 0.0f);

    params->m_bExciterOnOff_OscA->store (1.0f);
    float largest = 0.0f;
    for (int i = 0; i < 20 * kRate; ++i)
    {
        osc.updatePhaseIncrement (0);
        osc.updatePhaseIncrement (1);
        largest = std::max (largest, std::abs (osc.drift[0]));
        ASSERT_NEAR (osc.frequency[0], 440.0f + osc.drift[0], 1e-3f);
    }
    // A leaky walk of +-1e-5 steps scaled by 316: about 0.4 Hz spread; a few Hz at most in 20 s.
    std::printf ("[ measured ] largest drift in 20 s: %.3f Hz\n", largest);
    EXPECT_GT (largest, 0.05f);
    EXPECT_LT (largest, 5.0f);
    EXPECT_NE (osc.drift[0], osc.drift[1]);
}

TEST_F (Oscillator, RetriggerSwitchOffGivesRandomStartPhases)
{
    CQUOXOscillatorBank bank (settings, nullptr, 1);
    osc.bank = &bank;
    setUpWavetable (4);
    params->m_bOscRetrigOnOff_OscB->store (0.0f);
    for (int k = 0; k < 4; ++k)
        osc.resetPhaseForNote (k, false);
    EXPECT_NE (osc.phase[0], osc.phase[1]);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE (osc.phase[k] >= 0.0f && osc.phase[k] < 1.0f);

    params->m_bOscRetrigOnOff_OscB->store (1.0f);
    for (int k = 0; k < 4; ++k)
    {
        osc.resetPhaseForNote (k, false);
        EXPECT_EQ (osc.phase[k], 0.0f);
    }
}

TEST_F (Oscillator, BadModulationNeverPoisonsThePhase)
{
    setUpWavetable();
    osc.setMIDINote (69);
    osc.frequencyModulation = NAN;
    osc.updatePhaseIncrement (0);
    EXPECT_EQ (osc.phaseIncrement[0], 0.0f);
    osc.frequencyModulation = INFINITY;
    osc.updatePhaseIncrement (0);
    EXPECT_EQ (osc.phaseIncrement[0], 0.0f);
    osc.fillPhaseBuffers (1, 0, 64);
    for (int j = 0; j < 64; ++j)
        EXPECT_TRUE (std::isfinite (osc.phaseBufferData[0][j]));
}

// A pitch run against the single updates it stands for: the same increments bit for bit and the
// same state after it, with the tuning ratios worked out by the run itself or handed to it.
TEST_F (Oscillator, PitchRunsGiveWhatSingleUpdatesGive)
{
    struct Case
    {
        const char* name;
        bool centsMove;    // a cents run, or the held cents
        bool glide;        // a glide still stepping when the run starts
        float centsScale;  // cents = scale x sin, on top of 7 cents
        float modulation;  // depth of the frequency modulation
        // How the run is handed the modulation: as it stands, in percent (the matrix's values,
        // which the updates take times 0.01f) or not at all (0).
        QUOXPitchIncrementKernels::Modulation form = QUOXPitchIncrementKernels::Modulation::values;
    };
    using Form = QUOXPitchIncrementKernels::Modulation;
    const Case cases[] = {
        { "held pitch, moving modulation", false, false, 0.0f, 0.1f },
        { "cents run", true, false, 25.0f, 0.0f },
        { "cents and modulation", true, false, 1200.0f, 0.05f },
        { "glide under vibrato", false, true, 0.0f, 0.1f },
        { "glide with cents", true, true, 40.0f, 0.02f },
        { "cents beyond the tables", true, false, 3.0e9f, 0.0f },
        { "held pitch, modulation in percent", false, false, 0.0f, 10.0f, Form::hundredths },
        { "cents run, no modulation", true, false, 25.0f, 0.0f, Form::none },
        { "cents and modulation in percent", true, false, 1200.0f, 5.0f, Form::hundredths },
        { "glide, modulation in percent", false, true, 0.0f, 10.0f, Form::hundredths },
        { "glide with cents, no modulation", true, true, 40.0f, 0.0f, Form::none },
    };
    constexpr int kCount = 301; // not a multiple of the vector width nor of the ratio chunks
    for (const auto& c : cases)
    {
        params->m_fPortamento->store (c.glide ? 50.0f : 0.0f);
        std::vector<float> cents ((size_t) kCount), modulation ((size_t) kCount);
        for (int u = 0; u < kCount; ++u)
        {
            cents[(size_t) u] = 7.0f + c.centsScale * std::sin (0.05f * (float) u);
            modulation[(size_t) u] = c.modulation * std::cos (0.03f * (float) u);
        }
        if (c.centsMove && c.centsScale > 1.0e6f)
            cents[5] = NAN;

        CQUOXOscillator single, ran, given;
        for (auto* o : { &single, &ran, &given })
        {
            o->init (settings);
            o->updateParameters (kRate, CQUOXOscillator::kWaveWavetable, 1, 440.0f, 1, 7.0f);
            o->pitchBend = 1.01f;
            o->globalPitchBend = 0.99f;
            o->unisonDetune[0] = 1.003f;
            o->frequencyOffsetHz = 0.5f;
            o->glide.reset (c.glide ? 200 : 0);
            o->setMIDINote (57);
            if (c.glide)
                o->glide.setTargetValue (o->noteFrequency * 1.5f); // 200 steps, more than the run
        }
        std::vector<float> expected ((size_t) kCount), got ((size_t) kCount), gotGiven ((size_t) kCount);
        for (int u = 0; u < kCount; ++u)
        {
            if (c.centsMove)
                single.cents = cents[(size_t) u];
            const float m = modulation[(size_t) u];
            single.frequencyModulation = c.form == Form::values ? m : c.form == Form::hundredths ? m * 0.01f : 0.0f;
            single.updatePhaseIncrements (1);
            expected[(size_t) u] = single.phaseIncrement[0];
        }
        const float* centsRun = c.centsMove ? cents.data() : nullptr;
        const float* modulationRun = c.form == Form::none ? nullptr : modulation.data();
        ASSERT_TRUE (ran.followPitchRun (centsRun, modulationRun, kCount, got.data(), nullptr, c.form)) << c.name;
        std::vector<float> ratios ((size_t) kCount);
        if (centsRun != nullptr)
            given.tuningRatios (centsRun, kCount, ratios.data());
        ASSERT_TRUE (given.followPitchRun (centsRun, modulationRun, kCount, gotGiven.data(), centsRun != nullptr ? ratios.data() : nullptr,
                                           c.form))
            << c.name;
        for (int u = 0; u < kCount; ++u)
        {
            ASSERT_EQ (got[(size_t) u], expected[(size_t) u]) << c.name << ", update " << u;
            ASSERT_EQ (gotGiven[(size_t) u], expected[(size_t) u]) << c.name << ", update " << u;
        }
        for (const auto* o : { &ran, &given })
        {
            EXPECT_EQ (o->phaseIncrement[0], single.phaseIncrement[0]) << c.name;
            EXPECT_EQ (o->frequency[0], single.frequency[0]) << c.name;
            EXPECT_EQ (o->frequencyModulation, single.frequencyModulation) << c.name;
            EXPECT_EQ (o->glide.current, single.glide.current) << c.name;
            EXPECT_EQ (o->glide.stepsLeft, single.glide.stepsLeft) << c.name;
            if (c.centsMove && ! std::isnan (single.cents))
            {
                EXPECT_EQ (o->cents, single.cents) << c.name;
            }
        }
    }
}

// A run of slot detunes gives each slot the increment an update with those detunes sets, bit for
// bit, for every count of slots the run's vector lanes split differently; where that update would
// move more than the increments (a drift, a stepping glide, a frequency modulation), there is none.
TEST_F (Oscillator, SlotDetuneRunsGiveWhatUpdatesGive)
{
    struct Case
    {
        const char* name;
        bool hasRun;
        void (*apply) (CQUOXOscillator&, CQUOXParamState&);
    };
    const Case cases[] = {
        { "plain", true, [] (CQUOXOscillator&, CQUOXParamState&) {} },
        { "bends, offset and tuning", true,
          [] (CQUOXOscillator& o, CQUOXParamState&) {
              o.pitchBend = 1.07f;
              o.globalPitchBend = 0.93f;
              o.frequencyOffsetHz = -2.5f;
              o.cents = 31.0f;
              o.octave = -1;
          } },
        { "a glide at its target", true, [] (CQUOXOscillator&, CQUOXParamState& p) { p.m_fPortamento->store (50.0f); } },
        { "an increment that is not finite", true, [] (CQUOXOscillator& o, CQUOXParamState&) { o.pitchBend = 3.0e38f; } },
        { "a stepping glide", false,
          [] (CQUOXOscillator& o, CQUOXParamState& p) {
              p.m_fPortamento->store (50.0f);
              o.glide.reset (100);
              o.glide.setTargetValue (o.noteFrequency * 2.0f);
          } },
        { "frequency modulation", false, [] (CQUOXOscillator& o, CQUOXParamState&) { o.frequencyModulation = 0.01f; } },
        { "drift", false, [] (CQUOXOscillator&, CQUOXParamState& p) { p.m_bExciterOnOff_OscA->store (1.0f); } },
    };
    for (const auto& c : cases)
        for (int slots : { 1, 2, 5, 7, 9, 24 })
        {
            params->m_fPortamento->store (0.0f);
            params->m_bExciterOnOff_OscA->store (0.0f);
            CQUOXOscillator ran, updated;
            for (auto* o : { &ran, &updated })
            {
                o->bank = processor->engine.poly.oscillatorBanks[0].get();
                o->init (settings);
                o->updateParameters (kRate, CQUOXOscillator::kWaveWavetable, slots, 440.0f, 0, 0.0f);
                o->setMIDINote (62);
                c.apply (*o, *params);
            }
            float detunes[CQUOXOscillator::kNumSlots], increments[CQUOXOscillator::kNumSlots];
            for (int k = 0; k < slots; ++k)
                updated.unisonDetune[k] = detunes[k] = 1.0f + 0.0137f * (float) (k - slots / 2);
            QUOXPitchIncrementKernels::Run run;
            ASSERT_EQ (ran.slotDetuneRun (run), c.hasRun) << c.name;
            if (! c.hasRun)
                continue;
            run.bases = detunes;
            QUOXPitchIncrementKernels::increments (run, slots, increments);
            updated.updatePhaseIncrements (slots, true);
            for (int k = 0; k < slots; ++k)
                EXPECT_EQ (increments[k], updated.phaseIncrement[k]) << c.name << ", " << slots << " slots, slot " << k;
        }
}

// Several LFOs run side by side give what each gives on its own, bit for bit, and leave the same
// state: steps below a cycle and above it, a retrigger in the run, a ramp, the drawn waves.
TEST_F (Oscillator, LFORunsSideBySideGiveWhatEachRunGives)
{
    struct Lane
    {
        int wave;
        float hz;
        bool invert, unipolar, retrigger;
    };
    const Lane lanes[] = {
        { CQUOXOscillator::kWaveSine, 5.0f, false, false, false },
        { CQUOXOscillator::kWaveSaw, 7.3f, true, false, false },
        { CQUOXOscillator::kWaveTriangle, 0.3f, false, true, false },
        { CQUOXOscillator::kWaveSine, 61234.5f, false, false, false },
        { CQUOXOscillator::kWavePulse, 11.0f, false, false, true },
        { CQUOXOscillator::kWaveSampleAndHold, 9.0f, false, false, false },
        { CQUOXOscillator::kWaveSawSine, 2.2f, true, true, false },
    };
    constexpr int kLanes = (int) std::size (lanes);
    params->m_fLFORamp_LFO1->store (0.2f);
    settings->m_dBpm = 120.0;
    CQUOXOscillator alone[kLanes], together[kLanes];
    for (int k = 0; k < kLanes; ++k)
        for (auto* lfo : { &alone[k], &together[k] })
        {
            lfo->init (settings);
            lfo->seedRandom (99 + (uint32_t) k);
            // The third runs the ramp of LFO 1, the others have none.
            setUpLFO (*lfo, lanes[k].wave, lanes[k].hz, k == 2 ? 0 : -1);
            lfo->phase[0] = 0.05 * k + 0.01;
            lfo->invertOutput = lanes[k].invert;
            lfo->bipolar = lanes[k].unipolar ? 0 : 1;
            lfo->rampLevel = k == 2 ? 0.0f : 1.0f;
        }
    for (int n : { 512, 17, 1, 300 })
    {
        std::vector<std::vector<float>> expected (kLanes, std::vector<float> ((size_t) n)), got (kLanes, std::vector<float> ((size_t) n, -9.0f));
        CQUOXOscillator* lfos[kLanes];
        float* outs[kLanes];
        for (int k = 0; k < kLanes; ++k)
        {
            if (lanes[k].retrigger && n == 17)
                alone[k].retriggerCountdown = together[k].retriggerCountdown = CQUOXOscillator::kRetriggerFadeLength;
            alone[k].getLFOValues (expected[(size_t) k].data(), n);
            lfos[k] = &together[k];
            outs[k] = got[(size_t) k].data();
        }
        CQUOXOscillator::getLFOValuesOfMany (lfos, outs, kLanes, n);
        for (int k = 0; k < kLanes; ++k)
        {
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (got[(size_t) k][(size_t) i], expected[(size_t) k][(size_t) i]) << "LFO " << k << ", run of " << n << ", sample " << i;
            ASSERT_EQ (together[k].phase[0], alone[k].phase[0]) << "LFO " << k;
            ASSERT_EQ (together[k].rampLevel, alone[k].rampLevel) << "LFO " << k;
            ASSERT_EQ (together[k].retriggerCountdown, alone[k].retriggerCountdown) << "LFO " << k;
            ASSERT_EQ (together[k].lastValue.load(), alone[k].lastValue.load()) << "LFO " << k;
        }
    }
}

// A held note keeps its increments from one update to the next without working them out again:
// whatever input moves in between (the note, the tuning, a bend, the modulation, a slot's detune,
// the slot count) must still give the increments a fresh update of
// the same inputs gives.
TEST_F (Oscillator, HeldIncrementsFollowEveryInputThatMoves)
{
    constexpr int kSlots = 7;
    auto configure = [this] (CQUOXOscillator& o) {
        o.init (settings);
        o.updateParameters (kRate, CQUOXOscillator::kWaveWavetable, kSlots, 440.0f, 0, 0.0f);
        o.setMIDINote (57);
        o.pitchBend = 1.01f;
        o.globalPitchBend = 0.99f;
        o.frequencyOffsetHz = 0.5f;
        for (int k = 0; k < kSlots; ++k)
            o.unisonDetune[k] = 1.0f + 0.002f * (float) (k - 3);
    };
    // A new oscillator given the kept one's inputs, updated once.
    auto expectSameAsFresh = [&] (const CQUOXOscillator& kept, int slots, const char* name) {
        CQUOXOscillator fresh;
        configure (fresh);
        copyPitchInputs (kept, fresh);
        fresh.updatePhaseIncrements (slots);
        for (int k = 0; k < slots; ++k)
        {
            EXPECT_EQ (kept.phaseIncrement[k], fresh.phaseIncrement[k]) << name << ", slot " << k;
            EXPECT_EQ (kept.frequency[k], fresh.frequency[k]) << name << ", slot " << k;
        }
    };
    struct Change
    {
        const char* name;
        void (*apply) (CQUOXOscillator&);
        int slotsBefore = kSlots;
    };
    const Change changes[] = {
        { "nothing", [] (CQUOXOscillator&) {} },
        { "a new note", [] (CQUOXOscillator& o) { o.setMIDINote (64); } },
        { "cents", [] (CQUOXOscillator& o) { o.cents = 12.5f; } },
        { "an octave", [] (CQUOXOscillator& o) { o.octave = 1; } },
        { "an octave that the cents take back", [] (CQUOXOscillator& o) { o.octave = 1; o.cents = -1200.0f; } },
        { "cents below a step of the tuning", [] (CQUOXOscillator& o) { o.cents = 1.0e-6f; } },
        { "the voice's bend", [] (CQUOXOscillator& o) { o.pitchBend = 1.2f; } },
        { "the global bend", [] (CQUOXOscillator& o) { o.globalPitchBend = 0.8f; } },
        { "frequency modulation", [] (CQUOXOscillator& o) { o.frequencyModulation = 0.25f; } },
        { "a frequency offset", [] (CQUOXOscillator& o) { o.frequencyOffsetHz = 3.0f; } },
        { "one slot's detune", [] (CQUOXOscillator& o) { o.unisonDetune[5] = 1.05f; } },
        { "a zero of the other sign", [] (CQUOXOscillator& o) { o.frequencyOffsetHz = -0.0f; } },
        { "more slots", [] (CQUOXOscillator&) {}, 3 },
    };
    for (const auto& c : changes)
    {
        CQUOXOscillator kept;
        configure (kept);
        kept.frequencyOffsetHz = 0.0f;
        kept.updatePhaseIncrements (c.slotsBefore);
        kept.updatePhaseIncrements (c.slotsBefore);
        c.apply (kept);
        kept.updatePhaseIncrements (kSlots);
        expectSameAsFresh (kept, kSlots, c.name);
    }
}

// The carried phase's wrap answers, bit for bit, what the kernels' wrap answers, the values already
// inside a cycle (which it passes straight through) and the signed zeros included.
TEST (OscillatorPhaseWrap, CarriedPhasesWrapAsTheKernelsWrap)
{
    const double values[] = { 0.0, -0.0, 4.9e-324, 0.25, 0.5, std::nextafter (1.0, 0.0), 1.0, 1.5, -0.25, -1.0e-300, 3.75,
                              -7.5, 1.0e17, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN() };
    for (double p : values)
    {
        const double got = CQUOXOscillator::wrapPhaseExact (p), expected = QUOXWavetableKernels::wrapPhaseExact (p);
        EXPECT_EQ (std::signbit (got), std::signbit (expected)) << p;
        EXPECT_TRUE (got == expected || (std::isnan (got) && std::isnan (expected))) << p << ": " << got << " against " << expected;
    }
}

// The held-increment check answers from what the last held update worked from. Every input it
// compares, moved after that update, must end the hold (the next update works the increments out
// again, giving what a fresh update gives); nothing moved must keep it, update after update.
TEST_F (Oscillator, HeldIncrementCheckEndsAtEveryInputItCompares)
{
    constexpr int kSlots = 7;
    auto* bankA = processor->engine.poly.oscillatorBanks[0].get();
    auto* bankB = processor->engine.poly.oscillatorBanks[1].get();
    auto otherSettings = std::make_unique<CQUOXSettings> (processor.get());
    otherSettings->m_paramState = settings->m_paramState;
    struct Change
    {
        const char* name;
        std::function<void (CQUOXOscillator&)> apply;
        bool endsHold = true;
    };
    const Change changes[] = {
        { "nothing", [] (CQUOXOscillator&) {}, false },
        { "the note", [] (CQUOXOscillator& o) { o.noteFrequency *= 1.5f; } },
        { "cents", [] (CQUOXOscillator& o) { o.cents = 3.0f; } },
        { "octave", [] (CQUOXOscillator& o) { o.octave = -1; } },
        { "the voice's bend", [] (CQUOXOscillator& o) { o.pitchBend = 1.01f; } },
        { "the global bend", [] (CQUOXOscillator& o) { o.globalPitchBend = 0.98f; } },
        { "frequency modulation", [] (CQUOXOscillator& o) { o.frequencyModulation = 0.1f; } },
        { "a negative zero of modulation", [] (CQUOXOscillator& o) { o.frequencyModulation = -0.0f; } },
        { "a frequency offset", [] (CQUOXOscillator& o) { o.frequencyOffsetHz = 2.0f; } },
        { "the sample rate", [] (CQUOXOscillator& o) { o.updateParameters (96000, o.wave, o.numOscillators, 440.0f, o.octave, o.cents); } },
        { "the wave", [] (CQUOXOscillator& o) { o.wave = CQUOXOscillator::kWaveSaw; } },
        { "the first slot's detune", [] (CQUOXOscillator& o) { o.unisonDetune[0] = 1.01f; } },
        { "the last slot's detune", [] (CQUOXOscillator& o) { o.unisonDetune[kSlots - 1] = 0.99f; } },
        { "a slot past the count", [] (CQUOXOscillator& o) { o.unisonDetune[kSlots] = 0.5f; }, false },
        { "the settings", [&] (CQUOXOscillator& o) { o.settings = otherSettings.get(); } },
        { "the bank", [&] (CQUOXOscillator& o) { o.bank = bankB; } },
        { "a drift switched on", [this] (CQUOXOscillator&) { params->m_bExciterOnOff_OscA->store (1.0f); } },
        { "a portamento", [this] (CQUOXOscillator&) { params->m_fPortamento->store (50.0f); } },
        { "a single slot's increment worked out", [] (CQUOXOscillator& o) { o.updatePhaseIncrement (2); } },
    };
    for (const auto& c : changes)
    {
        params->m_bExciterOnOff_OscA->store (0.0f);
        params->m_fPortamento->store (0.0f);
        CQUOXOscillator kept;
        kept.init (settings);
        kept.bank = bankA;
        kept.updateParameters (kRate, CQUOXOscillator::kWaveWavetable, kSlots, 440.0f, 0, 0.0f);
        kept.setMIDINote (60);
        for (int k = 0; k < kSlots; ++k)
            kept.unisonDetune[k] = 1.0f + 0.003f * (float) (k - 3);
        kept.updatePhaseIncrements (kSlots);
        ASSERT_TRUE (kept.holdsIncrements (kSlots)) << c.name;
        ASSERT_FALSE (kept.holdsIncrements (kSlots - 1)) << c.name << ": another slot count holds nothing";
        c.apply (kept);
        EXPECT_EQ (kept.holdsIncrements (kSlots), ! c.endsHold) << c.name;
        // The next update gives what a fresh one of the same inputs gives, and holds again where
        // nothing moves on (a drift or a glide steps at every update, so those hold no more).
        kept.updatePhaseIncrements (kSlots);
        CQUOXOscillator fresh;
        fresh.init (kept.settings);
        fresh.bank = kept.bank;
        fresh.updateParameters (kept.sampleRate, kept.wave, kSlots, 440.0f, 0, 0.0f);
        copyPitchInputs (kept, fresh);
        const bool steps = params->m_bExciterOnOff_OscA->load() == 1.0f || params->m_fPortamento->load() > 0.0f;
        if (! steps)
        {
            fresh.updatePhaseIncrements (kSlots);
            for (int k = 0; k < kSlots; ++k)
                EXPECT_EQ (quoxBitsOf (kept.phaseIncrement[k]), quoxBitsOf (fresh.phaseIncrement[k])) << c.name << ", slot " << k;
        }
        EXPECT_EQ (kept.holdsIncrements (kSlots), ! steps) << c.name << ": after the next update";
    }
    params->m_bExciterOnOff_OscA->store (0.0f);
    params->m_fPortamento->store (0.0f);
}
