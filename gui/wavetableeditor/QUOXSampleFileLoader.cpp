/*
 * Loads audio files as sampler sounds and divides sample data into wavetable cycles and loops.
 * loadSampleFile() checks duration and memory before allocating, then fills the sound and applies
 * the file's root note and loop; the sound is handed over only with status ok. The other functions
 * work on samples supplied by the caller: one finds cycle-long pieces, one resamples a segment
 * into table positions, and one moves loop points to sign changes.
 */
#include "gui/wavetableeditor/QUOXSampleFileLoader.h"

#include "engine/voice/QUOXSamplerSound.h"
#include "engine/wavetable/CQUOXWaveTable.h"
#include "gui/wavetableeditor/QUOXAudioFileReader.h"

#include <cmath>
#include <new>

const char* const QUOXSampleFileLoader::kTooLongMessage = "The audio file is too long. 600 seconds is the maximum.";
const char* const QUOXSampleFileLoader::kTooLargeMessage = "The audio file is too large to be loaded into memory.";

namespace
{
// An integer metadata value, or none when it is missing or not a number.
bool metadataInt (const juce::StringPairArray& metadata, const char* key, int& value)
{
    // On failure value is left untouched, so the caller's default stands.
    if (! metadata.containsKey (key))
        return false;
    const auto text = metadata.getValue (key, {}).trim();
    if (text.isEmpty() || ! text.containsOnly ("-0123456789"))
        return false;
    value = text.getIntValue();
    return true;
}
} // namespace

QUOXSampleFileLoader::LoadResult QUOXSampleFileLoader::loadSampleFile (const juce::File& file, int rootNote)
{
    LoadResult result;
    const auto reader = QUOXAudioFileReader::open (file);
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels < 1)
        return result;

    const double rate = reader->sampleRate;
    // The negated test also catches a NaN rate, and it runs before the division. A file of exactly
    // kMaxSeconds is already refused.
    if (! (rate > 0.0) || (double) reader->lengthInSamples / rate >= kMaxSeconds)
    {
        result.status = Status::tooLong;
        return result;
    }
    const int channels = juce::jmin (2, (int) reader->numChannels);
    const juce::int64 length = reader->lengthInSamples;
    // Counts 4 bytes per float sample, twice, because data and editedData each hold a full copy.
    // Ten seconds of stereo at 48000 Hz need 480000 * 2 * 4 * 2 = 7680000 bytes. Testing the
    // length against the int range first keeps the product within 64 bits and the later casts
    // valid.
    if (length >= std::numeric_limits<int>::max() || length * channels * 4 * 2 > kMaxSampleBytes)
    {
        result.status = Status::tooLarge;
        return result;
    }

    int unityNote = 0;
    // A root note in the file overrides the caller's: 200 becomes 127, while 0 or a missing entry
    // leaves the argument in force.
    if (metadataInt (reader->metadataValues, "MidiUnityNote", unityNote) && unityNote > 0)
    {
        // Metadata can name any number; the sound's root is a MIDI note.
        result.metadataRootNote = juce::jmin (127, unityNote);
        rootNote = result.metadataRootNote;
    }

    auto sound = std::make_unique<QUOXSamplerSound>();
    sound->name = file.getFileName();
    sound->sourceSampleRate = rate;
    sound->midiNotes.setRange (0, 128, true);
    // At 48000 Hz this gives 5 attack samples and 240 release samples.
    sound->attackSamples = (int) std::lround (rate * (double) 0.0001f);
    sound->releaseSamples = (int) std::lround (rate * (double) 0.005f);
    sound->midiRootNote = juce::jlimit (0, 127, rootNote);
    sound->changed = true;
    sound->dataChanged = true;
    try
    {
        sound->data.setSize (channels, (int) length);
        // Frames the reader fails to deliver stay silent instead of holding uninitialised memory.
        sound->data.clear();
        // The length is what the file holds; a reader error leaves what was read.
        reader->read (&sound->data, 0, (int) length, 0, true, channels > 1);
        sound->editedData.makeCopyOf (sound->data);
    }
    catch (const std::bad_alloc&)
    {
        result.status = Status::tooLarge;
        return result;
    }
    // Decoders hand over whatever the file holds; a non-finite sample would silence the engine.
    for (int c = 0; c < channels; ++c)
    {
        // editedData is an exact copy at this point, so testing one buffer is enough to correct
        // both.
        auto* d = sound->data.getWritePointer (c);
        auto* e = sound->editedData.getWritePointer (c);
        for (int i = 0; i < (int) length; ++i)
            if (! std::isfinite (d[i]))
                d[i] = e[i] = 0.0f;
    }
    // Comes after the replacement of non-finite samples, so it works on the final data.
    sound->buildZeroCrossings();

    int loopStart = 0, loopEnd = 0;
    if (metadataInt (reader->metadataValues, "Loop0Start", loopStart) && metadataInt (reader->metadataValues, "Loop0End", loopEnd)
        && loopStart > 0 && loopEnd > 0)
    {
        sound->hasLoop = sound->editedHasLoop = true;
        // Both points must be ordered and inside the sample: with 1000 frames, 100 to 999 is taken
        // over, but 100 to 1000 is not.
        if (loopStart <= loopEnd && loopEnd < (int) length)
        {
            sound->loopStart = sound->editedLoopStart = loopStart;
            sound->loopEnd = sound->editedLoopEnd = loopEnd;
        }
    }

    result.status = Status::ok;
    result.sound = std::move (sound);
    return result;
}

