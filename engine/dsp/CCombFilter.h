#pragma once

#include "engine/dsp/CDelay.h"

// A delay buffer used as one of the reverb's parallel comb filters; the reverb runs the comb.
class CCombFilter : public CDelay
{
public:
    CCombFilter() = default;
    ~CCombFilter() override = default;
};
