#pragma once

#include "engine/modulation/CQUOXSettings.h"
#include "engine/modulation/ModMatrixPosition.h"
#include "engine/parameters/CQUOXEffect.h"

// One place of an effect bus's effect array: the bus's own instance of that effect (not owned by
// the slot) and whether the bus runs it at four times the sample rate.
struct FXSlot
{
    bool oversample = false;
    CQUOXEffect* effect = nullptr;
};

// Where an effect asks the modulation matrix for its values: the voice the running bus published
// for this block (the oldest sounding voice) and the sample within the block, counted at the base
// rate even inside an oversampled run.
inline ModMatrixPosition fxModulationPosition (const CQUOXEffect& effect, int sampleIndex) noexcept
{
    ModMatrixPosition position;
    position.voiceNo = effect.m_settings != nullptr ? effect.m_settings->loadModMatrixPosition().voiceNo : 0;
    if (position.voiceNo < 0 || position.voiceNo >= CQUOXSettings::kNumVoices)
        position.voiceNo = 0;
    position.sampleNo = effect.m_bOversampling ? sampleIndex / 4 : sampleIndex;
    return position;
}
