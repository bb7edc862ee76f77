#pragma once

// The phases of a sub-block whose slot increments hold, kept as what makes them: slot k's phase at
// sample startSample + i is the one fillWrappedPhaseSpans gives from start[k] with increment[k] in
// spans of `span`. They are written into the phase buffers only when a render reads them (written
// then says so): a bank whose table is silent never needs them.
struct HeldPhaseRun
{
    static constexpr int kMaxSlots = 24;

    bool active = false;
    bool written = false;
    int startSample = 0;
    int numSamples = 0;
    int numSlots = 0;
    int span = 1;
    double start[kMaxSlots] {};
    float increment[kMaxSlots] {};
};
