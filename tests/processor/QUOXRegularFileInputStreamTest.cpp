/*
 * Checks which paths the stream agrees to open and what a caller sees when it refuses. Regular
 * files are read whole, in part and through links; pipes and other special entries, folders and
 * missing paths must fail at once with a reason. The type check isRegularFile and the size-limited
 * readWholeFile are tried on the same paths, so that the three ways in agree.
 */
#include "processor/QUOXRegularFileInputStream.h"

#include "QUOXSpecialEntries.h"
#include "QUOXTestFolder.h"

#include <gtest/gtest.h>

using QUOXSpecialEntries::Kind;

TEST (QUOXRegularFileInputStream, ReadsRegularFilesAndLinksToThem)
{
    QUOXTestFolder temp;
    const auto file = temp.child ("a.qmp");
    ASSERT_TRUE (file.replaceWithText ("<QUOXquillmoth2 PatchName=\"A\"/>"));
    const auto link = temp.child ("link.qmp");
    ASSERT_EQ (::symlink (file.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    for (const auto& path : { file, link })
    {
        SCOPED_TRACE (path.getFileName());
        EXPECT_TRUE (QUOXRegularFileInputStream::isRegularFile (path));
        QUOXRegularFileInputStream in (path);
        ASSERT_TRUE (in.openedOk()) << in.getStatus().getErrorMessage();
        EXPECT_EQ (in.getTotalLength(), file.getSize());
        EXPECT_EQ (in.readEntireStreamAsString(), "<QUOXquillmoth2 PatchName=\"A\"/>");
        EXPECT_TRUE (in.isExhausted());
        // The opening bracket and the 14-character tag name fill positions 0 to 14 and the space
        // is at 15, so position 16 is the P of PatchName.
        ASSERT_TRUE (in.setPosition (16));
        EXPECT_EQ (in.readString(), "PatchName=\"A\"/>");

        juce::MemoryBlock whole;
        EXPECT_TRUE (QUOXRegularFileInputStream::readWholeFile (path, 1024, whole));
        EXPECT_EQ (whole.toString(), "<QUOXquillmoth2 PatchName=\"A\"/>");
        // The file holds 31 bytes, over the limit of 10. The block still has the text of the
        // previous read, and a refusal must empty it instead of leaving old data behind.
        EXPECT_FALSE (QUOXRegularFileInputStream::readWholeFile (path, 10, whole)) << "larger than allowed";
        EXPECT_EQ (whole.getSize(), 0u);
    }
}

TEST (QUOXRegularFileInputStream, RefusesEverythingElseWithoutWaiting)
{
    QUOXTestFolder temp;
    std::vector<juce::File> pipes;
    struct Case
    {
        const char* what;
        juce::File path;
    };
    std::vector<Case> cases;
    for (const auto kind : QUOXSpecialEntries::kAll)
    {
        if (kind == Kind::unreadable)
            continue; // a regular file: refused by the system, below
        const auto path = temp.child (juce::String ((int) kind) + ".qmp");
        ASSERT_TRUE (QUOXSpecialEntries::make (kind, path)) << QUOXSpecialEntries::nameOf (kind);
        if (kind == Kind::pipe)
            pipes.push_back (path);
        cases.push_back ({ QUOXSpecialEntries::nameOf (kind), path });
    }
    cases.push_back ({ "missing", temp.child ("missing.qmp") });
    cases.push_back ({ "folder", temp.get() });
    // A default File has an empty path, which must be refused like a missing file.
    cases.push_back ({ "no path", juce::File() });

    // Created after all pipes are collected and before the first open, since an ordinary open for
    // reading could hang on a pipe.
    const QUOXSpecialEntries::PipeWatchdog watchdog (pipes);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_FALSE (QUOXRegularFileInputStream::isRegularFile (c.path));
        QUOXRegularFileInputStream in (c.path);
        EXPECT_FALSE (in.openedOk());
        EXPECT_TRUE (in.getStatus().failed());
        EXPECT_FALSE (in.getStatus().getErrorMessage().isEmpty());
        char byte = 0;
        // A refused stream behaves like an empty one: reads return 0 bytes and the length is 0, so
        // a caller that skips the status check gets no data.
        EXPECT_EQ (in.read (&byte, 1), 0);
        EXPECT_EQ (in.getTotalLength(), 0);
        juce::MemoryBlock whole;
        // The limit of 1048576 bytes is generous, so the refusal comes from the kind of entry and
        // not from its size.
        EXPECT_FALSE (QUOXRegularFileInputStream::readWholeFile (c.path, 1 << 20, whole));
    }
    EXPECT_FALSE (watchdog.hadToFreeAReader()) << "a reader waited on a pipe";
}

TEST (QUOXRegularFileInputStream, AFileWithoutReadPermissionIsRefused)
{
    QUOXTestFolder temp;
    const auto path = temp.child ("locked.qmp");
    ASSERT_TRUE (QUOXSpecialEntries::make (Kind::unreadable, path));
    // Both flags start as true, so the false values expected below must have been set by the
    // lambda.
    bool opened = true;
    bool whole = true;
    juce::String reason;
    if (! QUOXSpecialEntries::runWithoutReadOverride ([&] {
            QUOXRegularFileInputStream in (path);
            opened = in.openedOk();
            reason = in.getStatus().getErrorMessage();
            juce::MemoryBlock block;
            whole = QUOXRegularFileInputStream::readWholeFile (path, 1024, block);
        }))
        GTEST_SKIP() << "no way to read without the permission override here";
    // The type check looks at what the entry is, not at whether it may be read, so it accepts this
    // file although opening it fails.
    EXPECT_TRUE (QUOXRegularFileInputStream::isRegularFile (path));
    EXPECT_FALSE (opened);
    EXPECT_FALSE (whole);
    EXPECT_TRUE (reason.containsIgnoreCase ("permission")) << reason;
}
