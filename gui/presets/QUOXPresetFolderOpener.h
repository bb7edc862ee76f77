#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Shows a preset folder in the desktop's file manager. The folder goes to the opener as one
// argument of a child process, never through a shell, so that no character of its path can
// change what is run.
namespace QUOXPresetFolderOpener
{
// Starts a command given as program and arguments; true when it started.
using Launcher = std::function<bool (const juce::StringArray& command)>;

// The command that opens folder: "xdg-open" with the folder's full path as its one argument.
juce::StringArray commandFor (const juce::File& folder);

// Opens folder with the launcher in use; false when it is no folder or nothing could be started.
bool open (const juce::File& folder);

// Replaces the launcher (tests put their own in); an empty one brings back the child-process one.
void setLauncher (Launcher launcher);
} // namespace QUOXPresetFolderOpener