bool QUOXSampleFileLoader::resampleSegmentToPositions (CQUOXWaveTable& table, int firstPosition, int count, const float* samples,
                                                       int numSamples, int samplesPerCycle, int frequencyMode)
{
    if (count <= 0 || firstPosition < 0 || firstPosition + count > kMaxPositions || samples == nullptr || numSamples <= 0)
        return false;
    // Source samples advanced per table sample. Without a cycle length the whole segment is spread
    // over the positions, so 6000 samples over 3 positions give each one 2000.
    const float step = samplesPerCycle <= 0 ? (float) numSamples / (float) kCycleLength / (float) count
                                            : (float) samplesPerCycle / (float) kCycleLength;
    std::vector<float> cycle ((size_t) kCycleLength);
    for (int k = 0; k < count; ++k)
    {
        const int p = firstPosition + k;
        while (p >= table.numPositions.load())
            table.addPosition();
        for (int i = 0; i < kCycleLength; ++i)
        {
            // The offset runs on across positions, so each cycle continues where the previous one
            // stopped.
            const float x = (float) (i + kCycleLength * k) * step;
            const int j = (int) x;
            // Linear interpolation: x = 2.25 takes three quarters of sample 2 and a quarter of
            // sample 3. The last sample blends towards the first, and anything past the end
            // becomes silence.
            cycle[(size_t) i] = j < numSamples ? samples[j] + (samples[(j + 1) % numSamples] - samples[j]) * (x - (float) j) : 0.0f;
        }
        table.setNaiveTable (p, cycle, true, frequencyMode);
    }
    return true;
}

// Cuts a range into pieces near a nominal length, each ending where the signal passes its starting
// level again. A range of 1000 samples with 10 positions has a nominal length of 100, so the
// search from sample 0 begins at 100 and looks both ways.
std::vector<QUOXSampleFileLoader::Cut> QUOXSampleFileLoader::findCycleCuts (const float* data, int dataLength, int start, int end, int positions)
{
    std::vector<Cut> cuts;
    if (data == nullptr || positions < 1)
        return cuts;
    start = juce::jlimit (0, juce::jmax (0, dataLength - 1), start);
    end = juce::jlimit (start, dataLength, end);
    const float nominal = (float) (end - start) / (float) positions;
    if (! (nominal >= 1.0f))
        return cuts;

    // Each start tests up to one nominal length backwards and the rest forwards; a signal without
    // crossings would cost length x nominal tests, so the whole search has a budget.
    juce::int64 budget = (juce::int64) 64 * 1024 * 1024;
    int s = start;
    while ((int) cuts.size() < kMaxPositions && budget > 0 && s + 1 < dataLength)
    {
        const int t = (int) ((float) s + nominal);
        if (t > end)
            break;
        const float a = data[s];
        const bool rising = data[s + 1] > a;
        // Only a crossing in the direction the signal had at the start counts, so a piece ends at
        // a similar phase to the one it began with.
        auto crossesUp = [&] (int lower, int upper) { return rising ? (data[lower] < a && a <= data[upper]) : (data[lower] > a && a >= data[upper]); };

        int u = -1, cb = 0;
        for (int x = juce::jmin (t, dataLength - 1); x >= s + 1; --x)
        {
            ++cb;
            if (crossesUp (x - 1, x))
            {
                u = x;
                break;
            }
        }
        int v = -1, cf = 0;
        for (int x = t; x < end && x + 2 < dataLength; ++x)
        {
            ++cf;
            if (crossesUp (x + 1, x + 2))
            {
                v = x;
                break;
            }
        }
        budget -= cb + cf;

        int w = -1;
        if (u >= 0 && v >= 0)
            w = cb < cf ? u : v;
        else
            w = u >= 0 ? u : v;

        const int len = w - s;
        // With a nominal length of 100, a piece of 90 is kept and one of 50 is refused. A kept
        // piece's end becomes the next start, so neighbours join without a gap; after a refusal
        // the start moves by one sample.
        if (w > s && (float) len >= 0.6f * nominal && (float) len <= 1.8f * nominal)
        {
            cuts.push_back ({ s, len });
            s = w;
        }
        else
        {
            ++s;
        }
        if (w >= 0 && (float) w + nominal > (float) end)
            break;
    }
    return cuts;
}

// Moves start forwards and end backwards to just past the first sample of opposite sign. With
// start at 100 and the first opposite sample at 130, start becomes 131. A point that finds none,
// or sits on a zero sample, is only clamped to the buffer. The loop limits keep a moved point at
// least 8 samples from the other.
void QUOXSampleFileLoader::findZeroCrossingLoop (const float* data, int dataLength, int& start, int& end)
{
    if (data == nullptr || dataLength < 1)
        return;
    start = juce::jlimit (0, dataLength - 1, start);
    end = juce::jlimit (0, dataLength - 1, end);
    if (start + 1 < end - 8)
    {
        for (int k = start + 1; k <= end - 9; ++k)
            if (data[k] * data[start] < 0.0f)
            {
                start = k + 1;
                break;
            }
    }
    if (start < end - 9)
    {
        for (int k = end - 1; k >= start + 9; --k)
            if (data[k] * data[end] < 0.0f)
            {
                end = k - 1;
                break;
            }
    }
}
