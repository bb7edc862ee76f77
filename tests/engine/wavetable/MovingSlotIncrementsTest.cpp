/*
 * Sets up two oscillators alike, updates the slots of one with a single updatePhaseIncrements call
 * and those of the other with an updatePhaseIncrement call per slot, and compares the bits of what
 * both leave. Each entry of the case table puts the oscillator, or the parameters both read, into
 * one state that could make the two ways part. The parameters outlive a case, so the test sets the
 * portamento back before each set-up.
 */
#include "OscillatorTestSignals.h"

#include "engine/dsp/QUOXFloatBits.h"
#include "engine/parameters/CQUOXParamState.h"
#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "processor/QUOXAudioProcessor.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

using namespace oscillator_test;

// The update of every slot while a detune, cents or pitch moves (a routed detune's updates) leaves
// each slot's increment, frequency and drift as the update of that slot alone leaves them, bit for
// bit: the inputs the slots share are read once, the products taken in the same order.
namespace
{
struct MovingCase
{
    const char* name;
    int wave;
    // A plain function pointer, so the lambdas can capture nothing. It runs once per oscillator on
    // the same parameters, so what it stores there must not depend on how often it ran.
    void (*apply) (CQUOXOscillator&, CQUOXParamState&);
};

// The bend of 3.0e38 is itself a finite float (the largest is about 3.4e38); it is the product
// with the note's frequency that overflows.
const MovingCase movingCases[] = {
    { "plain", CQUOXOscillator::kWaveWavetable, [] (CQUOXOscillator&, CQUOXParamState&) {} },
    { "bends, offset and tuning", CQUOXOscillator::kWaveWavetable,
      [] (CQUOXOscillator& o, CQUOXParamState&) {
          o.pitchBend = 1.07f;
          o.globalPitchBend = 0.93f;
          o.frequencyOffsetHz = -2.5f;
          o.cents = 31.0f;
          o.octave = -1;
      } },
    { "frequency modulation", CQUOXOscillator::kWaveWavetable, [] (CQUOXOscillator& o, CQUOXParamState&) { o.frequencyModulation = 0.013f; } },
    { "a product of -0 (its + 0 gives +0)", CQUOXOscillator::kWaveWavetable,
      [] (CQUOXOscillator& o, CQUOXParamState&) { o.pitchBend = -0.0f; } },
    { "an increment that is not finite", CQUOXOscillator::kWaveWavetable, [] (CQUOXOscillator& o, CQUOXParamState&) { o.pitchBend = 3.0e38f; } },
    { "a NaN modulation", CQUOXOscillator::kWaveWavetable,
      [] (CQUOXOscillator& o, CQUOXParamState&) { o.frequencyModulation = std::numeric_limits<float>::quiet_NaN(); } },
    { "a drift switched off after its walk (its Hz, and a -0, become +0)", CQUOXOscillator::kWaveWavetable,
      [] (CQUOXOscillator& o, CQUOXParamState&) {
          // Fills the slots past those in use as well, since the test compares all kNumSlots.
          for (int k = 0; k < CQUOXOscillator::kNumSlots; ++k)
              o.drift[k] = k % 2 == 0 ? 2.5e-4f : -0.0f;
      } },
    { "a glide at its target", CQUOXOscillator::kWaveWavetable, [] (CQUOXOscillator&, CQUOXParamState& p) { p.m_fPortamento->store (50.0f); } },
    { "a stepping glide", CQUOXOscillator::kWaveWavetable,
      [] (CQUOXOscillator& o, CQUOXParamState& p) {
          p.m_fPortamento->store (50.0f);
          o.glide.reset (100);
          // The target is an octave above the note, so the glide has a distance to cover and its
          // current value matters to the second update.
          o.glide.setTargetValue (o.noteFrequency * 2.0f);
      } },
    { "a sine oscillator (its own order of products)", CQUOXOscillator::kWaveSine,
      [] (CQUOXOscillator& o, CQUOXParamState&) {
          // Neither factor is neutral, so products taken in another order can round differently in
          // the last bit.
          o.pitchBend = 1.07f;
          o.frequencyModulation = 0.013f;
      } },
};
} // namespace

TEST (MovingSlotIncrements, EverySlotIsWhatItsOwnUpdateGives)
{
    auto processor = std::make_unique<QUOXAudioProcessor>();
    auto* settings = &processor->engine.m_settingsObject;
    settings->m_iSampleRate = kRate;
    auto* params = processor->m_paramState.get();
    for (const auto& c : movingCases)
        for (const int slots : { 1, 2, 7, 24 })
        {
            // A glide case leaves 50 here, which would otherwise carry over into the cases after
            // it.
            params->m_fPortamento->store (0.0f);
            CQUOXOscillator together, alone;
            for (auto* o : { &together, &alone })
            {
                o->bank = processor->engine.poly.oscillatorBanks[0].get();
                o->init (settings);
                o->updateParameters (kRate, c.wave, slots, 440.0f, 0, 0.0f);
                o->setMIDINote (62);
                // Comes after the set-up, so that the set-up does not overwrite what the case
                // writes and the stepping glide reads the final noteFrequency.
                c.apply (*o, *params);
                for (int k = 0; k < slots; ++k)
                    o->unisonDetune[k] = 1.0f + 0.0137f * (float) (k - slots / 2);
            }
            // Twice: the second update starts from what the first left (a glide's step).
            for (int update = 0; update < 2; ++update)
            {
                together.updatePhaseIncrements (slots, true);
                for (int k = 0; k < slots; ++k)
                    alone.updatePhaseIncrement (k);
                const auto where = std::string (c.name) + ", " + std::to_string (slots) + " slots, update " + std::to_string (update);
                // Goes past the slots in use: the shared update must leave the rest as untouched
                // as the single calls do.
                for (int k = 0; k < CQUOXOscillator::kNumSlots; ++k)
                {
                    // Compares bits because a NaN never equals itself as a float, which would fail
                    // the NaN case, and because -0 would pass for +0.
                    EXPECT_EQ (quoxBitsOf (together.phaseIncrement[k]), quoxBitsOf (alone.phaseIncrement[k])) << where << ", slot " << k;
                    EXPECT_EQ (quoxBitsOf (together.frequency[k]), quoxBitsOf (alone.frequency[k])) << where << ", slot " << k;
                    EXPECT_EQ (quoxBitsOf (together.drift[k]), quoxBitsOf (alone.drift[k])) << where << ", slot " << k;
                }
                // The glide belongs to the oscillator, not to a slot, so one shared update must
                // move it exactly as far as all the single calls together.
                EXPECT_EQ (quoxBitsOf (together.glide.current), quoxBitsOf (alone.glide.current)) << where;
                // Neither keeps a held record: the next steady update works everything out again.
                EXPECT_FALSE (together.holdsIncrements (slots)) << where;
            }
        }
}
