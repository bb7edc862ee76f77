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
                             : &neverModulated();
    }

    // Start of a block, audio thread, with the settings the value was bound with.
    void beginBlock (const CQUOXSettings* settings) noexcept
    {
        raw = value->load (std::memory_order_relaxed);
        modulated = settings != nullptr && modulationFlag->load (std::memory_order_relaxed);
    }

    float at (CQUOXSettings* settings, const ModMatrixPosition& position) const noexcept
    {
        return modulated ? settings->getParameterValueWithMatrixModulation (value, destination, &position, nullptr) : raw;
    }

private:
    // The flag a value outside the matrix reads: always false, so that a block asks every value
    // the same single question.
    static const std::atomic<bool>& neverModulated() noexcept
    {
        static const std::atomic<bool> never { false };
        return never;
    }

    // The matrix's flag for the destination, or neverModulated.
    const std::atomic<bool>* modulationFlag = &neverModulated();
};
