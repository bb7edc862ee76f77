// CQUOXOscillator::integrateSlotPhaseBuffers: the per-sample phase integration of every unison slot
// through the kernels' multi-slot pass.
#include "engine/wavetable/CQUOXOscillator.h"
#include "engine/wavetable/QUOXWavetableKernels.h"

int CQUOXOscillator::integrateSlotPhaseBuffers (int numSlots, int startSample, int numSamples, int* wraps)
{
    if (! beginPhaseIntegration (numSlots, startSample, numSamples, wraps))
        return -1;
    int* const slotZeroWraps = wraps;

    // The sums restart from the wrapped phase at every span, which keeps the float sums short.
    float phases[kNumSlots];
    for (int k = 0; k < numSlots; ++k)
        phases[k] = wrapPhase ((float) phase[k]);
    int found = 0;
    QUOXWavetableKernels::integrateSlotPhaseSpans (incrementBufferData, phaseBufferData, startSample, numSlots, numSamples, phases,
                                                   kPhaseSpan, slotZeroWraps, found);
    for (int k = 0; k < numSlots; ++k)
        phase[k] = phases[k];
    return slotZeroWraps != nullptr ? found : -1;
}
