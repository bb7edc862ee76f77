/*
 * Resolves one data folder and derives from it the paths of the default user folders. An override
 * held in a single process-wide slot takes precedence over the per-user location, and its
 * accessors take the slot's lock. Folder texts from the settings are split into absolute paths,
 * and of these only direct children of the data folder are ever created.
 */
#include "processor/QUOXDataFolder.h"

namespace
{
struct OverrideSlot
{
    juce::CriticalSection lock;
    juce::File folder;
    // Kept apart from the path, so an override with an empty path still counts as set.
    bool set = false;
};

// The local static is built on first use, so callers do not depend on the order of static
// initialisation.
OverrideSlot& overrideSlot()
{
    static OverrideSlot slot;
    return slot;
}

juce::String withoutTrailingSeparator (const juce::File& folder)
{
    auto path = folder.getFullPathName();
    // The length check keeps the root "/" from becoming an empty path.
    while (path.length() > 1 && path.endsWithChar (juce::File::getSeparatorChar()))
        path = path.dropLastCharacters (1);
    return path;
}
} // namespace

juce::File QUOXDataFolder::getUserDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile (kFolderName);
}

juce::File QUOXDataFolder::getDataFolder()
{
    juce::File folder;
    {
        // The lock covers only the copy; the disk access below runs without it.
        auto& slot = overrideSlot();
        const juce::ScopedLock sl (slot.lock);
        folder = slot.set ? slot.folder : getUserDataFolder();
    }
    if (! folder.isDirectory())
        folder.createDirectory();
    return folder;
}

juce::String QUOXDataFolder::getDataFolderPath()
{
    return withoutTrailingSeparator (getDataFolder());
}

void QUOXDataFolder::setOverride (const juce::File& folder)
{
    auto& slot = overrideSlot();
    const juce::ScopedLock sl (slot.lock);
    slot.folder = folder;
    slot.set = true;
}

void QUOXDataFolder::clearOverride()
{
    auto& slot = overrideSlot();
    const juce::ScopedLock sl (slot.lock);
    slot.folder = juce::File();
    slot.set = false;
}

bool QUOXDataFolder::hasOverride()
{
    auto& slot = overrideSlot();
    const juce::ScopedLock sl (slot.lock);
    return slot.set;
}

juce::String QUOXDataFolder::defaultPresetFolder (const juce::File& dataFolder)
{
    return withoutTrailingSeparator (dataFolder) + kPresetSubfolder;
}

juce::String QUOXDataFolder::defaultWavetableFolder (const juce::File& dataFolder)
{
    return withoutTrailingSeparator (dataFolder) + kTableSubfolder;
}

juce::String QUOXDataFolder::defaultWavFolder (const juce::File& dataFolder)
{
    return withoutTrailingSeparator (dataFolder) + kNoiseSubfolder;
}

void QUOXDataFolder::createMissingDefaultFolders (const juce::File& dataFolder, const juce::StringArray& folderTexts)
{
    // A missing data folder is not created here, so getDataFolder has to have run first.
    if (dataFolder == juce::File() || ! dataFolder.isDirectory())
        return;
    for (const auto& text : folderTexts)
    {
        for (const auto& entry : splitFolderList (text))
        {
            const juce::File folder (entry);
            // A link or a file of that name is the user's: only a name that is free gets a folder.
            if (folder.getParentDirectory() == dataFolder && ! folder.exists() && ! folder.isSymbolicLink())
                folder.createDirectory();
        }
    }
}

juce::StringArray QUOXDataFolder::splitFolderList (const juce::String& folderText)
{
    juce::StringArray tokens;
    // Quotes stay in the tokens: "/a;b"; /c ;rel gives three, of which /a;b and /c survive the
    // loop.
    tokens.addTokens (folderText, ";", "\"");
    juce::StringArray folders;
    for (auto token : tokens)
    {
        // The first trim exposes the quotes to unquoted, the second removes blanks that stood
        // inside them.
        token = token.trim().unquoted().trim();
        if (token.isNotEmpty() && juce::File::isAbsolutePath (token))
            folders.add (token);
    }
    return folders;
}
