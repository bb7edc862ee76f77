#include "processor/QUOXSafeFileWriter.h"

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
    EXPECT_FALSE (QUOXSafeFileWriter::writeText (plainFile.getChildFile ("settings.xml"), "new", error));
    EXPECT_TRUE (error.isNotEmpty());
    EXPECT_FALSE (QUOXSafeFileWriter::writeText (temp.child ("missing/folder/settings.xml"), "new", error));
    EXPECT_EQ (plainFile.loadFileAsString(), "x");
}

TEST (QUOXSafeFileWriter, AFolderInTheFilesPlaceIsNotReplaced)
{
    QUOXTestFolder temp;
    const auto target = temp.child ("settings.xml");
    ASSERT_TRUE (target.createDirectory());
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
    ASSERT_EQ (::chmod (real.getFullPathName().toRawUTF8(), 0600), 0);
    const auto link = temp.child ("link.xml");
    ASSERT_TRUE (real.createSymbolicLink (link, true));

    juce::String error;
    ASSERT_TRUE (QUOXSafeFileWriter::writeText (link, "new", error)) << error;
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (real.loadFileAsString(), "new");
    struct stat info {};
    ASSERT_EQ (::stat (real.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);
}
