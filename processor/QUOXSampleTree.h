#pragma once

#include "engine/voice/QUOXSamplerSound.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The sampler's sample as a patch stores it ("sampleData"): name, source rate, root note and the
// played audio with its loop. Reading builds a complete sampler sound for the synthesiser sound's
// hand-over; writing takes the audio side of a sound.
class QUOXSampleTree
{
public:
    static constexpr const char* kTreeType = "sampleData";
    static constexpr int kMaxChannels = 2;
    // Ten minutes at 192 kHz: longer samples are never loaded, whatever a patch claims.
    static constexpr int kMaxLength = 600 * 192000;

    // Empties the tree and writes the attributes and channel texts of the sound's played data.
    static void write (const QUOXSamplerSound& sound, juce::ValueTree& tree);

    // A sound from a patch's element; null when it holds no loadable sample ("isInitial" true, no
    // channels or no samples). A length beyond what the channel texts hold or beyond kMaxLength is
    // cut there, so no patch can make the reader allocate more than it carries.
    static std::unique_ptr<QUOXSamplerSound> read (const juce::ValueTree& tree);

    // What a save needs of a sound (everything but the editor's copy of the data), for the
    // processor to keep while the audio thread owns the played sound.
    static std::shared_ptr<const QUOXSamplerSound> makeSavedCopy (const QUOXSamplerSound& sound);
};
