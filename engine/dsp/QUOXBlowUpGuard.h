#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The runaway-feedback test shared by every delay line. A stored sample at or below -10 or above
// +10 can only come from feedback that has run away (the engine never produces such levels on
// purpose), and NaN or infinity from anything at all; either way the line is cleared instead of
// letting the value circulate. Written as a negated range test so that NaN fails it too.
inline bool quoxIsBlownUp (float value) noexcept
{
    return ! (value > -10.0f && value <= 10.0f);
}

// Wraps an index that lies at most one buffer length outside 0..length-1.
inline int quoxWrapIndex (int index, int length) noexcept
{
    if (index < 0)
        index += length;
    else if (index >= length)
        index -= length;
    return (index >= 0 && index < length) ? index : 0;
}

// Delay lengths in samples that the lines can actually produce: NaN and negative values become 0
// (read at the write position, which the owners treat as "no delay"), anything longer than the
// buffer becomes the longest delay the buffer holds.
inline double quoxClampDelaySamples (double delaySamples, int bufferLength) noexcept
{
    if (! (delaySamples > 0.0))
        return 0.0;
    const double longest = (double) (bufferLength - 1);
    return delaySamples < longest ? delaySamples : longest;
}

// Zeroes every sample of the buffer. AudioBuffer::clear() skips a buffer it believes is still clear,
// which is wrong for the delay lines: their owners write through pointers they took earlier, so
// the buffer's own flag does not know about those writes.
inline void quoxClearBuffer (juce::AudioBuffer<float>& buffer) noexcept
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        juce::FloatVectorOperations::clear (buffer.getWritePointer (channel), buffer.getNumSamples());
}
