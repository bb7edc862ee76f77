#pragma once

#include <atomic>
#include <cstdint>

// The suspend handshake between a patch load or a preparation and the audio thread, with the
// output fades around it. The flags change only under the processor's callback lock; while the
// suspend flag is up every block answers with the acknowledgement and silence.
class QUOXEngineSuspend
{
public:
    static constexpr int kFadeLengthSamples = 2000;

    std::atomic<std::uint8_t> suspendFlag { 0 };
    std::atomic<std::uint8_t> acknowledgeFlag { 0 };
    std::atomic<int> fadeInSamplesLeft { 0 };
    std::atomic<int> fadeOutSamplesLeft { 0 };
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
};
