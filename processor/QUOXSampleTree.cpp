/*
 * Moves a sampler sound's audio side into a patch's property tree and back, and makes the detached
 * copy a save works from. Reading builds a new sound step by step: the header properties and text
 * sizes are checked first, then the audio is decoded, and what depends on it (edited copy, zero
 * crossings, loop check) follows. Writing leaves out the edited data and its loop, so after a
 * round trip the edited side equals the played one.
 */
#include "processor/QUOXSampleTree.h"

#include "engine/modulation/QUOXPatternTreeValues.h"
#include "processor/QUOXPatchFormat.h"

#include <cmath>

void QUOXSampleTree::write (const QUOXSamplerSound& sound, juce::ValueTree& tree)
{
    const auto& data = sound.data;
    tree.removeAllProperties (nullptr);
    tree.removeAllChildren (nullptr);
    tree.setProperty ("sampleName", sound.name, nullptr);
    tree.setProperty ("midiRootNote", sound.midiRootNote.load(), nullptr);
    tree.setProperty ("sourceSampleRate", sound.sourceSampleRate, nullptr);
    // Must stay false here: read() returns null for a tree whose "isInitial" is true.
    tree.setProperty ("isInitial", "0", nullptr);
    tree.setProperty ("audioDataChannels", data.getNumChannels(), nullptr);
    tree.setProperty ("audioDataLength", data.getNumSamples(), nullptr);
    tree.setProperty ("hasLoop", sound.hasLoop ? "1" : "0", nullptr);
    tree.setProperty ("loopStart", sound.loopStart, nullptr);
    tree.setProperty ("loopEnd", sound.loopEnd, nullptr);
    for (int c = 0; c < data.getNumChannels(); ++c)
        tree.setProperty ("audioChannelData" + juce::String (c),
                          QUOXPatchFormat::encodeSampleWords (data.getReadPointer (c), data.getNumSamples()), nullptr);
}

std::unique_ptr<QUOXSamplerSound> QUOXSampleTree::read (const juce::ValueTree& tree)
{
    using namespace QUOXPatternTreeValues;
    if (! tree.isValid() || readBool (tree, "isInitial"))
        return nullptr;

    const int channels = std::min (readInt (tree, "audioDataChannels"), kMaxChannels);
    // Capped at kMaxLength, 115200000 samples, so the later casts of the length to int cannot
    // overflow.
    juce::int64 length = std::min (readInt (tree, "audioDataLength"), kMaxLength);
    if (channels < 1 || length < 1)
        return nullptr;
    juce::StringArray texts;
    for (int c = 0; c < channels; ++c)
    {
        texts.add (tree.getProperty ("audioChannelData" + juce::String (c)).toString());
        // Whole samples only, eight bytes each: a text of 20 bytes supplies 2. The loop keeps the
        // smallest result, so each channel can fill the common length.
        length = std::min<juce::int64> (length, (juce::int64) (texts[c].getNumBytesAsUTF8() / 8));
    }
    if (length < 1)
        return nullptr;

    auto sound = std::make_unique<QUOXSamplerSound>();
    sound->name = tree.getProperty ("sampleName").toString();
    sound->midiRootNote = juce::jlimit (0, 127, readInt (tree, "midiRootNote"));
    const double rate = readDouble (tree, "sourceSampleRate", 44100.0);
    sound->sourceSampleRate = (double) truncToInt (rate > 0.0 ? rate : 44100.0);
    // Sets all 128 bits, so the sound answers to each MIDI note from 0 to 127.
    sound->midiNotes.setRange (0, 128, true);
    sound->data.setSize (channels, (int) length);
    for (int c = 0; c < channels; ++c)
        QUOXPatchFormat::decodeSampleWords (texts[c], sound->data.getWritePointer (c), (int) length);
    // Has to follow the decoding, as it copies the finished samples.
    sound->editedData.makeCopyOf (sound->data);
    // At 44100 Hz this is 4.41, rounded to 4 samples.
    sound->attackSamples = (int) std::lround (sound->sourceSampleRate * (double) 0.0001f);
    sound->releaseSamples = (int) std::lround (sound->sourceSampleRate * (double) 0.005f);
    sound->changed = true;
    sound->dataChanged = true;
    sound->buildZeroCrossings();

    if (readBool (tree, "hasLoop"))
    {
        // Loop points outside the data stay 0 while the loop flags are kept, so playback never
        // reads past the sample.
        sound->hasLoop = true;
        sound->editedHasLoop = true;
        const int start = readInt (tree, "loopStart");
        const int end = readInt (tree, "loopEnd");
        if (0 <= start && start <= end)
        {
            if (end < sound->data.getNumSamples())
            {
                sound->loopStart = start;
                sound->loopEnd = end;
            }
            if (end < sound->editedData.getNumSamples())
            {
                sound->editedLoopStart = start;
                sound->editedLoopEnd = end;
            }
        }
    }
    return sound;
}

// Copies the samples themselves, so the result no longer depends on the played sound, at the cost
// of an allocation the size of the sample. The loop fields are copied one by one here: a new field
// that write() stores must be carried over too.
std::shared_ptr<const QUOXSamplerSound> QUOXSampleTree::makeSavedCopy (const QUOXSamplerSound& sound)
{
    auto copy = std::make_shared<QUOXSamplerSound>();
    copy->copyPropertiesFrom (sound);
    copy->data.makeCopyOf (sound.data);
    copy->hasLoop = sound.hasLoop;
    copy->loopStart = sound.loopStart;
    copy->loopEnd = sound.loopEnd;
    copy->editedHasLoop = sound.editedHasLoop;
    copy->editedLoopStart = sound.editedLoopStart;
    copy->editedLoopEnd = sound.editedLoopEnd;
    return copy;
}
