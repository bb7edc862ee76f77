/*
 * Checks that a write either replaces the whole file or leaves what was there, with no temporary
 * file left over. The failures tried are a callback that gives up, a path that cannot be created,
 * and a folder, pipe or socket in the target's place. Links are written through to the file they
 * point at, keeping its permissions. The last test also runs the settings writer, which recovers
 * where the plain writer refuses.
 */
#include "processor/QUOXSafeFileWriter.h"

#include "processor/QUOXRegularFileInputStream.h"
#include "processor/QUOXSettingsFile.h"

#include "QUOXSpecialEntries.h"
#include "QUOXTestFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST (QUOXSafeFileWriter, WritesANewFileAndReplacesAnOldOne)
{
    QUOXTestFolder temp;
    const auto target = temp.child ("settings.xml");
    juce::String error;
    ASSERT_TRUE (QUOXSafeFileWriter::writeText (target, "first", error)) << error;
    EXPECT_EQ (target.loadFileAsString(), "first");
    ASSERT_TRUE (QUOXSafeFileWriter::writeText (target, "second, longer", error)) << error;
    EXPECT_EQ (target.loadFileAsString(), "second, longer");
    // The folder lists just the target, so the writer cleaned up after itself.
    EXPECT_EQ (temp.listNames().joinIntoString (","), "settings.xml");
}

TEST (QUOXSafeFileWriter, AWriteThatFailsHalfwayLeavesTheOldFileAndNoTemporaryFile)
{
    QUOXTestFolder temp;
    const auto target = temp.child ("settings.xml");
    ASSERT_TRUE (target.replaceWithText ("the old settings"));

    juce::String error;
    const bool ok = QUOXSafeFileWriter::write (
        target,
        [] (juce::OutputStream& out) {
            // Some output is written before the callback reports failure, so a writer working
            // directly on the target would already have damaged the old text.
            out.writeString ("half of the new");
            return false;
        },
        error);
    EXPECT_FALSE (ok);
    EXPECT_FALSE (error.isEmpty());
    EXPECT_EQ (target.loadFileAsString(), "the old settings");
    EXPECT_EQ (temp.listNames().joinIntoString (","), "settings.xml");
}

TEST (QUOXSafeFileWriter, APathThatCannotBeCreatedFailsWithAReason)
{
    QUOXTestFolder temp;
    const auto plainFile = temp.child ("plain");
    ASSERT_TRUE (plainFile.replaceWithText ("x"));
    juce::String error;
    // The parent is a plain file, so nothing can be created below it.
    EXPECT_FALSE (QUOXSafeFileWriter::writeText (plainFile.getChildFile ("settings.xml"), "new", error));
    EXPECT_TRUE (error.isNotEmpty());
    // Missing parent folders are not created on the way; callers have to make them first.
    EXPECT_FALSE (QUOXSafeFileWriter::writeText (temp.child ("missing/folder/settings.xml"), "new", error));
    EXPECT_EQ (plainFile.loadFileAsString(), "x");
}

TEST (QUOXSafeFileWriter, AFolderInTheFilesPlaceIsNotReplaced)
{
    QUOXTestFolder temp;
    const auto target = temp.child ("settings.xml");
    ASSERT_TRUE (target.createDirectory());
    // The content shows whether the folder was kept as it was or removed and made again.
    ASSERT_TRUE (target.getChildFile ("inside").replaceWithText ("kept"));
    juce::String error;
    EXPECT_FALSE (QUOXSafeFileWriter::writeText (target, "new", error));
    EXPECT_EQ (target.getChildFile ("inside").loadFileAsString(), "kept");
    EXPECT_EQ (temp.listNames().joinIntoString (","), "settings.xml");
}

TEST (QUOXSafeFileWriter, KeepsPermissionsAndLinks)
{
    QUOXTestFolder temp;
    const auto real = temp.child ("real.xml");
    ASSERT_TRUE (real.replaceWithText ("old"));
    // Owner-only access differs from what a new file usually gets, so a replacement that forgot to
    // copy the mode would show.
    ASSERT_EQ (::chmod (real.getFullPathName().toRawUTF8(), 0600), 0);
    const auto link = temp.child ("link.xml");
    ASSERT_TRUE (real.createSymbolicLink (link, true));

    juce::String error;
    // Writing to the link must change real.xml and leave the link a link; putting a new file in
    // the link's place would cut the two apart.
    ASSERT_TRUE (QUOXSafeFileWriter::writeText (link, "new", error)) << error;
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (real.loadFileAsString(), "new");
    struct stat info {};
    ASSERT_EQ (::stat (real.getFullPathName().toRawUTF8(), &info), 0);
    // The mask drops the file type bits and keeps the nine permission bits.
    EXPECT_EQ (info.st_mode & 0777, 0600u);
}

// Tries each kind directly and behind a link. The writer must look at what the link finally leads
// to, refuse it, and leave both it and its folder as they were.
TEST (QUOXSafeFileWriter, APipeOrSocketInTheFilesPlaceOrAtTheEndOfItsLinkIsNotReplaced)
{
    // Links to devices are not tried here: as root a wrong write would replace the device itself.
    using QUOXSpecialEntries::Kind;
    for (const auto kind : { Kind::pipe, Kind::socket })
    {
        for (const bool throughLink : { false, true })
        {
            SCOPED_TRACE (juce::String (QUOXSpecialEntries::nameOf (kind)) + (throughLink ? " behind a link" : ""));
            QUOXTestFolder temp;
            // The entry gets a folder of its own, so counting that folder's children reveals a
            // temporary file left beside it.
            const auto special = temp.child ("elsewhere/special");
            ASSERT_TRUE (special.getParentDirectory().createDirectory());
            ASSERT_TRUE (QUOXSpecialEntries::make (kind, special));
            const auto target = throughLink ? temp.child ("settings.xml") : special;
            if (throughLink)
            {
                ASSERT_TRUE (special.createSymbolicLink (target, true));
            }
            const QUOXSpecialEntries::PipeWatchdog watchdog ({ special });

            juce::String error;
            EXPECT_FALSE (QUOXSafeFileWriter::writeText (target, "new", error));
            EXPECT_TRUE (error.contains ("not a regular file")) << error;
            // The entry must still be there and still be special; a regular file here would mean
            // it had been replaced.
            EXPECT_TRUE (special.exists() && ! QUOXRegularFileInputStream::isRegularFile (special));
            EXPECT_EQ (temp.child ("elsewhere").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary file";

            // The settings writer sets such a link aside, not what it points at, and writes anew.
            if (throughLink)
            {
                // The same target that was just refused now succeeds, because the link is moved
                // out of the way first and a regular file takes its name.
                ASSERT_TRUE (QUOXSettingsFile().write (target, {}, error)) << error;
                EXPECT_TRUE (special.exists() && ! QUOXRegularFileInputStream::isRegularFile (special));
                EXPECT_TRUE (QUOXRegularFileInputStream::isRegularFile (target));
                EXPECT_FALSE (target.isSymbolicLink());
                // The old link survives under the new name, still as a link.
                EXPECT_TRUE (temp.child ("settings-unreadable.xml").isSymbolicLink());
            }
            EXPECT_FALSE (watchdog.hadToFreeAReader());
        }
    }
}
