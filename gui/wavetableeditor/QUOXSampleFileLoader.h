#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class CQUOXWaveTable;
class QUOXSamplerSound;

// Loading of the sampler's sample from an audio file, and turning a sample into wavetable
// positions: cut at level crossings into cycles of about one length, each resampled linearly to
// 2048 samples, or spread over a number of positions.
class QUOXSampleFileLoader
{
public:
    static constexpr double kMaxSeconds = 600.0;
    // Both sample copies of a sound together may take at most this much memory; larger files are
    // refused with a message instead of failing to allocate.
    static constexpr juce::int64 kMaxSampleBytes = (juce::int64) 1536 * 1024 * 1024;
    static constexpr int kCycleLength = 2048;
    static constexpr int kMaxPositions = 256;

    static const char* const kTooLongMessage;
    static const char* const kTooLargeMessage;

    enum class Status
    {
        ok,
        noReader,   // no registered format reads it, it is empty or has no channels
        tooLong,    // 600 seconds or more
        tooLarge    // more sample data than can be held
    };

    struct LoadResult
    {
        Status status = Status::noReader;
        std::unique_ptr<QUOXSamplerSound> sound;
        // The metadata's root note ("MidiUnityNote"), 1 to 127, or -1 when it carries none.
        int metadataRootNote = -1;
    };

    // Reads the whole file into a new sound (at most two channels); rootNote is the sound's root
    // unless the file's metadata names one. The loop comes from "Loop0Start" / "Loop0End".
    static LoadResult loadSampleFile (const juce::File& file, int rootNote);

    // Writes count positions of the table from one stretch of samples, from position firstPosition
    // on (appending positions as needed): numSamples / count source samples per position, or
    // samplesPerCycle when it is positive. Refused (false, nothing written) when count < 1, the
    // stretch is empty or the positions would pass 256.
    static bool resampleSegmentToPositions (CQUOXWaveTable& table, int firstPosition, int count, const float* samples,
                                            int numSamples, int samplesPerCycle, int frequencyMode);

    struct Cut
    {
        int start = 0;
        int length = 0;
    };
    // The cycles found in data[start .. end]: nominal length (end - start) / positions, a cut ends
    // where the signal next crosses its start level in the same direction and is taken when its
    // length lies within 0.6 to 1.8 nominal lengths. At most 256 cuts; the search is bounded.
    static std::vector<Cut> findCycleCuts (const float* data, int dataLength, int start, int end, int positions);

    // The loop moved inward to the nearest zero crossings (a loop shorter than 10 samples stays).
    static void findZeroCrossingLoop (const float* data, int dataLength, int& start, int& end);
};
