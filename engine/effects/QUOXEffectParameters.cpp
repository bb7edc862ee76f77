/*
 * Looks up the parameter tree that createEffectParameters fills from an effect's table.
 */
#include "engine/effects/QUOXEffectParameters.h"

#include "processor/QUOXAudioProcessor.h"

#include <stdexcept>

juce::AudioProcessorValueTreeState& effectParameterState (CQUOXEffect& effect)
{
    // Throwing here stops createEffectParameters before its first row, so no partial table is
    // left.
    if (effect.m_processor == nullptr)
        throw std::logic_error ("Quillmoth2: effect " + effect.m_effectName.toStdString()
                                + " has no processor to create its parameters in");
    return effect.m_processor->parameterState;
}
