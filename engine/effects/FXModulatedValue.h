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

    // Ties the value to its parameter and matrix destination, once the parameter exists; the
    // matrix's flag for the destination is found here instead of at every block.
    void bind (std::atomic<float>* parameter, int destinationIndex, const CQUOXSettings* settings) noexcept
    {
        value = parameter;
        destination = destinationIndex;
        modulationFlag = settings != nullptr && destination > 0 && destination < CQUOXSettings::kNumDestinations
                             ? &settings->m_bDestinationModulated[(size_t) destination]
                             : nullptr;
    }

    // Start of a block, audio thread, with the settings the value was bound with.
    void beginBlock (const CQUOXSettings* settings) noexcept
    {
        raw = value->load (std::memory_order_relaxed);
        modulated = settings != nullptr && modulationFlag != nullptr && modulationFlag->load (std::memory_order_relaxed);
    }

    float at (CQUOXSettings* settings, const ModMatrixPosition& position) const noexcept
    {
        return modulated ? settings->getParameterValueWithMatrixModulation (value, destination, &position, nullptr) : raw;
    }

private:
    // The matrix's flag for the destination; null for a destination outside the matrix.
    const std::atomic<bool>* modulationFlag = nullptr;
};
