#pragma once

#include "engine/voice/QUOXSamplerSound.h"

#include <array>
#include <atomic>
#include <memory>

// The synthesiser's one sound. It holds the sample the voices play and takes a newly loaded one
// over at the end of a block without copying or freeing sample data on the audio thread: the
// loader hands over a finished sound by pointer, the audio thread swaps pointers, and the replaced
// sound is freed later by the next loader call (or the owner) on a non-audio thread.
class QUOXSynthesiserSound
{
public:
    static constexpr int kRetiredSlots = 8;

    QUOXSynthesiserSound() = default;
    ~QUOXSynthesiserSound();

    bool appliesToNote (int) const { return true; }
    bool appliesToChannel (int) const { return true; }

    // Loader or message thread: a complete sound (or null for "no sample") for the voices. A sound
    // published earlier and not yet taken is replaced and freed here, and a loop change not yet
    // taken is dropped with the sound it was meant for.
    void publishSound (std::unique_ptr<QUOXSamplerSound> sound);
    // Loader or message thread: new loop settings for the playing sound (sample data unchanged).
    void publishLoop (bool hasLoop, int loopStart, int loopEnd);
    // Any thread: a new root key for the playing sound, taken at the end of the block.
    void publishRootKey (int note)
    {
        pendingRootKey.store (note);
        rootKeyPending.store (true, std::memory_order_release);
    }
    // Any non-audio thread: frees sounds the audio thread has replaced.
    void collectRetired();

    // Audio thread, end of a block: takes a published sound or loop change. Never allocates.
    void takeOverPending();

    // Audio thread: the sound the voices play; null without a sample.
    QUOXSamplerSound* playingSound() const noexcept { return playing; }

    // Raised by the audio thread in every block in which a voice starts or renders a sampler
    // playback; the sample view reads and clears it. It lives here, with the synthesiser, because
    // the playing sound it stands for may be replaced and freed at any block's end.
    std::atomic<bool> playbackStarted { false };

private:
    static QUOXSamplerSound* const kNoSound;

    QUOXSamplerSound* playing = nullptr;
    std::atomic<QUOXSamplerSound*> pending { nullptr };
    std::array<std::atomic<QUOXSamplerSound*>, kRetiredSlots> retired {};
    std::atomic<bool> loopPending { false };
    std::atomic<bool> pendingHasLoop { false };
    std::atomic<int> pendingLoopStart { 0 };
    std::atomic<int> pendingLoopEnd { 0 };
    std::atomic<bool> rootKeyPending { false };
    std::atomic<int> pendingRootKey { 60 };
};
