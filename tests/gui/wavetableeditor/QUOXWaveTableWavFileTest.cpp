/*
 * Checks the WAV reader and writer for wavetables from both sides: the bytes that createFileData
 * lays out, and what read makes of files on disk. The helpers at the top pull little-endian fields
 * and text out of a byte block, and writeWav makes ordinary WAV files with JUCE's own writer, so
 * that the reader also meets files the class did not write. Each test with files on disk works in
 * its own QUOXTestFolder. Damaged inputs start from good bytes that are then cut or patched at
 * fixed header offsets, so these tests depend on the layout that the first test pins down.
 */
#include "WaveTableEditTestSupport.h"

#include "gui/wavetableeditor/QUOXWaveTableWavFile.h"

#include "../../processor/QUOXTestFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <limits>

using namespace wtedit;
using Status = QUOXWaveTableWavFile::ReadStatus;

namespace
{
// Reads the same value whatever the byte order of the machine. There is no bounds check, so the
// caller must know that the block holds at least 4 bytes from `at`; the layout test asserts the
// full size first for that reason.
juce::uint32 le32 (const juce::MemoryBlock& data, size_t at)
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (data.getData()) + at);
}

juce::uint16 le16 (const juce::MemoryBlock& data, size_t at)
{
    return juce::ByteOrder::littleEndianShort (static_cast<const char*> (data.getData()) + at);
}

juce::String text (const juce::MemoryBlock& data, size_t at, size_t length)
{
    return juce::String (static_cast<const char*> (data.getData()) + at, length);
}

// A file written by the framework's WAV writer: `frames` frames of `channels` channels, channel c
// holding f (c, frame).
juce::File writeWav (const juce::File& file, int frames, int channels, int bits,
                     const std::function<float (int, int)>& f = [] (int, int i) { return (float) std::sin (0.01 * i) * 0.5f; })
{
    // A JUCE file output stream opens an existing file at its end, so a leftover file would end up
    // in front of the new header.
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, (unsigned int) channels, bits, {}, 0));
    // createWriterFor takes over the stream only when it succeeds. On failure the unique_ptr still
    // owns it and deletes it here.
    if (writer == nullptr)
        return file;
    // The writer owns the stream from here on; without the release it would be deleted twice.
    stream.release();
    // At least one sample is allocated even for a file without frames, so the buffer never has
    // zero length.
    juce::AudioBuffer<float> buffer (channels, juce::jmax (1, frames));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, f (c, i));
    if (frames > 0)
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    // The writer is destroyed on return, which completes the sizes in the header and closes the
    // file. Callers may read it at once.
    return file;
}
} // namespace

TEST (QUOXWaveTableWavFile, HeaderHasTheExactLayout)
{
    const auto data = QUOXWaveTableWavFile::createFileData ({ saw() });
    // 100 bytes of header and one cycle of 2048 floats of 4 bytes: 100 + 8192 = 8292. The RIFF
    // size leaves out its own 8 leading bytes, hence 8284.
    ASSERT_EQ (data.getSize(), 8292u);
    EXPECT_EQ (text (data, 0, 4), "RIFF");
    EXPECT_EQ (le32 (data, 4), 8284u);
    EXPECT_EQ (text (data, 8, 8), "WAVEfmt ");
    EXPECT_EQ (le32 (data, 16), 16u);
    // Format tag 3 is IEEE float in the WAV standard, followed by one channel. The byte rate is
    // then 44100 * 4 = 176400 and a frame takes 4 bytes.
    EXPECT_EQ (le16 (data, 20), 3);
    EXPECT_EQ (le16 (data, 22), 1);
    EXPECT_EQ (le32 (data, 24), 44100u);
    EXPECT_EQ (le32 (data, 28), 176400u);
    EXPECT_EQ (le16 (data, 32), 4);
    EXPECT_EQ (le16 (data, 34), 32);
    // The chunk starts at 12 + 8 + 16 = 36, right behind the format chunk. Its 8 byte head and 48
    // byte text end at 92, where the data chunk begins, so a text of another length would shift
    // the samples.
    EXPECT_EQ (text (data, 36, 4), "clm ");
    EXPECT_EQ (le32 (data, 40), 48u);
    EXPECT_EQ (text (data, 44, 48), "<!>2048 00000000 wavetable ( quox-dynamics.com )");
    EXPECT_EQ (text (data, 92, 4), "data");
    EXPECT_EQ (le32 (data, 96), 8192u);
    float first;
    std::memcpy (&first, static_cast<const char*> (data.getData()) + 100, 4);
    EXPECT_EQ (first, saw()[0]);

    // The header does not grow with the number of cycles; only the sample data does.
    EXPECT_EQ (QUOXWaveTableWavFile::createFileData (std::vector<Cycle> (256, saw())).getSize(), 100u + 256u * 8192u);
}

