#include "processor/QUOXEngineSuspend.h"

void QUOXEngineSuspend::startFadeOut() noexcept
{
    fadeInSamplesLeft = 0;
    fadedOut = true;
    fadeOutSamplesLeft = fadeLengthSamples;
}

void QUOXEngineSuspend::startFadeIn() noexcept
{
    fadeOutSamplesLeft = 0;
    fadeInSamplesLeft = fadeLengthSamples;
    fadedOut = false;
}

void QUOXEngineSuspend::applyFades (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;
    const float length = (float) fadeLengthSamples;
    const int channels = buffer.getNumChannels();

    // The counters are counted down with a compare-exchange: a fade started on another thread
    // meanwhile wins and is applied from the next block on.
    int out = fadeOutSamplesLeft.load();
    if (out > 0 || fadedOut.load())
    {
        // Sample i of the block plays at (out - i) / length: down to 0 at the ramp's end, then
        // silent until a fade-in.
        for (int ch = 0; ch < channels; ++ch)
        {
            float* x = buffer.getWritePointer (ch);
            for (int i = 0; i < numSamples; ++i)
                x[i] *= juce::jlimit (0.0f, 1.0f, (float) (out - i) / length);
        }
        if (out > 0)
            fadeOutSamplesLeft.compare_exchange_strong (out, juce::jmax (0, out - numSamples));
        return;
    }

    int in = fadeInSamplesLeft.load();
    if (in > 0)
    {
        // Sample i plays at 1 - (in - i) / length: from near silence up to full level.
        for (int ch = 0; ch < channels; ++ch)
        {
            float* x = buffer.getWritePointer (ch);
            for (int i = 0; i < numSamples; ++i)
                x[i] *= juce::jlimit (0.0f, 1.0f, 1.0f - (float) (in - i) / length);
        }
        fadeInSamplesLeft.compare_exchange_strong (in, juce::jmax (0, in - numSamples));
    }
}
