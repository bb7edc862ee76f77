#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

// The suspend handshake between a patch load or a preparation and the audio thread, with the
// output fades around it. The flags change only under the processor's callback lock; while the
// suspend flag is up every block answers with the acknowledgement and silence.
//
// A fade-out (a preset load begins) ramps the output down over fadeLengthSamples and then keeps it
// silent until a fade-in starts: the old sound must not come back at full level in the blocks
// between the end of the ramp and the suspension, nor before the new sound is in place. Every end
// of a load (applied, abandoned or given up) and every preparation starts the fade-in.
class QUOXEngineSuspend
{
public:
    static constexpr int kFadeLengthSamples = 2000;

    std::atomic<std::uint8_t> suspendFlag { 0 };
    std::atomic<std::uint8_t> acknowledgeFlag { 0 };
    std::atomic<int> fadeInSamplesLeft { 0 };
    std::atomic<int> fadeOutSamplesLeft { 0 };
    // Set with a fade-out; the output stays silent after its ramp until a fade-in clears it.
    std::atomic<bool> fadedOut { false };
    const int fadeLengthSamples = kFadeLengthSamples;

    bool isSuspended() const noexcept { return suspendFlag.load() != 0; }
    void raise() noexcept
    {
        suspendFlag = 1;
        acknowledgeFlag = 0;
    }
    void lower() noexcept
    {
        suspendFlag = 0;
        acknowledgeFlag = 0;
    }

    // Any thread.
    void startFadeOut() noexcept;
    void startFadeIn() noexcept;
    // Whether a fade-out has still samples to ramp (a loader waits for them before suspending).
    bool isFadingOut() const noexcept { return fadeOutSamplesLeft.load() > 0; }

    // Audio thread, after the engine rendered the block: applies the ramps to every channel.
    void applyFades (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
};
