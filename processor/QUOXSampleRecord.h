#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The sampler's sample as a patch stores it ("sampleData"): name, source rate, root note, the
// played audio with its loop and the edited copy with its own loop. The processor keeps the played
// record behind an atomic shared pointer until the sampler sound takes this place.
class QUOXSampleRecord
{
public:
    static constexpr const char* kTreeType = "sampleData";
    static constexpr int kMaxChannels = 2;
    // Ten minutes at 192 kHz: longer samples are never loaded, whatever a patch claims.
    static constexpr int kMaxLength = 600 * 192000;

    juce::String name;
    double sourceSampleRate = 44100.0;
    int midiRootNote = 60;
    juce::AudioBuffer<float> audioData;
    bool hasLoop = false;
    int loopStart = 0, loopEnd = 0;
    juce::AudioBuffer<float> editedAudioData;
    bool editedHasLoop = false;
    int editedLoopStart = 0, editedLoopEnd = 0;
    bool updatePending = false;
    bool audioChanged = false;
    int shortRampLength = 0;
    int longRampLength = 0;
    // Positions of channel 0 where the signal crosses zero upwards.
    std::vector<int> zeroCrossings;

    void buildZeroCrossings();

    // Empties the tree and writes the attributes and channel texts of the played data.
    void writeToValueTree (juce::ValueTree& tree) const;

    // Builds a record from a patch's element; null when it holds no loadable sample ("isInitial"
    // true, no channels or no samples). A length beyond what the channel texts hold or beyond
    // kMaxLength is cut there, so no patch can make the reader allocate more than it carries.
    static std::unique_ptr<QUOXSampleRecord> readFromValueTree (const juce::ValueTree& tree);

private:
    JUCE_LEAK_DETECTOR (QUOXSampleRecord)
};
