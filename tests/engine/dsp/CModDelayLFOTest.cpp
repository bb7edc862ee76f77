#include "engine/dsp/CModDelayLFO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
CModDelayLFO effectLFO (int rate, float hz)
{
    CModDelayLFO lfo;
    lfo.init (nullptr);
    lfo.bipolar = 0;
    lfo.updateParameters (rate, CModDelayLFO::kTriangle, 1, 1.0f, 0, 0.0f);
    lfo.isLFO = true;
    lfo.lfoNumber = -1;
    lfo.noteFrequency = hz;
    lfo.updatePhaseIncrement (0);
    lfo.active = true;
    return lfo;
}

// The rate follows octave and cents also when they change after the first use (the power of two
// is kept between calls and must be formed again). Relative tolerance 1e-6: single precision.
TEST (CModDelayLFORate, OctaveAndCentsScaleTheRateAfterEachChange)
{
    CModDelayLFO lfo = effectLFO (48000, 2.0f);
    struct Case { int octave; float cents; double expectedHz; };
    for (const Case c : { Case { 0, 0.0f, 2.0 }, Case { 1, 0.0f, 4.0 }, Case { 1, 1200.0f, 8.0 },
                          Case { -2, 0.0f, 0.5 }, Case { 0, 700.0f, 2.0 * std::pow (2.0, 7.0 / 12.0) }, Case { 0, 0.0f, 2.0 } })
    {
        lfo.octave = c.octave;
        lfo.cents = c.cents;
        lfo.updatePhaseIncrement (0);
        EXPECT_NEAR (lfo.frequency[0], c.expectedHz, 1.0e-6 * c.expectedHz) << c.octave << " oct " << c.cents << " ct";
        EXPECT_NEAR (lfo.phaseIncrement[0], c.expectedHz / 48000.0, 1.0e-6 * c.expectedHz / 48000.0);
    }
}

// Whatever the increment (the owner may set it directly), the phase stays in 0..1 and the output
// inside the unipolar range.
TEST (CModDelayLFOPhase, AnyIncrementKeepsThePhaseInsideOneCycle)
{
    for (float increment : { 0.3f, 0.999999f, 1.0f, 1.5f, 2.75f, 1.0e7f, -0.3f, -1.0e-9f, -5.5f,
                             std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        CModDelayLFO lfo = effectLFO (48000, 1.0f);
        lfo.phaseIncrement[0] = increment;
        for (int i = 0; i < 50; ++i)
        {
            float v = -1.0f;
            lfo.getLFOValue (&v);
            ASSERT_GE (v, 0.0f) << increment;
            ASSERT_LE (v, 1.0f) << increment;
            ASSERT_GE (lfo.phase[0], 0.0f) << increment;
            ASSERT_LT (lfo.phase[0], 1.0f) << increment;
        }
    }
}

// A phase that passes 1 keeps the part beyond it: 0.75 + 0.5 gives 0.25, a triangle at 1.0.
TEST (CModDelayLFOPhase, WrapKeepsTheFractionBeyondOne)
{
    CModDelayLFO lfo = effectLFO (48000, 1.0f);
    lfo.phase[0] = 0.75f;
    lfo.phaseIncrement[0] = 0.5f;
    lfo.getLFOValue (nullptr);
    EXPECT_EQ (lfo.phase[0], 0.25f);
    EXPECT_EQ (lfo.getLFOValue (nullptr), 1.0f);
}
} // namespace

namespace
{
// The block fill gives the values and the end phase of value-by-value reading, bit for bit, for
// every wave, inverted or not, bipolar or not, running or stopped.
TEST (CModDelayLFOFill, MatchesValueByValueReading)
{
    for (int wave : { 0, 1, 2, 3, 4, 5, 6, 999 })
        for (int flags = 0; flags < 8; ++flags)
        {
            CModDelayLFO a = effectLFO (44100, 3.7f), b = effectLFO (44100, 3.7f);
            for (auto* lfo : { &a, &b })
            {
                lfo->wave = wave;
                lfo->invertOutput = (flags & 1) != 0;
                lfo->bipolar = (flags & 2) != 0 ? 1 : 0;
                lfo->active = (flags & 4) == 0;
                lfo->phase[0] = 0.61f;
            }
            std::vector<float> filled (20000);
            b.fillValues (filled.data(), 7);
            b.fillValues (filled.data() + 7, (int) filled.size() - 7);
            for (size_t i = 0; i < filled.size(); ++i)
                ASSERT_EQ (filled[i], a.getLFOValue (nullptr)) << "wave " << wave << " flags " << flags << " at " << i;
            EXPECT_EQ (a.phase[0], b.phase[0]);
            EXPECT_EQ (a.lastValue, b.lastValue);
        }
}
} // namespace
