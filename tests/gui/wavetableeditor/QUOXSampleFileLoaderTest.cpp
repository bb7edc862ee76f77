/*
 * Checks the sample loader against files written on the spot and its signal helpers against short
 * computed waves. writeWith produces a known 441 Hz sine through a format's own writer, and
 * loadSampleFile turns the file back into a sound plus a status, which each test reads before it
 * touches the sound. The remaining tests call the helpers directly: resampling a stretch into
 * table positions, cutting a wave into cycles and moving loop points to zero crossings. Their
 * inputs are chosen so that the expected indices and values can be worked out by hand.
 */
#include "WaveTableEditTestSupport.h"

#include "engine/voice/QUOXSamplerSound.h"
#include "gui/wavetableeditor/QUOXSampleFileLoader.h"

#include "../../processor/QUOXTestFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace wtedit;
using Status = QUOXSampleFileLoader::Status;

namespace
{
// Writes frames of a 441 Hz sine (two channels: the right one inverted) with a format's own writer.
juce::File writeWith (juce::AudioFormat& format, const juce::File& file, int frames, int channels, double rate = 44100.0,
                      const juce::StringPairArray& metadata = {}, int bits = 16, int quality = 0)
{
    // The framework's file stream appends to an existing file, so a name used again, such as m.wav
    // in the metadata cases, has to be deleted first.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), rate, (unsigned int) channels, bits, metadata, quality));
    // The writer owns the stream only once it has been created. On failure the unique_ptr still
    // deletes the stream, and the empty File returned fails the caller's existence check.
    if (writer == nullptr)
        return {};
    // From here the writer deletes the stream; keeping it in the unique_ptr as well would delete
    // it twice.
    stream.release();
    juce::AudioBuffer<float> buffer (channels, frames);
    // At 44100 Hz one period is 100 samples, so sample 25 is the first peak: +0.5 on the left and
    // -0.5 on the right.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, (c == 0 ? 0.5f : -0.5f) * (float) std::sin (2.0 * M_PI * 441.0 * i / rate));
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    // The writer is destroyed on return, which completes the header, so the caller gets a finished
    // file.
    return file;
}
} // namespace

