#pragma once

#include "engine/dsp/CDelay.h"

// A delay buffer used as one of the reverb's all-pass diffusers; the reverb runs the all-pass.
class CDelayAPF : public CDelay
{
public:
    CDelayAPF() = default;
    ~CDelayAPF() override = default;
};