TEST (QUOXWaveTableWavFile, RoundTripIsBitExact)
{
    QUOXTestFolder folder;
    for (int count : { 1, 64, 256 })
    {
        SCOPED_TRACE (count);
        std::vector<Cycle> cycles;
        // Seeded with the count, so a failure repeats with the same samples. The values lie in -1
        // up to but not including 1.
        juce::Random random (count);
        for (int p = 0; p < count; ++p)
            cycles.push_back (make ([&] (int) { return random.nextFloat() * 2.0f - 1.0f; }));
        auto table = makeTable (cycles);
        const auto file = folder.child ("table" + juce::String (count) + ".wav");
        ASSERT_TRUE (QUOXWaveTableWavFile::write (file, *table).wasOk());
        EXPECT_EQ (file.getSize(), 100 + 8192 * (juce::int64) count);

        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        // write must produce the extra chunk too, not only createFileData.
        EXPECT_EQ (text (bytes, 36, 4), "clm ");

        const auto read = QUOXWaveTableWavFile::read (file);
        ASSERT_EQ (read.status, Status::ok);
        ASSERT_EQ (read.cycles->numCycles, count);
        EXPECT_EQ (read.cycles->fileName, file.getFileName());
        // Compares the raw bytes, so even a difference in the last bit of a sample fails.
        for (int p = 0; p < count; ++p)
            ASSERT_EQ (0, std::memcmp (read.cycles->getCycle (p), cycles[(size_t) p].data(), 8192)) << p;

        const auto loaded = QUOXWaveTableWavFile::createTable (*read.cycles, nullptr, 0);
        EXPECT_EQ (loaded->numPositions.load(), count);
        EXPECT_EQ (loaded->waveTableName, file.getFileName());
    }
}

TEST (QUOXWaveTableWavFile, FailedWritesKeepThePreviousFile)
{
    QUOXTestFolder folder;
    const auto file = folder.child ("keep.wav");
    ASSERT_TRUE (QUOXWaveTableWavFile::write (file, *makeTable ({ saw() })).wasOk());
    const auto sizeBefore = file.getSize();

    // A table without positions is refused: the reader could not load such a file.
    CQUOXWaveTable empty (nullptr);
    // The refusal has to come before the file on disk is touched, which the unchanged size shows.
    EXPECT_TRUE (QUOXWaveTableWavFile::write (file, empty).failed());
    EXPECT_EQ (file.getSize(), sizeBefore);

    // A folder that cannot be written: the write fails and reports it.
    const auto locked = folder.child ("locked");
    locked.createDirectory();
    const auto inside = locked.getChildFile ("t.wav");
    ASSERT_TRUE (QUOXWaveTableWavFile::write (inside, *makeTable ({ saw() })).wasOk());
    locked.setReadOnly (true, false);
    // Some systems and users can write to a read-only folder all the same. The probe finds out,
    // and the checks are skipped where the lock has no effect.
    if (! locked.getChildFile ("probe").create().wasOk())
    {
        // Two cycles would make 100 + 16384 = 16484 bytes, so a size of 8292 means that the
        // earlier file with one cycle is still there.
        EXPECT_TRUE (QUOXWaveTableWavFile::write (inside, *makeTable ({ saw(), saw() })).failed());
        EXPECT_EQ (inside.getSize(), 8292);
    }
    // Unlocked again, since on POSIX systems the files in a locked folder cannot be deleted.
    locked.setReadOnly (false, false);
    // Only the two expected names may be listed, so a temporary file left behind beside keep.wav
    // would fail the test.
    EXPECT_EQ (folder.listNames(), juce::StringArray ({ "keep.wav", "locked" }));
}

