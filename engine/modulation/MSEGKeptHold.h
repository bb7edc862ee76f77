#pragma once

#include "engine/modulation/CQUOXMSEGEnvelope.h"

#include <cstdint>

// One envelope's held step as a block left it, for the next block: while the shape is unchanged
// (the same rebuild count, no rebuild asked for) its players that still hold where they held take
// the same step again. While the display counts of both copies of the shape stand, the entries of
// the players in heldVoices still show the held position, so they need not be read again.
struct MSEGKeptHold
{
    CQUOXMSEGEnvelope::SharedHoldStep step; // step.data is null when nothing is kept
    uint32_t displayWrites = 0;
    uint32_t editedDisplayWrites = 0;
    uint32_t heldVoices = 0; // the voices (by place in the voice list) whose players took the step
};
