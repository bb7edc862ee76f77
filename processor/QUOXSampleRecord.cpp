/*
 * Converts a sample between its in-memory form and the property tree a patch carries. Writing
 * stores the played audio and its loop but not the edited side, so reading has to rebuild the
 * rest: the edited copy, the ramp lengths, the flags and the zero crossings. Reading first settles
 * how many samples the texts can supply, and only then allocates, decodes and derives. Both
 * directions must agree on the property names and on eight bytes of text per sample.
 */
#include "processor/QUOXSampleRecord.h"

#include "engine/modulation/QUOXPatternTreeValues.h"
#include "processor/QUOXPatchFormat.h"

#include <cmath>

// A crossing is the first sample that is no longer negative: -0.5, 0.0, 0.3, -0.2, 0.1 gives 1 and
// 4. The list is cleared before the channel check, so empty audio leaves no old positions behind.
void QUOXSampleRecord::buildZeroCrossings()
{
    zeroCrossings.clear();
    if (audioData.getNumChannels() == 0)
        return;
    const float* data = audioData.getReadPointer (0);
    for (int i = 1; i < audioData.getNumSamples(); ++i)
        if (data[i - 1] < 0.0f && data[i] >= 0.0f)
            zeroCrossings.push_back (i);
}

void QUOXSampleRecord::writeToValueTree (juce::ValueTree& tree) const
{
    tree.removeAllProperties (nullptr);
    tree.removeAllChildren (nullptr);
    tree.setProperty ("sampleName", name, nullptr);
    tree.setProperty ("midiRootNote", midiRootNote, nullptr);
    tree.setProperty ("sourceSampleRate", sourceSampleRate, nullptr);
    tree.setProperty ("isInitial", "0", nullptr);
    tree.setProperty ("audioDataChannels", audioData.getNumChannels(), nullptr);
    tree.setProperty ("audioDataLength", audioData.getNumSamples(), nullptr);
    tree.setProperty ("hasLoop", hasLoop ? "1" : "0", nullptr);
    tree.setProperty ("loopStart", loopStart, nullptr);
    tree.setProperty ("loopEnd", loopEnd, nullptr);
    for (int c = 0; c < audioData.getNumChannels(); ++c)
        tree.setProperty ("audioChannelData" + juce::String (c),
                          QUOXPatchFormat::encodeSampleWords (audioData.getReadPointer (c), audioData.getNumSamples()), nullptr);
}

std::unique_ptr<QUOXSampleRecord> QUOXSampleRecord::readFromValueTree (const juce::ValueTree& tree)
{
    using namespace QUOXPatternTreeValues;
    if (! tree.isValid() || readBool (tree, "isInitial"))
        return nullptr;

    const int storedChannels = readInt (tree, "audioDataChannels");
    const int channels = std::min (storedChannels, kMaxChannels);
    juce::int64 length = std::min (readInt (tree, "audioDataLength"), kMaxLength);
    if (channels < 1 || length < 1)
        return nullptr;
    juce::StringArray texts;
    for (int c = 0; c < channels; ++c)
    {
        texts.add (tree.getProperty ("audioChannelData" + juce::String (c)).toString());
        // The shortest channel text sets the length for all channels: a claim of 1000 samples with
        // texts of 80 and 48 bytes ends at 6. A missing text counts as empty and gives 0.
        length = std::min<juce::int64> (length, (juce::int64) (texts[c].getNumBytesAsUTF8() / 8));
    }
    if (length < 1)
        return nullptr;

    auto record = std::make_unique<QUOXSampleRecord>();
    record->name = tree.getProperty ("sampleName").toString();
    record->midiRootNote = juce::jlimit (0, 127, readInt (tree, "midiRootNote"));
    const double rate = readDouble (tree, "sourceSampleRate", 44100.0);
    record->sourceSampleRate = (double) truncToInt (rate > 0.0 ? rate : 44100.0);
    record->audioData.setSize (channels, (int) length);
    for (int c = 0; c < channels; ++c)
        QUOXPatchFormat::decodeSampleWords (texts[c], record->audioData.getWritePointer (c), (int) length);
    record->editedAudioData.makeCopyOf (record->audioData);
    record->shortRampLength = (int) std::lround (record->sourceSampleRate * (double) 0.0001f);
    // The float constant lies just under 0.005, so 44100 Hz gives 220.499995 and rounds to 220; a
    // double constant would round to 221.
    record->longRampLength = (int) std::lround (record->sourceSampleRate * (double) 0.005f);
    record->updatePending = true;
    record->audioChanged = true;
    record->buildZeroCrossings();

    if (readBool (tree, "hasLoop"))
    {
        record->hasLoop = true;
        const int start = readInt (tree, "loopStart");
        const int end = readInt (tree, "loopEnd");
        record->editedHasLoop = true;
        // Both points are taken or neither: with 100 samples an end of 99 is accepted, while 100
        // leaves both at 0 with hasLoop still true.
        if (0 <= start && start <= end)
        {
            if (end < record->audioData.getNumSamples())
            {
                record->loopStart = start;
                record->loopEnd = end;
            }
            if (end < record->editedAudioData.getNumSamples())
            {
                record->editedLoopStart = start;
                record->editedLoopEnd = end;
                record->updatePending = true;
            }
        }
    }
    return record;
}
