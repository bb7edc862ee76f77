/*
 * Checks where the data folder lies, which folders in it are created, and what a processor does
 * with them at start. Folder rules are tried on temporary folders passed in directly, while the
 * tests that build a whole processor first redirect the data folder with QUOXScopedDataFolder. The
 * settings file has to be in place before the processor is constructed, since the folders are read
 * and created during construction.
 */
#include "processor/QUOXDataFolder.h"

#include "processor/QUOXAudioProcessor.h"
#include "processor/QUOXSettingsFile.h"

#include "QUOXScopedDataFolder.h"
#include "QUOXTestFolder.h"

#include <unistd.h>

#include <gtest/gtest.h>

TEST (QUOXDataFolder, UserFolderIsQuillmoth2BelowTheApplicationDataFolder)
{
    const auto folder = QUOXDataFolder::getUserDataFolder();
    EXPECT_EQ (folder.getFileName(), "Quillmoth2");
    EXPECT_EQ (folder.getParentDirectory(), juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
}

TEST (QUOXDataFolder, OverrideIsCreatedWhenMissingAndGivesTheDefaultFolders)
{
    QUOXTestFolder temp;
    // Two levels are missing, so the parent has to be created along with the folder.
    const auto dataFolder = temp.child ("nested/Quillmoth2");
    ASSERT_FALSE (dataFolder.exists());

    QUOXDataFolder::setOverride (dataFolder);
    EXPECT_TRUE (QUOXDataFolder::hasOverride());
    EXPECT_EQ (QUOXDataFolder::getDataFolder(), dataFolder);
    EXPECT_TRUE (dataFolder.isDirectory());
    EXPECT_EQ (QUOXDataFolder::getDataFolderPath(), dataFolder.getFullPathName());
    // The path ends without a separator, as the default folders add their own, such as "/Presets".
    EXPECT_FALSE (QUOXDataFolder::getDataFolderPath().endsWithChar ('/'));
    // The override is shared state and has to be cleared before the test ends; the default folder
    // functions below take the folder as an argument and work without it.
    QUOXDataFolder::clearOverride();
    EXPECT_FALSE (QUOXDataFolder::hasOverride());

    EXPECT_EQ (QUOXDataFolder::defaultPresetFolder (dataFolder), dataFolder.getFullPathName() + "/Presets");
    EXPECT_EQ (QUOXDataFolder::defaultWavetableFolder (dataFolder), dataFolder.getFullPathName() + "/Tables");
    EXPECT_EQ (QUOXDataFolder::defaultWavFolder (dataFolder), dataFolder.getFullPathName() + "/Noises");
}

TEST (QUOXDataFolder, MissingFoldersDirectlyInTheDataFolderAreCreatedOthersLeftAlone)
{
    QUOXTestFolder temp;
    const auto data = temp.child ("Quillmoth2");
    ASSERT_TRUE (data.createDirectory());
    const auto path = [&data] (const char* name) { return data.getChildFile (name).getFullPathName(); };
    // The name is already used by a plain file, which must survive with its content.
    ASSERT_TRUE (data.getChildFile ("Taken").replaceWithText ("a file of the user's"));
    // A link to nowhere: an existence check follows the link and reports nothing there, although
    // the name is in use.
    ASSERT_EQ (::symlink ("/nonexistent/elsewhere", path ("Dangling").toRawUTF8()), 0);

    // text is what is passed in and folder is what is looked at afterwards; they differ for a
    // trailing separator and for folder lists.
    struct Case
    {
        const char* what;
        juce::String text;
        juce::String folder;
        bool created;
    };
    // The third row passes two folders in one text, separated by a semicolon; the quotes keep
    // "Odd;Name" from being split at its own semicolon. The fourth row looks at the other folder
    // of that list, so its own text is empty, which also shows that an empty entry is harmless to
    // the call.
    const Case cases[] = {
        { "a default folder", path ("Presets"), path ("Presets"), true },
        { "with a trailing separator", path ("Tables") + "/", path ("Tables"), true },
        { "one of a folder list", temp.child ("Mine").getFullPathName() + ";\"" + path ("Odd;Name") + "\"", path ("Odd;Name"), true },
        { "the other one of that list", {}, temp.child ("Mine").getFullPathName(), false },
        { "two levels down", path ("Deep/Noises"), path ("Deep/Noises"), false },
        { "outside the data folder", temp.child ("Presets").getFullPathName(), temp.child ("Presets").getFullPathName(), false },
        { "a relative path", "Relative", data.getChildFile ("Relative").getFullPathName(), false },
    };
    juce::StringArray texts;
    for (const auto& c : cases)
        texts.add (c.text);
    QUOXDataFolder::createMissingDefaultFolders (data, texts);
    // A second call, for the two names that are already taken; both must be left as they are.
    QUOXDataFolder::createMissingDefaultFolders (data, { path ("Taken"), path ("Dangling") });

    for (const auto& c : cases)
        EXPECT_EQ (juce::File (c.folder).isDirectory(), c.created) << c.what;
    EXPECT_EQ (data.getChildFile ("Taken").loadFileAsString(), "a file of the user's");
    EXPECT_TRUE (data.getChildFile ("Dangling").isSymbolicLink());
    // Nothing was created through the link either.
    EXPECT_FALSE (juce::File ("/nonexistent/elsewhere").exists());
}

TEST (QUOXDataFolder, AFreshStartHasItsDefaultFoldersAndTheFirstSaveIsWritten)
{
    QUOXScopedDataFolder dataFolder;
    // The folder is missing before the processor exists, so finding it afterwards shows that the
    // constructor made it.
    ASSERT_FALSE (dataFolder.get().getChildFile ("Presets").exists());
    QUOXAudioProcessor processor;
    for (const auto* name : { "Presets", "Tables", "Noises" })
        EXPECT_TRUE (dataFolder.get().getChildFile (name).isDirectory()) << name;
    EXPECT_EQ (processor.presetRootFolder, dataFolder.get().getChildFile ("Presets").getFullPathName());

    // Saves straight into the preset folder with no directory made by the test, so the save
    // depends on the one created at start.
    const auto target = juce::File (processor.presetRootFolder).getChildFile ("SY First.qmp");
    EXPECT_TRUE (processor.savePatchXMLFile (target));
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_NE (processor.errorState.load(), 5);
    juce::XmlDocument document (target);
    const auto root = document.getDocumentElement (true);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "QUOXquillmoth2");
}

TEST (QUOXDataFolder, UserFoldersElsewhereAreNotCreatedAtStart)
{
    QUOXScopedDataFolder dataFolder;
    QUOXTestFolder elsewhere;
    QUOXSettingsFile settings;
    // Fills in the defaults first; the next two lines then move presets and wavetables away, which
    // leaves Noises as the one folder inside the data folder.
    settings.setDefaultFoldersAndSize (dataFolder.get());
    settings.presetRootFolder = elsewhere.child ("Unmounted/Presets").getFullPathName();
    settings.wavetableRootFolder = elsewhere.child ("Tables").getFullPathName();
    juce::String error;
    ASSERT_TRUE (settings.write (QUOXSettingsFile::getSettingsFile (dataFolder.get()), {}, error)) << error;

    QUOXAudioProcessor processor;
    EXPECT_EQ (processor.presetRootFolder, settings.presetRootFolder);
    // Looks at the parent, so that not even the first part of the path may have been created.
    EXPECT_FALSE (elsewhere.child ("Unmounted").exists());
    EXPECT_FALSE (elsewhere.child ("Tables").exists());
    EXPECT_TRUE (dataFolder.get().getChildFile ("Noises").isDirectory()) << "the one default left in the data folder";
}
