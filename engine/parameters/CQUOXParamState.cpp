/*
 * Turns the rows of the parameter tables into host parameters and ties each one to the field its
 * row names. Every public method hands one or more tables to createParameters, which works out
 * range and default and leaves the creation itself to the engine top. Rows are taken in table
 * order, so moving a row or a table moves host indexes. A table can be created only once per
 * state, because a repeated id makes the engine top throw.
 */
#include "engine/parameters/CQUOXParamState.h"

#include "engine/parameters/CQUOXEffect.h"
#include "engine/parameters/QUOXParamTable.h"

namespace
{
using namespace quox::paramtable;

float rangeEnd (const Row& row)
{
    // A list of 12 entries ends at 11, so the range grows with the list and needs no second edit.
    if (row.range.end != kLastEntry)
        return row.range.end;
    jassert (row.text.list != nullptr);
    return (float) (row.text.list->size() - 1);
}

// An entry that is missing gives -1, which the parameter clamps to its first value.
float defaultValue (const Row& row)
{
    // An entry given by text takes precedence over the number; naming the third list entry gives
    // 2.
    if (row.defaultValue.entry == nullptr)
        return row.defaultValue.number;
    jassert (row.text.list != nullptr);
    return (float) row.text.list->indexOf (row.defaultValue.entry, row.defaultValue.ignoreCase);
}

void createParameters (CQUOXParamState& paramState,
                       const Table& table,
                       juce::AudioProcessorValueTreeState* state,
                       CQUOXEffect* engineTop)
{
    jassert (state != nullptr && engineTop != nullptr);

    for (int i = 0; i < table.size; ++i)
    {
        const Row& row = table.rows[i];
        juce::NormalisableRange<float> range (row.range.start, rangeEnd (row), row.range.interval, row.range.skew);
        // The pointer to member picks the field, so its place in the class does not matter. All
        // rows share local index 0, which the engine top's multimap allows.
        engineTop->createAndAddParameter (&(paramState.*row.field),
                                          state,
                                          row.id,
                                          row.name,
                                          row.label != nullptr ? row.label : row.name,
                                          defaultValue (row),
                                          0,
                                          row.modDestination,
                                          range,
                                          row.text.toText,
                                          row.text.toValue,
                                          (row.flags & kMeta) != 0,
                                          (row.flags & kNotAutomatable) == 0,
                                          (row.flags & kDiscrete) != 0,
                                          false,
                                          (row.flags & kListener) != 0);
    }
}
} // namespace

void CQUOXParamState::initParameters (juce::AudioProcessorValueTreeState* state, CQUOXEffect* engineTop)
{
    for (auto* table : { &globalVoicing, &oscillatorBanks, &noiseAndSampler, &filters, &lfos, &msegEnvelopes,
                         &stepSeqAndArp, &modMatrixSlots, &editorViewAndBuses })
        createParameters (*this, *table, state, engineTop);
}

void CQUOXParamState::initCompatibilityParameters (juce::AudioProcessorValueTreeState* state, CQUOXEffect* engineTop)
{
    createParameters (*this, lfoMsegAssignments, state, engineTop);
}

bool CQUOXParamState::initCompatibilityParameters2 (juce::AudioProcessorValueTreeState* state, CQUOXEffect* engineTop)
{
    createParameters (*this, modMatrixPolarities, state, engineTop);
    // The result is constant; a creation that fails shows up as an exception instead.
    return true;
}

bool CQUOXParamState::initCompatibilityParameters3 (juce::AudioProcessorValueTreeState* state, CQUOXEffect* engineTop)
{
    createParameters (*this, msegSyncAndSteps, state, engineTop);
    return true;
}

void CQUOXParamState::initCompatibilityParameters4 (juce::AudioProcessorValueTreeState* state, CQUOXEffect* engineTop)
{
    createParameters (*this, wavetableEffects, state, engineTop);
    createParameters (*this, samplerGrains, state, engineTop);
}
