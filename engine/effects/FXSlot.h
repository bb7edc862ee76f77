#pragma once

class CQUOXEffect;

// One place of an effect bus's effect array: the bus's own instance of that effect (not owned by
// the slot) and whether the bus runs it at four times the sample rate.
struct FXSlot
{
    bool oversample = false;
    CQUOXEffect* effect = nullptr;
};
