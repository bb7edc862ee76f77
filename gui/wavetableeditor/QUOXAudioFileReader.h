#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Opens an audio file for the sample and wavetable loaders. A pipe or device chosen in a file
// chooser would hold the worker in open() or feed it without end: only a regular file is read,
// through a stream that never waits while opening, and only when a format claims its extension.
// A WAV or AIFF header may claim more sample data than the file holds (a cut download, a damaged
// disk); the reader's length is then cut to the frames that are there, so that the missing part
// is neither read as silence nor given memory. claimedFrames, when given, receives the length the
// header claimed.
struct QUOXAudioFileReader
{
    static std::unique_ptr<juce::AudioFormatReader> open (const juce::File& file, juce::int64* claimedFrames = nullptr);
};
