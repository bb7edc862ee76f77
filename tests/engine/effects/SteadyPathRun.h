#pragma once

// Runs an effect that is fully on over a signal in blocks, either as it runs (a block in which no
// value moves takes the effect's steady loop) or forced sample by sample: the effect is then marked
// at the start of every block as just ending its fade-in, so the fade stays at its full length but
// the block takes the sample-by-sample path. The two must give the same samples.

#include "EffectTestSignals.h"

namespace fxtest
{
inline Stereo runSteadyOrSampleBySample (CQUOXEffect& effect, Stereo signal, int blockSize, bool sampleBySample)
{
    juce::MidiBuffer midi;
    for (size_t start = 0; start < signal.left.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min<size_t> ((size_t) blockSize, signal.left.size() - start);
        float* channels[2] = { signal.left.data() + start, signal.right.data() + start };
        juce::AudioBuffer<float> view (channels, 2, n);
        if (sampleBySample && effect.m_iSoftFadeCounter == CQUOXEffect::kSoftFadeLength)
            effect.m_bIsOff = true;
        effect.processBlock (view, midi, n);
    }
    return signal;
}
} // namespace fxtest
