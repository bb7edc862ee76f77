#pragma once

#include <cstdint>

// The voice and the sample within the current block at which a modulated value is wanted.
struct ModMatrixPosition
{
    int64_t voiceNo = 0;
    int64_t sampleNo = 0;
};
