#include "gui/wavetableeditor/QUOXAudioFileReader.h"

#include "processor/QUOXRegularFileInputStream.h"

namespace
{
// The file stream, noting where the reader last moved it: the uncompressed readers move to the
// start of the frames they read, which tells where the sample data begins.
class SeekNotingStream : public QUOXRegularFileInputStream
{
public:
    using QUOXRegularFileInputStream::QUOXRegularFileInputStream;

    bool setPosition (juce::int64 newPosition) override
    {
        lastSeek = newPosition;
        return QUOXRegularFileInputStream::setPosition (newPosition);
    }

    juce::int64 lastSeek = -1;
};

bool storesPlainFrames (const juce::AudioFormatReader& reader)
{
    return reader.getFormatName() == "WAV file" || reader.getFormatName() == "AIFF file";
}

// The frames the file holds from where its sample data begins; the claimed length when that
// cannot be told.
juce::int64 framesHeld (juce::AudioFormatReader& reader, SeekNotingStream& stream)
{
    const auto bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) (reader.bitsPerSample / 8);
    if (! storesPlainFrames (reader) || bytesPerFrame <= 0 || reader.lengthInSamples <= 0)
        return reader.lengthInSamples;
    juce::AudioBuffer<float> one (1, 1);
    stream.lastSeek = -1;
    reader.read (&one, 0, 1, 0, true, false);
    const auto dataStart = stream.lastSeek;
    const auto fileLength = stream.getTotalLength();
    if (dataStart < 0 || dataStart > fileLength)
        return reader.lengthInSamples;
    return juce::jmin (reader.lengthInSamples, (fileLength - dataStart) / bytesPerFrame);
}
} // namespace

std::unique_ptr<juce::AudioFormatReader> QUOXAudioFileReader::open (const juce::File& file, juce::int64* claimedFrames)
{
    if (! QUOXRegularFileInputStream::isRegularFile (file))
        return nullptr;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    if (formats.findFormatForFileExtension (file.getFileExtension()) == nullptr)
        return nullptr;
    auto stream = std::make_unique<SeekNotingStream> (file);
    auto* noting = stream.get();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));
    if (reader != nullptr)
    {
        if (claimedFrames != nullptr)
            *claimedFrames = reader->lengthInSamples;
        reader->lengthInSamples = framesHeld (*reader, *noting);
    }
    return reader;
}
