#include "engine/voice/QUOXSynthesiserSound.h"

namespace
{
// Marks "publish no sample" in the pending slot, which null means "nothing published".
QUOXSamplerSound noSoundMarker;
} // namespace

QUOXSamplerSound* const QUOXSynthesiserSound::kNoSound = &noSoundMarker;

QUOXSynthesiserSound::~QUOXSynthesiserSound()
{
    collectRetired();
    auto* p = pending.exchange (nullptr);
    if (p != kNoSound)
        delete p;
    delete playing;
}

void QUOXSynthesiserSound::publishSound (std::unique_ptr<QUOXSamplerSound> sound)
{
    collectRetired();
    // A loop change not yet taken belongs to the sound being replaced: it must not move the new
    // sound's loop.
    loopPending.store (false, std::memory_order_release);
    auto* raw = sound != nullptr ? sound.release() : kNoSound;
    auto* previous = pending.exchange (raw);
    if (previous != nullptr && previous != kNoSound)
        delete previous;
}

void QUOXSynthesiserSound::publishLoop (bool hasLoopToUse, int start, int end)
{
    pendingHasLoop = hasLoopToUse;
    pendingLoopStart = start;
    pendingLoopEnd = end;
    loopPending.store (true, std::memory_order_release);
}

void QUOXSynthesiserSound::collectRetired()
{
    for (auto& slot : retired)
        delete slot.exchange (nullptr);
}

void QUOXSynthesiserSound::takeOverPending()
{
    if (pending.load (std::memory_order_acquire) != nullptr)
    {
        // The replaced sound needs a free retire slot; without one the swap waits for a later block.
        for (auto& slot : retired)
        {
            if (slot.load() != nullptr)
                continue;
            auto* next = pending.exchange (nullptr, std::memory_order_acq_rel);
            if (next == kNoSound)
                next = nullptr;
            slot.store (playing, std::memory_order_release);
            playing = next;
            break;
        }
    }

    // Each request is looked at before it is taken: nearly every block has none, and a plain load
    // costs far less than the exchange (a locked instruction) that takes one.
    if (rootKeyPending.load (std::memory_order_relaxed) && rootKeyPending.exchange (false, std::memory_order_acq_rel)
        && playing != nullptr)
        playing->midiRootNote = juce::jlimit (0, 127, pendingRootKey.load());

    if (loopPending.load (std::memory_order_relaxed) && loopPending.exchange (false, std::memory_order_acq_rel) && playing != nullptr)
    {
        const int length = playing->data.getNumSamples();
        const int start = pendingLoopStart.load(), end = pendingLoopEnd.load();
        playing->hasLoop = pendingHasLoop.load();
        // Loop positions outside the sample are never played: the loop then stays at 0.
        const bool valid = start >= 0 && start <= end && end < length;
        playing->loopStart = valid ? start : 0;
        playing->loopEnd = valid ? end : 0;
    }
}
