#pragma once

#include <atomic>

// The raw values of one matrix slot's five host parameters (not owned).
struct ModMatrixSlot
{
    std::atomic<float>* value = nullptr;
    std::atomic<float>* curve = nullptr;
    std::atomic<float>* source = nullptr;
    std::atomic<float>* destination = nullptr;
    std::atomic<float>* polarity = nullptr;
};
