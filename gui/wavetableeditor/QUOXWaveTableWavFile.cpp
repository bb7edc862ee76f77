/*
 * Saves a wavetable as a WAV file and reads such files back as cycles of 2048 samples. Saving
 * copies the cycles under the table's lock, builds the complete file in memory and then hands the
 * bytes to the safe writer, so neither formatting nor disk access holds the lock. Reading checks
 * the sample format and length first, then fills a WaveTableFileCycles one cycle at a time, which
 * createTable can load into a new table. The methods keep no state between calls.
 */
#include "gui/wavetableeditor/QUOXWaveTableWavFile.h"

#include "engine/wavetable/CQUOXWaveTable.h"
#include "gui/wavetableeditor/QUOXAudioFileReader.h"
#include "processor/QUOXSafeFileWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

const char* const QUOXWaveTableWavFile::kInvalidStructureMessage =
    "The wavetable file has an invalid structure. Use a WAV file mith max 256 chunks of 2048 mono samples.";
const char* const QUOXWaveTableWavFile::kMissingFileMessage = "Wavetable file does not exist.";

juce::String QUOXWaveTableWavFile::getMarkerText()
{
    // 29 characters, the maker's address of exactly 17, then " )": 48 in all.
    return juce::String ("<!>2048 00000000 wavetable ( ") + "quox-dynamics.com" + " )";
}

namespace
{
// Writes exactly four characters without a terminator, so a tag must have four, which is why "fmt
// " and "clm " carry a trailing space.
void writeTag (juce::MemoryOutputStream& out, const char* tag)
{
    out.write (tag, 4);
}
} // namespace

juce::MemoryBlock QUOXWaveTableWavFile::createFileData (const std::vector<std::vector<float>>& cycles)
{
    const auto dataBytes = (juce::uint32) (cycles.size() * (size_t) kCycleLength * 4);
    juce::MemoryOutputStream out;
    writeTag (out, "RIFF");
    // The RIFF size leaves out its own tag and size field, hence the 8. One cycle holds 2048 * 4 =
    // 8192 data bytes and gives 8192 + 100 - 8 = 8284. kHeaderBytes counts the 48-character
    // marker, so a marker of another length needs another constant.
    out.writeInt ((int) (dataBytes + (juce::uint32) kHeaderBytes - 8));
    writeTag (out, "WAVE");
    writeTag (out, "fmt ");
    out.writeInt (16);
    out.writeShort (3);      // IEEE float
    out.writeShort (1);      // mono
    out.writeInt (44100);
    out.writeInt (176400);   // bytes per second
    out.writeShort (4);      // block align
    out.writeShort (32);     // bits per sample
    writeTag (out, "clm ");
    const auto marker = getMarkerText();
    out.writeInt ((int) marker.length());
    out.write (marker.toRawUTF8(), (size_t) marker.length());
    writeTag (out, "data");
    out.writeInt ((int) dataBytes);
    // Short cycles are padded with zeros and long ones cut at 2048 samples, so the samples written
    // always match the dataBytes announced in the header.
    for (const auto& cycle : cycles)
        for (int i = 0; i < kCycleLength; ++i)
            out.writeFloat (i < (int) cycle.size() ? cycle[(size_t) i] : 0.0f);
    return out.getMemoryBlock();
}

std::vector<std::vector<float>> QUOXWaveTableWavFile::copyCycles (const CQUOXWaveTable& table)
{
    const juce::ScopedLock lock (table.tableLock);
    std::vector<std::vector<float>> cycles;
    cycles.reserve (table.positions.size());
    for (const auto& p : table.positions)
        cycles.push_back (p.naiveTable);
    return cycles;
}

juce::Result QUOXWaveTableWavFile::write (const juce::File& file, const CQUOXWaveTable& table)
{
    const auto cycles = copyCycles (table);
    // A file without cycles is one the reader refuses: nothing is written and the old file stays.
    if (cycles.empty())
        return juce::Result::fail ("The wavetable has no positions to save.");
    if (file == juce::File())
        return juce::Result::fail ("No file was chosen.");

    const auto data = createFileData (cycles);
    juce::String error;
    const bool written = QUOXSafeFileWriter::write (file, [&data] (juce::OutputStream& out) { return out.write (data.getData(), data.getSize()); }, error);
    return written ? juce::Result::ok() : juce::Result::fail (error);
}

QUOXWaveTableWavFile::ReadResult QUOXWaveTableWavFile::read (const juce::File& file, const std::function<bool()>& shouldStop)
{
    // The status starts as noReader, which is what a file that cannot be opened returns.
    ReadResult result;
    juce::int64 length = 0;
    const auto reader = QUOXAudioFileReader::open (file, &length);
    if (reader == nullptr)
        return result;

    // From here on every early return reports invalidStructure with null cycles, also when
    // shouldStop ends the loop or a block fails to read.
    result.status = ReadStatus::invalidStructure;
    const int bits = (int) reader->bitsPerSample;
    // Lengths that are no whole number of cycles (or that a 32-bit count cannot hold), and sample
    // formats the decoders do not convert, are refused before anything is read.
    const bool decodable = reader->usesFloatingPointData ? (bits == 32 || bits == 64)
                                                         : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    // 4096 samples pass as two cycles, 5000 fail because 904 are left over, and the longest
    // accepted length is 256 * 2048 = 524288.
    if (! decodable || reader->numChannels < 1 || length < kCycleLength || length >= ((juce::int64) 1 << 31)
        || length % kCycleLength != 0 || length / kCycleLength > kMaxCycles)
        return result;
    // A file cut short keeps the cycles it holds whole; one without a whole cycle is refused.
    const int heldCycles = (int) (juce::jmin (length, reader->lengthInSamples) / kCycleLength);
    // A file that announces 8192 samples but holds 5000 gives 5000 / 2048 = 2 cycles; the
    // incomplete third is dropped.
    if (heldCycles < 1)
        return result;

    auto cycles = std::make_unique<WaveTableFileCycles>();
    cycles->numCycles = heldCycles;
    cycles->filePath = file.getFullPathName();
    cycles->fileName = file.getFileName();

    juce::AudioBuffer<float> chunk (1, kCycleLength);
    for (int c = 0; c < cycles->numCycles; ++c)
    {
        if (shouldStop && shouldStop())
            return result;
        chunk.clear();
        float* channels[] = { chunk.getWritePointer (0) };
        // Only the first channel is read; integer formats arrive converted to float.
        if (! reader->read (channels, 1, (juce::int64) c * kCycleLength, kCycleLength))
            return result;
        float* to = cycles->getCycle (c);
        for (int i = 0; i < kCycleLength; ++i)
        {
            const float v = channels[0][i];
            // The finite test comes first because limiting cannot repair a NaN. NaN and infinity
            // become 0, while a finite 1000 becomes 8.
            to[i] = std::isfinite (v) ? juce::jlimit (-kSampleLimit, kSampleLimit, v) : 0.0f;
        }
    }

    // Status and cycles are set together after the last block, so ok implies that cycles is not
    // null and completely filled.
    result.status = ReadStatus::ok;
    result.cycles = std::move (cycles);
    return result;
}

std::shared_ptr<CQUOXWaveTable> QUOXWaveTableWavFile::createTable (const WaveTableFileCycles& cycles, CQUOXSettings* settings, int frequencyMode)
{
    auto table = std::make_shared<CQUOXWaveTable> (settings);
    table->loadWaveTableCycles (cycles, true, frequencyMode);
    return table;
}
