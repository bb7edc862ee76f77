#pragma once

#include <juce_core/juce_core.h>

// The folder that holds the settings file, the crash report and the default user folders. The
// standalone program and the plug-in share it. Tests point it at a folder of their own through
// setOverride, so that nothing they do reaches the user's real settings.
class QUOXDataFolder
{
public:
    static constexpr const char* kFolderName = "Quillmoth2";
    static constexpr const char* kPresetSubfolder = "/Presets";
    static constexpr const char* kTableSubfolder = "/Tables";
    static constexpr const char* kNoiseSubfolder = "/Noises";

    // The override when one is set, otherwise ~/.config/Quillmoth2; created when missing. The
    // folder is returned even when it cannot be created, so that a later write reports the reason.
    static juce::File getDataFolder();

    // The folder as full path text without trailing separator, the form the settings keep.
    static juce::String getDataFolderPath();

    // ~/.config/Quillmoth2, whatever the override says; not created.
    static juce::File getUserDataFolder();

    static void setOverride (const juce::File& folder);
    static void clearOverride();
    static bool hasOverride();

    // The absolute folders of a folder text: split at ";" (a section in double quotes keeps its
    // ";", the quotes no part of the path), each trimmed; empty and relative entries dropped.
    static juce::StringArray splitFolderList (const juce::String& folderText);

    // Creates each folder named by the folder texts (a preset folder text may list several,
    // separated by ";") that is missing and lies directly in the data folder, as the default
    // folders do, so that the first preset save, wavetable export or sample save has somewhere to
    // go. A folder anywhere else is the user's own (perhaps a drive not mounted now) and is left
    // alone.
    static void createMissingDefaultFolders (const juce::File& dataFolder, const juce::StringArray& folderTexts);

    // The three default user folders below a data folder, as full path text.
    static juce::String defaultPresetFolder (const juce::File& dataFolder);
    static juce::String defaultWavetableFolder (const juce::File& dataFolder);
    static juce::String defaultWavFolder (const juce::File& dataFolder);
};
