#pragma once

#include "engine/modulation/CQUOXSettings.h"

#include <atomic>

// One continuous effect parameter as an effect reads it on every sample: through the modulation
// matrix when a slot aims at its destination, otherwise its raw value. Which of the two is decided
// once per block (the matrix flags and raw values change between blocks), so an unmodulated value
// costs nothing per sample.
struct FXModulatedValue
{
    std::atomic<float>* value = nullptr;
    int destination = 0;
    bool modulated = false;
    float raw = 0.0f;

    // Start of a block, audio thread.
    void beginBlock (const CQUOXSettings* settings) noexcept
    {
        raw = value->load (std::memory_order_relaxed);
        modulated = settings != nullptr && destination > 0 && destination < CQUOXSettings::kNumDestinations
                    && settings->m_bDestinationModulated[(size_t) destination].load (std::memory_order_relaxed);
    }

    float at (CQUOXSettings* settings, const ModMatrixPosition& position) const noexcept
    {
        return modulated ? settings->getParameterValueWithMatrixModulation (value, destination, &position, nullptr) : raw;
    }
};
