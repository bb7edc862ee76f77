#include "processor/QUOXDataFolder.h"

#include "QUOXTestFolder.h"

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
    const auto dataFolder = temp.child ("nested/Quillmoth2");
    ASSERT_FALSE (dataFolder.exists());

    QUOXDataFolder::setOverride (dataFolder);
    EXPECT_TRUE (QUOXDataFolder::hasOverride());
    EXPECT_EQ (QUOXDataFolder::getDataFolder(), dataFolder);
    EXPECT_TRUE (dataFolder.isDirectory());
    EXPECT_EQ (QUOXDataFolder::getDataFolderPath(), dataFolder.getFullPathName());
    EXPECT_FALSE (QUOXDataFolder::getDataFolderPath().endsWithChar ('/'));
    QUOXDataFolder::clearOverride();
    EXPECT_FALSE (QUOXDataFolder::hasOverride());

    EXPECT_EQ (QUOXDataFolder::defaultPresetFolder (dataFolder), dataFolder.getFullPathName() + "/Presets");
    EXPECT_EQ (QUOXDataFolder::defaultWavetableFolder (dataFolder), dataFolder.getFullPathName() + "/Tables");
    EXPECT_EQ (QUOXDataFolder::defaultWavFolder (dataFolder), dataFolder.getFullPathName() + "/Noises");
}
