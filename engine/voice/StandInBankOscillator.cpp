/*
 * Turns note, tuning and bends into one phase step per unison slot, then adds the slots as
 * sawtooths to a stereo pair. Pitch passes through the glide into commonIncrement and, scaled by
 * each slot's detune, into slotIncrement. render reads only those stored steps, so a changed bend,
 * detune or modulation is heard only after the increments are recomputed.
 */
#include "engine/voice/StandInBankOscillator.h"

#include "engine/dsp/QUOXSimd.h"

#include <algorithm>
#include <cmath>

namespace
{
// Note 69 gives base itself, as 69 / 12 - 5.75 = 0; note 57 gives half of it. The cap is 1 Hz
// below the sample rate.
float noteToFrequency (float base, int note, int sampleRate)
{
    return std::min (base * std::exp2 ((float) note / 12.0f - 5.75f), (float) sampleRate - 1.0f);
}
} // namespace

void StandInBankOscillator::init (int sampleRateToUse)
{
    sampleRate = std::max (1, sampleRateToUse);
    for (int i = 0; i < kMaxSlots; ++i)
    {
        slotPhase[i] = 0.0f;
        // Detune is a factor: left at its initial 0 it would hold the slot's phase still.
        slotDetune[i] = 1.0f;
    }
    glide.jump (noteFrequency);
    pitchModulation = 0.0f;
    centsOffset = 0.0f;
    updateAllIncrements();
}

void StandInBankOscillator::updateParameters (int sampleRateToUse, int unison, int octaveToUse, float baseFrequencyToUse, float centsToUse)
{
    // Clamped before the comparison, so a repeated request for 40 slots matches the stored 24.
    unison = std::clamp (unison, 1, kMaxSlots);
    if (sampleRateToUse == sampleRate && unison == unisonCount && octaveToUse == octave && baseFrequencyToUse == baseFrequency
        && centsToUse == cents)
        return;
    sampleRate = std::max (1, sampleRateToUse);
    unisonCount = unison;
    octave = octaveToUse;
    baseFrequency = baseFrequencyToUse;
    cents = centsToUse;
    noteFrequency = noteToFrequency (baseFrequency, midiNote, sampleRate);
    glide.setTarget (noteFrequency);
    updateAllIncrements();
}

void StandInBankOscillator::setMIDINote (int note)
{
    midiNote = note;
    noteFrequency = noteToFrequency (baseFrequency, note, sampleRate);
    glide.setTarget (noteFrequency);
    noteReceived = true;
    updateAllIncrements();
}

void StandInBankOscillator::setGlideLength (int samples)
{
    glide.length = std::max (0, samples);
    glide.jump (glide.target);
}

void StandInBankOscillator::resetPhaseForNote (int slot, bool randomPhase, uint32_t& randomState)
{
    if (slot < 0 || slot >= kMaxSlots)
        return;
    if (randomPhase)
    {
        // xorshift32: a state of 0 would stay 0 and give phase 0 at every call.
        uint32_t s = randomState;
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        randomState = s;
        // The top 24 bits fit a float exactly, which keeps the phase below 1; all 32 could round
        // up to 1.
        slotPhase[slot] = (float) (s >> 8) * (1.0f / 16777216.0f);
    }
    else
        slotPhase[slot] = 0.0f;
}

// Cycles per sample before detune: 440 Hz at 44100 gives about 0.00998. A pitchModulation below -1
// makes it negative, and the phase runs backwards.
float StandInBankOscillator::commonIncrement() const
{
    return glide.current * bendFactor * globalBendFactor * std::exp2 (centsOffset / 1200.0f + (float) octave)
           * (1.0f + pitchModulation) / (float) sampleRate;
}

void StandInBankOscillator::updatePhaseIncrement (int slot)
{
    if (slot < 0 || slot >= kMaxSlots)
        return;
    // Kept below half the rate so that the step correction never sees more than one wrap per sample.
    slotIncrement[slot] = std::clamp (commonIncrement() * slotDetune[slot], -0.49f, 0.49f);
}

void StandInBankOscillator::updateAllIncrements()
{
    const float common = commonIncrement();
    for (int i = 0; i < kMaxSlots; ++i)
        slotIncrement[i] = std::clamp (common * slotDetune[i], -0.49f, 0.49f);
}

void StandInBankOscillator::render (float* left, float* right, int n)
{
    const int slots = unisonCount;
    // Rounded up to whole vectors: 5 slots take 2 groups, and the 3 spare lanes keep gain 0.
    const int groups = (slots + 3) / 4;
    alignas (16) float gainL[kMaxSlots] {};
    alignas (16) float gainR[kMaxSlots] {};
    alignas (16) float invIncrement[kMaxSlots] {};
    for (int i = 0; i < groups * 4; ++i)
    {
        if (i < slots)
        {
            // One slot sits in the middle; more spread evenly from left to right.
            const float pan = slots == 1 ? 0.0f : -1.0f + 2.0f * (float) i / (float) (slots - 1);
            // Equal-power pan over a quarter circle; the factor of root 2 gives a centred slot
            // gain 1 on both sides.
            const float a = (pan + 1.0f) * 0.785398163f;
            gainL[i] = std::cos (a) * 1.41421356f;
            gainR[i] = std::sin (a) * 1.41421356f;
            const float inc = std::abs (slotIncrement[i]);
            invIncrement[i] = inc > 1.0e-9f ? 1.0f / inc : 0.0f;
        }
    }

    const QUOXSimd one (1.0f), two (2.0f), zero (0.0f);
    QUOXSimd phase[kMaxSlots / 4], inc[kMaxSlots / 4], invInc[kMaxSlots / 4], absInc[kMaxSlots / 4], gl[kMaxSlots / 4],
        gr[kMaxSlots / 4];
    for (int g = 0; g < groups; ++g)
    {
        phase[g] = QUOXSimd::load (slotPhase + 4 * g);
        inc[g] = QUOXSimd::load (slotIncrement + 4 * g);
        invInc[g] = QUOXSimd::load (invIncrement + 4 * g);
        absInc[g] = QUOXSimd::abs (inc[g]);
        gl[g] = QUOXSimd::load (gainL + 4 * g);
        gr[g] = QUOXSimd::load (gainR + 4 * g);
    }
    for (int s = 0; s < n; ++s)
    {
        QUOXSimd accL, accR;
        for (int g = 0; g < groups; ++g)
        {
            QUOXSimd p = phase[g] + inc[g];
            p -= QUOXSimd::greaterOrEqual (p, one) & one;
            p += QUOXSimd::lessThan (p, zero) & one;
            phase[g] = p;
            QUOXSimd value = two * p - one;
            // Band-limiting step correction around the wrap.
            const QUOXSimd t0 = p * invInc[g];
            // Over the step after a wrap t0 runs from 0 to 1: at p = 0.005 with step 0.01, blep0
            // is -0.25 and lifts -0.99 to -0.74.
            const QUOXSimd blep0 = t0 + t0 - t0 * t0 - one;
            const QUOXSimd t1 = (p - one) * invInc[g];
            const QUOXSimd blep1 = t1 * t1 + t1 + t1 + one;
            value -= QUOXSimd::lessThan (p, absInc[g]) & blep0;
            value -= QUOXSimd::greaterThan (p, one - absInc[g]) & blep1;
            accL += value * gl[g];
            accR += value * gr[g];
        }
        left[s] += accL.sum();
        right[s] += accR.sum();
    }
    // Stored so that the next block continues each phase without a jump.
    for (int g = 0; g < groups; ++g)
        phase[g].store (slotPhase + 4 * g);
}