TEST (QUOXWaveTableWavFile, ReadsAnyDecodableFormatFromItsFirstChannel)
{
    QUOXTestFolder folder;
    // A stereo 16-bit file of 4 cycles loads its left channel.
    const auto stereo = writeWav (folder.child ("stereo.wav"), 4 * kN, 2, 16, [] (int c, int i) { return c == 0 ? (i % 2048) / 4096.0f : -0.5f; });
    const auto read = QUOXWaveTableWavFile::read (stereo);
    ASSERT_EQ (read.status, Status::ok);
    ASSERT_EQ (read.cycles->numCycles, 4);
    // Sample 1024 of a cycle is 1024 / 4096 = 0.25 on the left, while the right channel would read
    // -0.5. The tolerance covers the 16-bit rounding.
    EXPECT_NEAR (read.cycles->getCycle (3)[1024], 0.25f, 1.0e-4f);

    // AIFF too.
    const auto aiff = folder.child ("t.aiff");
    {
        // The inner scope ends the writer's life before the file is read; until then its header is
        // not complete.
        juce::AiffAudioFormat format;
        std::unique_ptr<juce::OutputStream> stream (aiff.createOutputStream().release());
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), 44100.0, 1, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        juce::AudioBuffer<float> buffer (1, 2 * kN);
        buffer.clear();
        buffer.setSample (0, 5, 0.5f);
        writer->writeFromAudioSampleBuffer (buffer, 0, 2 * kN);
    }
    const auto aiffRead = QUOXWaveTableWavFile::read (aiff);
    ASSERT_EQ (aiffRead.status, Status::ok);
    EXPECT_EQ (aiffRead.cycles->numCycles, 2);
    EXPECT_NEAR (aiffRead.cycles->getCycle (0)[5], 0.5f, 1.0e-5f);
}

