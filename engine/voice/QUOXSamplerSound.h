#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// The one sample the sampler plays: audio data, name, notes, source rate, root note, fade lengths,
// loop and the zero-crossing index for the sampler editor. A sound is filled completely by its
// loader before it is handed to the audio thread; the audio thread never changes its data.
class QUOXSamplerSound
{
public:
    QUOXSamplerSound() = default;
    // A deep copy: the new sound owns its own buffers.
    QUOXSamplerSound (const QUOXSamplerSound& other);
    QUOXSamplerSound& operator= (const QUOXSamplerSound&) = delete;

    // Takes over everything but the audio data and the loops: name, source rate, notes, fades and
    // root note.
    void copyPropertiesFrom (const QUOXSamplerSound& other);

    bool appliesToNote (int note) const;
    bool appliesToChannel (int) const { return true; }
    // Ascending indexes i where channel 0 of editedData crosses zero between i and i + 1.
    void buildZeroCrossings();
    // Loop length used by playback: loopEnd - loopStart with a loop, else the sample length.
    int sectionLength() const;
    bool hasSamples() const { return data.getNumChannels() > 0 && data.getNumSamples() > 0; }

    juce::String name;
    juce::AudioBuffer<float> data;
    juce::AudioBuffer<float> editedData;
    bool changed = true;
    bool dataChanged = true;
    double sourceSampleRate = 44100.0;
    juce::BigInteger midiNotes;
    int attackSamples = 0;
    int releaseSamples = 0;
    std::atomic<int> midiRootNote { 60 };
    bool hasLoop = false;
    int loopStart = 0;
    int loopEnd = 0;
    bool editedHasLoop = false;
    int editedLoopStart = 0;
    int editedLoopEnd = 0;
    juce::Array<int> zeroCrossings;
    std::atomic<bool> playbackStarted { false };
};