TEST (QUOXSampleFileLoader, LoadsEveryFormatTheFrameworkWritesHere)
{
    QUOXTestFolder folder;
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    struct Case
    {
        juce::AudioFormat* format;
        const char* name;
        int bits, quality;
        float tolerance; // lossy formats only come near the written samples
    };
    // The tolerances follow the bit depth: a 16-bit step is about 3.1e-5 and stays below 1e-4, a
    // 24-bit step is about 1.2e-7 and stays below 1e-5.
    const Case cases[] = { { &wav, "s.wav", 24, 0, 1.0e-5f }, { &aiff, "s.aiff", 16, 0, 1.0e-4f },
                           { &flac, "s.flac", 16, 0, 1.0e-4f }, { &ogg, "s.ogg", 16, 8, 0.05f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = writeWith (*c.format, folder.child (c.name), 44100, 2, 44100.0, {}, c.bits, c.quality);
        ASSERT_TRUE (file.existsAsFile());
        // 48 is the fallback root note. These files carry no metadata, so it must come back
        // unchanged.
        auto result = QUOXSampleFileLoader::loadSampleFile (file, 48);
        ASSERT_EQ (result.status, Status::ok);
        const auto& sound = *result.sound;
        EXPECT_EQ (sound.name, c.name);
        EXPECT_EQ (sound.data.getNumChannels(), 2);
        // The length may differ by up to 2048 frames, so a codec need not return the exact count.
        EXPECT_NEAR (sound.data.getNumSamples(), 44100, 2048);
        EXPECT_EQ (sound.sourceSampleRate, 44100.0);
        EXPECT_EQ (sound.midiRootNote.load(), 48);
        EXPECT_TRUE (sound.midiNotes[0] && sound.midiNotes[127]);
        EXPECT_EQ (sound.attackSamples, 4);
        EXPECT_EQ (sound.releaseSamples, 220); // 44100 x 0.005f is just below 220.5
        EXPECT_FALSE (sound.hasLoop);
        // A quarter period in: the left channel at +0.5, the right at -0.5.
        const int at = 1000 + 25;
        EXPECT_NEAR (sound.data.getSample (0, at), 0.5f * (float) std::sin (2.0 * M_PI * 441.0 * at / 44100.0), c.tolerance);
        // Both channels may be off by the tolerance in opposite directions, hence twice the
        // amount.
        EXPECT_NEAR (sound.data.getSample (1, at), -sound.data.getSample (0, at), 2.0f * c.tolerance);
        EXPECT_EQ (sound.editedData.getNumSamples(), sound.data.getNumSamples());
        EXPECT_FALSE (sound.zeroCrossings.isEmpty());
    }
}

TEST (QUOXSampleFileLoader, RootNoteAndLoopComeFromTheMetadata)
{
    QUOXTestFolder folder;
    juce::WavAudioFormat wav;
    struct Case
    {
        const char* name;
        int unityNote, loopStart, loopEnd;
        int expectedRoot;
        bool expectedLoop;
        int expectedStart, expectedEnd;
    };
    // The files hold 2000 frames, so a loop end of 900 lies inside and 5000 lies outside. In the
    // last case the loop flag stays set although both points remain 0. Where no usable note is
    // given, the root falls back to the 48 passed to the loader.
    const Case cases[] = {
        { "note 60 and a loop", 60, 100, 900, 60, true, 100, 900 },
        { "note 0 is ignored", 0, 100, 900, 48, true, 100, 900 },
        { "a note past 127 is clamped", 200, 0, 0, 127, false, 0, 0 },
        { "a loop from sample 0 is not taken", 61, 0, 900, 61, false, 0, 0 },
        { "a loop past the end keeps its points at 0", 62, 100, 5000, 62, true, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::StringPairArray metadata;
        metadata.set ("MidiUnityNote", juce::String (c.unityNote));
        // A loop end of 0 stands for a file without loops.
        metadata.set ("NumSampleLoops", c.loopEnd > 0 ? "1" : "0");
        metadata.set ("Loop0Start", juce::String (c.loopStart));
        metadata.set ("Loop0End", juce::String (c.loopEnd));
        metadata.set ("Loop0Type", "0");
        const auto file = writeWith (wav, folder.child ("m.wav"), 2000, 1, 44100.0, metadata);
        auto result = QUOXSampleFileLoader::loadSampleFile (file, 48);
        ASSERT_EQ (result.status, Status::ok);
        EXPECT_EQ (result.sound->midiRootNote.load(), c.expectedRoot);
        // metadataRootNote reports the note after clamping, so 200 gives 127; -1 means that the
        // file gave no usable note.
        EXPECT_EQ (result.metadataRootNote, c.unityNote > 0 ? c.expectedRoot : -1);
        EXPECT_EQ (result.sound->editedHasLoop, c.expectedLoop);
        EXPECT_EQ (result.sound->editedLoopStart, c.expectedStart);
        EXPECT_EQ (result.sound->editedLoopEnd, c.expectedEnd);
        EXPECT_EQ (result.sound->loopEnd, c.expectedEnd);
    }
}

TEST (QUOXSampleFileLoader, RefusesWhatItCannotOrMustNotLoad)
{
    QUOXTestFolder folder;
    juce::WavAudioFormat wav;
    // 600 seconds at a low rate: too long, whatever the size.
    const auto longFile = writeWith (wav, folder.child ("long.wav"), 600 * 1000, 1, 1000.0);
    EXPECT_EQ (QUOXSampleFileLoader::loadSampleFile (longFile, 60).status, Status::tooLong);
    const auto justShort = writeWith (wav, folder.child ("short.wav"), 599 * 1000, 1, 1000.0);
    EXPECT_EQ (QUOXSampleFileLoader::loadSampleFile (justShort, 60).status, Status::ok);

    const auto garbage = folder.child ("garbage.wav");
    // The text has the RIFF and WAVE marks in the right places but no usable chunks after them, so
    // the extension and the first bytes alone must not yield a reader.
    garbage.replaceWithText ("RIFF1234WAVEjunkjunkjunk");
    EXPECT_EQ (QUOXSampleFileLoader::loadSampleFile (garbage, 60).status, Status::noReader);
    const auto mp3 = folder.child ("noise.mp3");
    juce::MemoryBlock noise;
    // One byte of i is appended each time; on a little-endian machine this counts from 0 to 255
    // over and over.
    for (int i = 0; i < 4000; ++i)
        noise.append (&i, 1);
    mp3.replaceWithData (noise.getData(), noise.getSize());
    const auto mp3Result = QUOXSampleFileLoader::loadSampleFile (mp3, 60);
    // Only tooLong is ruled out, so the test does not depend on whether an MP3 reader is
    // available.
    EXPECT_NE (mp3Result.status, Status::tooLong);
    EXPECT_EQ (QUOXSampleFileLoader::loadSampleFile (folder.child ("missing.wav"), 60).status, Status::noReader);
    EXPECT_EQ (QUOXSampleFileLoader::loadSampleFile (folder.get(), 60).status, Status::noReader);

    // A truncated file loads what it holds and silence after.
    const auto whole = writeWith (wav, folder.child ("whole.wav"), 8000, 1);
    juce::MemoryBlock bytes;
    whole.loadFileAsData (bytes);
    const auto cut = folder.child ("cut.wav");
    cut.replaceWithData (bytes.getData(), bytes.getSize() / 2);
    const auto cutResult = QUOXSampleFileLoader::loadSampleFile (cut, 60);
    // A refusal is accepted too. If the file loads, every sample has to be finite, including those
    // past the cut.
    if (cutResult.status == Status::ok)
    {
        for (int i = 0; i < cutResult.sound->data.getNumSamples(); ++i)
        {
            ASSERT_TRUE (std::isfinite (cutResult.sound->data.getSample (0, i)));
        }
    }
}

TEST (QUOXSampleFileLoader, ResamplingSpreadsAStretchOverPositions)
{
    std::vector<float> samples (4096);
    // Every i / 4096 is exact in a float, so the copied values can be compared without a
    // tolerance.
    for (int i = 0; i < 4096; ++i)
        samples[(size_t) i] = (float) i / 4096.0f;
    CQUOXWaveTable table (nullptr);
    table.addPosition();
    // 4096 samples over two positions of 2048 entries is one sample per entry. Position 1 takes
    // samples 0 to 2047 and position 2 the rest, which brings the table to three positions.
    ASSERT_TRUE (QUOXSampleFileLoader::resampleSegmentToPositions (table, 1, 2, samples.data(), 4096, 0, 0));
    ASSERT_EQ (table.numPositions.load(), 3);
    for (int i : { 0, 1, 1000, 2047 })
    {
        EXPECT_EQ (cycleAt (table, 1)[(size_t) i], samples[(size_t) i]);
        EXPECT_EQ (cycleAt (table, 2)[(size_t) i], samples[(size_t) i + 2048]);
    }
    // Two positions from index 255 would need 257 in all, and a count of 0 asks for nothing. Both
    // are refused and the table keeps its three positions.
    EXPECT_FALSE (QUOXSampleFileLoader::resampleSegmentToPositions (table, 255, 2, samples.data(), 4096, 0, 0));
    EXPECT_FALSE (QUOXSampleFileLoader::resampleSegmentToPositions (table, 0, 0, samples.data(), 4096, 0, 0));
    EXPECT_EQ (table.numPositions.load(), 3);

    // A short stretch is read faster and interpolated; its last sample leads back to its first.
    std::vector<float> four { 0.0f, 1.0f, 0.0f, -1.0f };
    CQUOXWaveTable small (nullptr);
    ASSERT_TRUE (QUOXSampleFileLoader::resampleSegmentToPositions (small, 0, 1, four.data(), 4, 0, 0));
    // Four samples over 2048 entries advance 1/512 sample per entry. Entry 256 reads at 0.5,
    // halfway between 0 and 1; entry 1792 reads at 3.5, halfway between the last sample, -1, and
    // the first, 0.
    EXPECT_FLOAT_EQ (cycleAt (small, 0)[256], 0.5f);
    EXPECT_FLOAT_EQ (cycleAt (small, 0)[1792], -0.5f);
}

TEST (QUOXSampleFileLoader, CutsASquareIntoItsPeriods)
{
    // Period 4 (+1, +1, -1, -1), 400 samples, 25 positions: L = 16; starts 0 and 1 find no
    // crossing, then a cut every 16 samples from sample 2 until the one ending at 385.
    std::vector<float> square (400);
    for (int i = 0; i < 400; ++i)
        square[(size_t) i] = (i % 4) < 2 ? 1.0f : -1.0f;
    const auto cuts = QUOXSampleFileLoader::findCycleCuts (square.data(), 400, 0, 400, 25);
    // The starts run 2, 18, and so on up to 370, which makes 24 cuts. A 25th would end at 402,
    // beyond the 400 samples.
    ASSERT_EQ (cuts.size(), 24u);
    EXPECT_EQ (cuts.front().start, 2);
    EXPECT_EQ (cuts.front().length, 16);
    EXPECT_EQ (cuts.back().start + cuts.back().length, 386);

    // No crossing anywhere: no cut, and the search ends.
    std::vector<float> flat (100000, 0.25f);
    EXPECT_TRUE (QUOXSampleFileLoader::findCycleCuts (flat.data(), (int) flat.size(), 0, (int) flat.size(), 2).empty());
}

TEST (QUOXSampleFileLoader, ZeroCrossingLoopMovesInwards)
{
    std::vector<float> s (200);
    for (int i = 0; i < 200; ++i)
        s[(size_t) i] = (float) std::sin (2.0 * M_PI * (i + 0.5) / 50.0);
    int start = 10, end = 180;
    QUOXSampleFileLoader::findZeroCrossingLoop (s.data(), 200, start, end);
    // From 10 the first sign change lies between 24 and 25, and the start lands one sample after
    // it. Samples 25 and 26 therefore share a sign, which the product below confirms.
    EXPECT_EQ (start, 26);
    EXPECT_LT (end, 180);
    EXPECT_GT (s[(size_t) start] * s[(size_t) start - 1], 0.0f);

    // The sine stays positive from 100 to 124, so this short loop holds no crossing and both
    // points must stay put.
    int shortStart = 100, shortEnd = 105;
    QUOXSampleFileLoader::findZeroCrossingLoop (s.data(), 200, shortStart, shortEnd);
    EXPECT_EQ (shortStart, 100);
    EXPECT_EQ (shortEnd, 105);
}

TEST (QUOXSampleFileLoader, AHeaderClaimingMoreDataThanTheFileHoldsLoadsWhatItHolds)
{
    QUOXTestFolder folder;
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    struct Case
    {
        const char* name;
        juce::AudioFormat& format;
        int frames, channels, bits;
        double rate;
        juce::uint32 claim; // bytes of sample data in a WAV, frames in an AIFF
    };
    // Each claimed length stays under the 600-second limit, so the cases are not turned away as
    // too long: 0x10000000 bytes at 8 per frame are about 350 seconds at 96 kHz, 0x7FFFFFF0 at 6
    // per frame about 466 at 768 kHz, and 0x1000000 frames about 350 at 48 kHz.
    const Case cases[] = {
        { "32-bit stereo WAV at 96 kHz claiming 0x10000000 bytes", wav, 4096, 2, 32, 96000.0, 0x10000000u },
        { "24-bit stereo WAV at 768 kHz claiming 0x7FFFFFF0 bytes", wav, 5000, 2, 24, 768000.0, 0x7FFFFFF0u },
        { "16-bit stereo AIFF claiming 0x1000000 frames", aiff, 3000, 2, 16, 48000.0, 0x1000000u },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Comparing addresses is enough, since each case refers to one of the two format objects
        // above.
        const bool isWav = &c.format == &wav;
        const auto file = writeWith (c.format, folder.child (isWav ? "claim.wav" : "claim.aif"), c.frames, c.channels, c.rate, {}, c.bits);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        auto* data = static_cast<char*> (bytes.getData());
        // The data chunk's size (WAV, little-endian) or the COMM chunk's frame count (AIFF, big-endian).
        const char* marker = isWav ? "data" : "COMM";
        int at = -1;
        // The first match ends the search.
        for (int i = 0; i + 4 <= (int) bytes.getSize() && at < 0; ++i)
            if (std::memcmp (data + i, marker, 4) == 0)
                at = i;
        ASSERT_GE (at, 0);
        // Each swap acts only on the host type it names, so the bytes end up in the file's order
        // on either kind of machine.
        const juce::uint32 field = isWav ? juce::ByteOrder::swapIfBigEndian (c.claim) : juce::ByteOrder::swapIfLittleEndian (c.claim);
        // A WAV chunk's size follows its four-byte name. In COMM the frame count comes after the
        // name, a four-byte chunk size and a two-byte channel count, hence 10.
        std::memcpy (data + at + (isWav ? 4 : 10), &field, 4);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        const auto result = QUOXSampleFileLoader::loadSampleFile (file, 60);
        ASSERT_EQ (result.status, Status::ok);
        EXPECT_EQ (result.sound->data.getNumSamples(), c.frames) << "no silence beyond the file's end";
        EXPECT_EQ (result.sound->editedData.getNumSamples(), c.frames);
        // Checking the last real frame shows that the sound is kept right up to the end of the
        // held data.
        EXPECT_NEAR (result.sound->data.getSample (0, c.frames - 1), 0.5f * (float) std::sin (2.0 * M_PI * 441.0 * (c.frames - 1) / c.rate), 1.0e-3f);
    }
}
