/*
 * Exports cycles of a wavetable into the fixture's folder and reads the files back with a small
 * WAV parser of its own, so the check does not rest on the code that wrote them. The strip reports
 * through onExportDone, which each test sets before exporting to catch the title, message or
 * success flag in local variables. The last test also calls the file writer directly.
 */
#include "WaveTableViewTestSupport.h"

#include "gui/wavetableviews/QUOXWaveTableViewEdits.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace wtviews;

namespace
{
// Reads four bytes, lowest first. The cast to uint8 comes first because char may be signed, and a
// byte such as 0xAC would then fill the upper bits with ones. Example: 44 AC 00 00 gives 0x44 +
// (0xAC << 8) = 44100.
juce::uint32 le32 (const char* p)
{
    return (juce::uint32) (juce::uint8) p[0] | ((juce::uint32) (juce::uint8) p[1] << 8) | ((juce::uint32) (juce::uint8) p[2] << 16)
           | ((juce::uint32) (juce::uint8) p[3] << 24);
}

// The data chunk's floats of a WAV file, checking the header says mono 44.1 kHz 32-bit float.
std::vector<float> readFloatWav (const juce::File& file)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE (file.loadFileAsData (bytes));
    const auto* d = static_cast<const char*> (bytes.getData());
    EXPECT_EQ (std::memcmp (d, "RIFF", 4), 0);
    EXPECT_EQ (std::memcmp (d + 8, "WAVE", 4), 0);
    std::vector<float> samples;
    // Chunks start after the 12-byte RIFF header. Each has a 4-byte name and a 4-byte size, hence
    // the check for 8 more bytes.
    for (size_t pos = 12; pos + 8 <= bytes.getSize();)
    {
        const auto size = le32 (d + pos + 4);
        if (std::memcmp (d + pos, "fmt ", 4) == 0)
        {
            // The chunk's body starts at pos + 8. These values fit in one byte, so only the low
            // byte of each 16-bit field is read.
            EXPECT_EQ ((int) (juce::uint8) d[pos + 8], 3);  // IEEE float
            EXPECT_EQ ((int) (juce::uint8) d[pos + 10], 1); // one channel
            EXPECT_EQ (le32 (d + pos + 12), 44100u);
            EXPECT_EQ ((int) (juce::uint8) d[pos + 22], 32);
        }
        if (std::memcmp (d + pos, "data", 4) == 0)
        {
            samples.resize (size / 4);
            std::memcpy (samples.data(), d + pos + 8, samples.size() * 4);
        }
        // RIFF pads chunks of odd size to an even length: a size of 5 advances by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    return samples;
}
} // namespace

TEST (QUOXSingleCycleExport, TheFileHoldsTheCycleAndTheAlertSaysSo)
{
    ViewFixture f (4);
    juce::String title, message;
    // The results are checked right after the export returns, so the callback has to run before
    // that.
    f.strip.onExportDone = [&] (bool, const juce::String& t, const juce::String& m) { title = t; message = m; };
    const auto target = f.folder.get().getChildFile ("cycle.wav");
    const auto table = f.bank.getCurrentWaveTable();
    ASSERT_TRUE (f.strip.exportSingleCycle (*table, 2, target));
    EXPECT_EQ (title, "Files exported");
    EXPECT_EQ (message, "Wavetable saved.");
    const auto samples = readFloatWav (target);
    ASSERT_EQ (samples.size(), (size_t) kN);
    // 32-bit floats are stored without rounding, so the cycle must come back exactly.
    EXPECT_EQ (samples, table->positions[2].naiveTable);
}

TEST (QUOXSingleCycleExport, TheSelectionGivesOneNumberedFilePerPosition)
{
    ViewFixture f (4);
    juce::String message;
    f.strip.onExportDone = [&] (bool, const juce::String&, const juce::String& m) { message = m; };
    const auto table = f.bank.getCurrentWaveTable();
    // Both ends count, so 0 to 2 gives three files. File names count from 1: position 0 goes to
    // x1.wav.
    EXPECT_EQ (f.strip.exportPositions (*table, 0, 2, f.folder.get().getChildFile ("x.wav")), 3);
    EXPECT_EQ (message, "3 files created.");
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ (readFloatWav (f.folder.get().getChildFile ("x" + juce::String (p + 1) + ".wav")), table->positions[(size_t) p].naiveTable);
    // A stale range past the table writes only what exists and says so.
    EXPECT_EQ (f.strip.exportPositions (*table, 3, 9, f.folder.get().getChildFile ("y.wav")), 1);
    EXPECT_EQ (message, "1 files created.");
}

TEST (QUOXSingleCycleExport, AFailedWriteKeepsWhatWasThereAndReportsFailure)
{
    ViewFixture f (2);
    // Starts as true, so only a reported failure can make the later check pass.
    bool success = true;
    juce::String title;
    f.strip.onExportDone = [&] (bool ok, const juce::String& t, const juce::String&) { success = ok; title = t; };
    // The target is a folder with a file in it: nothing can replace it.
    const auto target = f.folder.get().getChildFile ("busy.wav");
    ASSERT_TRUE (target.createDirectory());
    ASSERT_TRUE (target.getChildFile ("keep.txt").replaceWithText ("old"));
    EXPECT_FALSE (f.strip.exportSingleCycle (*f.bank.getCurrentWaveTable(), 0, target));
    EXPECT_FALSE (success);
    EXPECT_EQ (title, "Failed");
    EXPECT_EQ (target.getChildFile ("keep.txt").loadFileAsString(), "old");

    // An old file that a good write replaces is replaced whole; no temporary is left beside it.
    const auto file = f.folder.get().getChildFile ("old.wav");
    ASSERT_TRUE (file.replaceWithText ("previous"));
    EXPECT_TRUE (QUOXWaveTableViewEdits::writeSingleCycleFile (file, f.bank.getCurrentWaveTable()->positions[1].naiveTable.data(), kN));
    EXPECT_EQ (readFloatWav (file).size(), (size_t) kN);
    // The folder is shared with the failed export above, so a temporary left by that one would be
    // found too.
    for (const auto& child : f.folder.get().findChildFiles (juce::File::findFiles, false, "*"))
        EXPECT_FALSE (child.getFileName().containsIgnoreCase ("temp")) << child.getFileName();
}
