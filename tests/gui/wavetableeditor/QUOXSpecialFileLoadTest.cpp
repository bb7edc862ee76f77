// A wavetable, a sample or an arpeggiator MIDI file picked by the user that is no regular file (a
// pipe, a socket, a device link, a link loop) is refused at once instead of holding the worker.
#include "gui/modulation/QUOXArpMidiImport.h"
#include "gui/wavetableeditor/QUOXSampleFileLoader.h"
#include "gui/wavetableeditor/QUOXWaveTableWavFile.h"
#include "engine/modulation/CQUOXARPData.h"
#include "engine/voice/QUOXSamplerSound.h"
#include "../../processor/QUOXSpecialEntries.h"

#include <gtest/gtest.h>

TEST (QUOXSpecialFileLoad, LoadersRefuseEntriesThatAreNoRegularFiles)
{
    using QUOXSpecialEntries::Kind;
    // createTempFile only picks an unused name and creates nothing, so createDirectory can then
    // make a folder of that name.
    const auto folder = juce::File::createTempFile ("special-loads");
    ASSERT_TRUE (folder.createDirectory());
    struct Made
    {
        Kind kind;
        juce::File wav, mid;
    };
    std::vector<Made> made;
    std::vector<juce::File> pipes;
    for (const auto kind : { Kind::pipe, Kind::socket, Kind::zeroDeviceLink, Kind::nullDeviceLink, Kind::linkLoop })
    {
        // Each space or slash in the kind's name becomes an underscore, so "a b/c" turns into
        // "a_b_c" and stays one file name instead of a path.
        const auto stem = juce::String (QUOXSpecialEntries::nameOf (kind)).replaceCharacters (" /", "__");
        Made m { kind, folder.getChildFile (stem + ".wav"), folder.getChildFile (stem + ".mid") };
        ASSERT_TRUE (QUOXSpecialEntries::make (kind, m.wav)) << QUOXSpecialEntries::nameOf (kind);
        ASSERT_TRUE (QUOXSpecialEntries::make (kind, m.mid)) << QUOXSpecialEntries::nameOf (kind);
        // Pipes are collected for the watchdog because opening one for reading can block until a
        // writer appears, which would hang the whole test run.
        if (kind == Kind::pipe)
            pipes.insert (pipes.end(), { m.wav, m.mid });
        made.push_back (m);
    }
    {
        // The inner block limits the watchdog's life to the loader calls, so it is gone before the
        // folder with its pipes is deleted.
        QUOXSpecialEntries::PipeWatchdog watchdog (pipes);
        for (const auto& m : made)
        {
            const auto* name = QUOXSpecialEntries::nameOf (m.kind);
            EXPECT_EQ (QUOXSampleFileLoader::loadSampleFile (m.wav, 60).sound, nullptr) << name;
            EXPECT_EQ (QUOXWaveTableWavFile::read (m.wav).cycles, nullptr) << name;
            // A new pattern for each entry keeps one import from affecting the next.
            CQUOXARPData pattern;
            EXPECT_EQ (QUOXArpMidiImport::importFile (m.mid, pattern), "The MIDI file could not be opened.") << name;
        }
        // The results above cannot show a wait on their own: a reader that the watchdog had to
        // release might still return null afterwards. This expectation tells an immediate refusal
        // from a late one.
        EXPECT_FALSE (watchdog.hadToFreeAReader()) << "a loader waited on a pipe";
    }
    // By default JUCE does not follow symbolic links here, so the device links themselves are
    // removed and their targets are left alone.
    folder.deleteRecursively();
}
