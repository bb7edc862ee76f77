#pragma once

#include "engine/effects/QUOXEffectParameters.h"
#include "engine/modulation/CQUOXSettings.h"
#include "engine/modulation/ModMatrixPosition.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>

// What the signal paths of the swept and shaping effects (flanger, phaser, formant filter,
// waveshaper) share: how a parameter change reaches the audio thread, where a modulated value is
// asked for, the ramp type and its reset, and the output guard.
class QUOXEffectSignalHelpers
{
public:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    // The listener callback, on whichever thread changed the value. The on/off switch acts at once
    // (it only sets flags); every other parameter is only marked, and the audio thread takes the
    // marks at the start of its next block. Ids are recognised by their bus-1 form, so the
    // "_bus2"/"_bus3" ids of the other buses' instances take the same rows.
    template <class Effect, std::size_t N>
    static void routeParameterChange (Effect& effect, const std::array<QUOXEffectParameterRow<Effect>, N>& rows,
                                      const juce::String& parameterID, float newValue)
    {
        for (const auto& row : rows)
        {
            if (! matchesBaseID (parameterID, row.id))
                continue;
            if ((row.flags & kOnOffSwitch) != 0)
                applyOnOffValue (effect, newValue);
            else
                effect.markParameterChanged (row.localIndex);
            return;
        }
    }

    // A block is processed unless the effect is fully off (then the buffer passes untouched) or the
    // buffer lacks the two channels every effect works on.
    static bool shouldProcess (const CQUOXEffect& effect, const juce::AudioSampleBuffer& buffer) noexcept
    {
        if (effect.m_bIsOff.load() && effect.m_bShallBeOff.load())
            return false;
        return buffer.getNumChannels() >= 2;
    }

    static bool isMarked (uint64_t marks, int localIndex) noexcept
    {
        return (marks & (uint64_t { 1 } << localIndex)) != 0;
    }

    // The matrix is asked at the modulation voice and at the sample of the base rate (an
    // oversampled effect runs four samples per base sample). The voice is the synthesiser's oldest
    // sounding voice; until the synthesiser publishes that number, voice 0 stands in (the value the
    // rule gives when no voice sounds).
    static ModMatrixPosition modPosition (const CQUOXEffect& effect, int sample) noexcept
    {
        ModMatrixPosition position;
        position.voiceNo = 0;
        position.sampleNo = effect.m_bOversampling ? sample / 4 : sample;
        return position;
    }

    // The parameter's value moved by the matrix; the plain value without settings.
    static float modulated (CQUOXSettings* settings, std::atomic<float>* parameter, int destination,
                            const ModMatrixPosition& position) noexcept
    {
        if (parameter == nullptr)
            return 0.0f;
        if (settings == nullptr)
            return parameter->load (std::memory_order_relaxed);
        return settings->getParameterValueWithMatrixModulation (parameter, destination, &position, nullptr);
    }

    static float raw (std::atomic<float>* parameter) noexcept
    {
        return parameter != nullptr ? parameter->load (std::memory_order_relaxed) : 0.0f;
    }

    // A choice or switch read as a whole number, toward zero; NaN counts as 0.
    static int rawIndex (std::atomic<float>* parameter) noexcept
    {
        const float value = raw (parameter);
        if (! (value > -1.0e6f && value < 1.0e6f))
            return 0;
        return (int) value;
    }

    // Ramp length floor (seconds x rate); 0 makes every new value jump.
    static int rampSamples (int sampleRate, double seconds) noexcept
    {
        const double samples = std::floor (seconds * (double) sampleRate);
        return samples > 0.0 ? (int) samples : 0;
    }

    // A ramp restarted for the rate with its value snapped to the parameter's present value, so a
    // prepared effect starts at the set value instead of gliding up from zero.
    static void resetRamp (Ramp& ramp, int rampLength, float value) noexcept
    {
        ramp.reset (rampLength);
        ramp.setCurrentAndTargetValue (std::isfinite (value) ? value : 0.0f);
    }

    // The ramp's next value with the given target.
    static float follow (Ramp& ramp, float target) noexcept
    {
        ramp.setTargetValue (target);
        return ramp.getNextValue();
    }

    // A level at or beyond 10 in magnitude (20 dB over full scale) only comes from a runaway inside
    // the effect, a NaN or infinity from anything at all. Written as a negated range test so that
    // NaN fails it too.
    static bool isRunaway (float value) noexcept { return ! (value > -10.0f && value < 10.0f); }

    // What a sample that tripped a guard is written as: the given sane replacement (the dry path),
    // or silence when that is itself unusable. The runaway value never leaves the effect.
    static float safeFallback (float replacement) noexcept { return isRunaway (replacement) ? 0.0f : replacement; }
};
