#pragma once

// A view of part of a multi-channel buffer that its caller owns: numSamples samples of each of
// numChannels channels, starting at startSample. The decimating units read their source and write
// their destination through views, so the effect bus and the filter bank can hand over any
// section of their own buffers without copying.
struct BlockView
{
    float* const* channels = nullptr;
    int numChannels = 0;
    int startSample = 0;
    int numSamples = 0;

    float* channel (int index) const noexcept { return channels[index] + startSample; }
};
