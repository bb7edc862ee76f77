#pragma once

class QUOXAudioProcessor;

// The whole sound in its initial state: every parameter at its default, a basic saw in oscillator
// A and silent tables in B to D, no sample, the ADSR shapes and default patterns, the effects in
// their natural order and an empty undo history. The audio thread must not be rendering (during
// construction, or while a load holds it suspended).
class QUOXInitPatch
{
public:
    // 0.0009770396 is the float nearest to 1/1023.5: the cycle rises from 0 to about +1 at sample
    // 1023, jumps to about -1 and rises back to 0 at sample 2047.
    static constexpr float kSawStep = 0.0009770396f;

    // With `tellListeners` false the parameters change without telling their listeners and the
    // host (see QUOXPatchFormat::applyParamValues).
    static void apply (QUOXAudioProcessor& processor, bool tellListeners = true);
};
