#include "gui/presets/QUOXPresetFolderOpener.h"

namespace QUOXPresetFolderOpener
{
namespace
{
bool startChildProcess (const juce::StringArray& command)
{
    // The openers started are kept until they end, so that each is waited for and leaves no
    // zombie behind; the ones that ended go at the next start.
    static juce::OwnedArray<juce::ChildProcess> running;
    for (int i = running.size(); --i >= 0;)
        if (! running.getUnchecked (i)->isRunning())
            running.remove (i);
    auto process = std::make_unique<juce::ChildProcess>();
    if (! process->start (command, 0))
        return false;
    running.add (process.release());
    return true;
}

Launcher& currentLauncher()
{
    static Launcher launcher;
    return launcher;
}
} // namespace

juce::StringArray commandFor (const juce::File& folder)
{
    return { "xdg-open", folder.getFullPathName() };
}

bool open (const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;
    const auto command = commandFor (folder);
    const auto& launcher = currentLauncher();
    return launcher != nullptr ? launcher (command) : startChildProcess (command);
}

void setLauncher (Launcher launcher)
{
    currentLauncher() = std::move (launcher);
}
} // namespace QUOXPresetFolderOpener
