#include "processor/QUOXDataFolder.h"

namespace
{
struct OverrideSlot
{
    juce::CriticalSection lock;
    juce::File folder;
    bool set = false;
};

OverrideSlot& overrideSlot()
{
    static OverrideSlot slot;
    return slot;
}

juce::String withoutTrailingSeparator (const juce::File& folder)
{
    auto path = folder.getFullPathName();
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
