#pragma once

#include "engine/dsp/CDelayLine.h"

// A crossfading delay line that the stereo delay runs as an all-pass stage.
class CDelayLineAPF : public CDelayLine
{
public:
    CDelayLineAPF() = default;
    ~CDelayLineAPF() override = default;
};
