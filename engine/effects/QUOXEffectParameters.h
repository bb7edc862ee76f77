#pragma once

#include "engine/parameters/CQUOXEffect.h"

#include <array>
#include <atomic>
#include <cstddef>

// What every effect of a bus shares about its parameters: the row form of its parameter tables,
// the creation of a table, and the id matching and on/off reaction of its listener callback.

struct QUOXConverterPair
{
    juce::String (*valueToText) (float);
    float (*textToValue) (const juce::String&);
};

// Flags of one effect parameter. Every effect parameter is automatable and none is a meta
// parameter, so only these three differ from row to row.
enum QUOXEffectParameterFlags : unsigned
{
    kContinuous = 0,
    kDiscrete = 1,
    kOnOffSwitch = 2,
    kListener = 4
};

struct QUOXParameterRange
{
    float start;
    float end;
    float interval;
    float skew;
};

// One parameter of an effect, as its table lists it. The id and name are the bus-1 forms; the
// creator adds the bus suffix and prefix. field names the effect's raw-value pointer that the
// creator binds.
template <class Effect>
struct QUOXEffectParameterRow
{
    std::atomic<float>* Effect::*field;
    const char* id;
    const char* name;
    const char* label;
    QUOXParameterRange range;
    float defaultValue;
    int localIndex;
    int modDestination;
    QUOXConverterPair converters;
    unsigned flags;
};

// The parameter tree state of the effect's processor; throws std::logic_error when the effect has
// no processor. Kept out of line so the effects need not include the processor.
juce::AudioProcessorValueTreeState& effectParameterState (CQUOXEffect& effect);

// Creates the parameters of one table in row order on the effect's processor.
template <class Effect, std::size_t N>
void createEffectParameters (Effect& effect, const std::array<QUOXEffectParameterRow<Effect>, N>& rows)
{
    auto& state = effectParameterState (effect);
    for (const auto& row : rows)
    {
        juce::NormalisableRange<float> range (row.range.start, row.range.end, row.range.interval, row.range.skew);
        effect.createAndAddParameter (&(effect.*(row.field)), &state, row.id, row.name, row.label, row.defaultValue,
                                      row.localIndex, row.modDestination, range,
                                      row.converters.valueToText, row.converters.textToValue,
                                      false, // meta
                                      true,  // automatable
                                      (row.flags & kDiscrete) != 0,
                                      (row.flags & kOnOffSwitch) != 0,
                                      (row.flags & kListener) != 0);
    }
}

// An effect recognises a changed id by the leading characters of its bus-1 id, so the "_bus2" and
// "_bus3" ids of the other buses' instances take the same branches.
inline bool matchesBaseID (const juce::String& parameterID, const char* baseID)
{
    return parameterID.startsWith (baseID);
}

// Only a value of exactly 1 switches an effect on; anything else, a NaN included, switches it off.
inline void applyOnOffValue (CQUOXEffect& effect, float newValue)
{
    if (newValue == 1.0f)
        effect.switchOn();
    else
        effect.switchOff();
}
