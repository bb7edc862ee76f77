#include "processor/QUOXIncomingKeys.h"

void QUOXIncomingKeys::setKey (int channelBit, int note, bool isDown, juce::uint8 velocity) noexcept
{
    const auto bit = (uint16_t) (1u << channelBit);
    velocities[(size_t) (note * 16 + channelBit)].store (velocity, std::memory_order_relaxed);
    if (isDown)
        down[(size_t) note].fetch_or (bit, std::memory_order_release);
    else
        down[(size_t) note].fetch_and ((uint16_t) ~bit, std::memory_order_release);
    // Marked whether or not the key was down here: a release also lets go of a key that only the
    // screen held, as the keyboard state does with an incoming note-off.
    changed[(size_t) note].fetch_or (bit, std::memory_order_release);
}

void QUOXIncomingKeys::record (const juce::uint8* data, int numBytes) noexcept
{
    if (numBytes < 2 || numBytes > 3)
        return;
    const int status = data[0] & 0xf0;
    const int channelBit = data[0] & 0x0f;
    const int number = data[1];
    if (status == 0xb0)
    {
        if (number != 123)
            return;
        for (int note = 0; note < 128; ++note)
            setKey (channelBit, note, false, 0);
    }
    else if (status == 0x80 || status == 0x90)
    {
        if (number > 127)
            return;
        const juce::uint8 velocity = numBytes == 3 ? data[2] : 0;
        setKey (channelBit, number, status == 0x90 && velocity > 0, velocity);
    }
    else
    {
        return;
    }
    anyChange.store (true, std::memory_order_release);
}

bool QUOXIncomingKeys::takeChanges (juce::MidiBuffer& changes)
{
    // Lowered before the keys are read: a change made meanwhile raises it again for the next take.
    if (! anyChange.exchange (false, std::memory_order_acq_rel))
        return false;
    bool any = false;
    for (int note = 0; note < 128; ++note)
    {
        const uint16_t channels = changed[(size_t) note].exchange (0, std::memory_order_acq_rel);
        if (channels == 0)
            continue;
        const uint16_t isDown = down[(size_t) note].load (std::memory_order_acquire);
        for (int channelBit = 0; channelBit < 16; ++channelBit)
        {
            const auto bit = (uint16_t) (1u << channelBit);
            if ((channels & bit) == 0)
                continue;
            const auto velocity = velocities[(size_t) (note * 16 + channelBit)].load (std::memory_order_relaxed);
            if ((isDown & bit) != 0)
                changes.addEvent (juce::MidiMessage::noteOn (channelBit + 1, note, juce::jmax ((juce::uint8) 1, velocity)), 0);
            else
                changes.addEvent (juce::MidiMessage::noteOff (channelBit + 1, note, velocity), 0);
            any = true;
        }
    }
    return any;
}
