// CQUOXOscillator::integrateSlotPhaseBuffers: the per-sample phase integration of every unison slot
// through the kernels' multi-slot pass.
#include "engine/wavetable/CQUOXOscillator.h"
#include "engine/wavetable/QUOXWavetableKernels.h"

int CQUOXOscillator::integrateSlotPhaseBuffers (int numSlots, int startSample, int numSamples, int* wraps)
{
    heldPhases.active = false;
    const int requestedStart = startSample, requestedLength = numSamples;
    if (! clampSlotRange (numSlots, startSample, numSamples))
        return -1;
    // Cycle ends of a range cut to the buffer would not be those of the range asked for.
    int* slotZeroWraps = startSample == requestedStart && numSamples == requestedLength ? wraps : nullptr;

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