TEST (QUOXWaveTableWavFile, BadFilesAreRefusedNeverCrash)
{
    QUOXTestFolder folder;
    // `make` is a function so that each file is created when its case runs, under the trace with
    // its name.
    struct Case
    {
        const char* name;
        std::function<juce::File()> make;
        Status expected;
    };
    QUOXTestFolder& f = folder;
    const auto good = QUOXWaveTableWavFile::createFileData ({ saw(), saw(), saw() });
    auto writeBytes = [&f] (const char* name, const void* data, size_t size) {
        const auto file = f.child (name);
        file.replaceWithData (data, size);
        return file;
    };
    // A file must hold a whole number of cycles from 1 to 256. 2047 samples are one short of a
    // cycle, and 3 * 2048 + 1 leaves one sample over. The last case holds valid bytes, so its
    // refusal comes from the file extension.
    const std::vector<Case> cases = {
        { "2047 samples", [&] { return writeWav (f.child ("short.wav"), 2047, 1, 16); }, Status::invalidStructure },
        { "3 cycles and a sample", [&] { return writeWav (f.child ("odd.wav"), 3 * kN + 1, 1, 16); }, Status::invalidStructure },
        { "257 cycles", [&] { return writeWav (f.child ("many.wav"), 257 * kN, 1, 16); }, Status::invalidStructure },
        { "no samples", [&] { return writeWav (f.child ("empty.wav"), 0, 1, 16); }, Status::invalidStructure },
        { "garbage", [&] { return writeBytes ("garbage.wav", "not a wave file at all, just text", 33); }, Status::noReader },
        { "missing file", [&] { return f.child ("missing.wav"); }, Status::noReader },
        { "a folder", [&] { return f.get(); }, Status::noReader },
        { "unknown extension", [&] { return writeBytes ("table.xyz", good.getData(), good.getSize()); }, Status::noReader },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = QUOXWaveTableWavFile::read (c.make());
        EXPECT_EQ (result.status, c.expected);
        // Callers can rely on the pair: there are no cycles whenever the status is not ok.
        EXPECT_EQ (result.cycles == nullptr, c.expected != Status::ok);
    }

    // Data cut short keeps the cycles the file holds whole, none made up of silence; a RIFF size
    // that counts more than the file holds still loads.
    juce::MemoryBlock truncated (good.getData(), good.getSize() - 100);
    // 100 bytes are 25 floats, so the third cycle is left with 2023 of its 2048 samples and is
    // dropped. The last sample of the second cycle must still be exact.
    const auto cut = writeBytes ("cut.wav", truncated.getData(), truncated.getSize());
    const auto cutRead = QUOXWaveTableWavFile::read (cut);
    ASSERT_EQ (cutRead.status, Status::ok);
    EXPECT_EQ (cutRead.cycles->numCycles, 2);
    EXPECT_EQ (cutRead.cycles->getCycle (1)[2047], saw()[2047]);
    EXPECT_EQ (cutRead.cycles->getCycle (0)[7], saw()[7]);

    // A 12-bit PCM file (a depth the decoders do not convert) is refused, whichever way.
    juce::MemoryBlock twelveBits = good;
    auto* bytes = static_cast<char*> (twelveBits.getData());
    const juce::uint16 pcm = 1, align = 2, bits = 12;
    const juce::uint32 rate = 88200;
    // Every field that depends on the sample format is patched together (tag, byte rate 44100 * 2,
    // frame size, depth), so the header agrees with itself and only the 12-bit depth is unusual.
    std::memcpy (bytes + 20, &pcm, 2);
    std::memcpy (bytes + 28, &rate, 4);
    std::memcpy (bytes + 32, &align, 2);
    std::memcpy (bytes + 34, &bits, 2);
    EXPECT_NE (QUOXWaveTableWavFile::read (writeBytes ("twelve.wav", twelveBits.getData(), twelveBits.getSize())).status, Status::ok);

    // A header whose data went missing altogether holds no cycle.
    const auto headerOnly = QUOXWaveTableWavFile::read (writeBytes ("header.wav", good.getData(), 100));
    EXPECT_EQ (headerOnly.status, Status::invalidStructure);
    EXPECT_EQ (headerOnly.cycles, nullptr);

    juce::MemoryBlock longer = good;
    // The field at offset 4 now counts 4 bytes more than follow it: 24672 instead of 24668.
    const auto riff = (juce::uint32) good.getSize() - 8 + 4;
    std::memcpy (static_cast<char*> (longer.getData()) + 4, &riff, 4);
    const auto padded = writeBytes ("riff.wav", longer.getData(), longer.getSize());
    EXPECT_EQ (QUOXWaveTableWavFile::read (padded).status, Status::ok);
}

TEST (QUOXWaveTableWavFile, NonFiniteAndAbsurdSamplesAreRepaired)
{
    QUOXTestFolder folder;
    Cycle wild = saw();
    wild[1] = std::numeric_limits<float>::quiet_NaN();
    wild[2] = std::numeric_limits<float>::infinity();
    wild[3] = 1.0e30f;
    wild[4] = -1.0e30f;
    const auto data = QUOXWaveTableWavFile::createFileData ({ wild });
    const auto file = folder.child ("wild.wav");
    file.replaceWithData (data.getData(), data.getSize());
    const auto read = QUOXWaveTableWavFile::read (file);
    ASSERT_EQ (read.status, Status::ok);
    const float* c = read.cycles->getCycle (0);
    // Values that are not finite become silence, while finite ones beyond the limit are clamped
    // and keep their sign. The neighbour at 5 shows that normal samples pass through unchanged.
    EXPECT_EQ (c[1], 0.0f);
    EXPECT_EQ (c[2], 0.0f);
    EXPECT_EQ (c[3], QUOXWaveTableWavFile::kSampleLimit);
    EXPECT_EQ (c[4], -QUOXWaveTableWavFile::kSampleLimit);
    EXPECT_EQ (c[5], wild[5]);
}
