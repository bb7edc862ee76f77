#pragma once

#include <juce_core/juce_core.h>

// Holds an exclusive lock on a lock file beside the settings file ("." + its name + ".lock") while
// it lives, so that instances sharing the file (other processes, or other processors in the same
// host) read, merge and replace it one at a time. The lock is an flock on the lock file, which the
// system drops when its holder ends, however it ends; each object opens the lock file itself, so
// two objects in one process exclude each other too.
//
// Never fails the caller: when the lock file cannot be made (a read-only folder) or the lock is not
// had within the wait, isHeld() is false and the caller goes on unlocked, as every instance did
// before the lock existed.
class QUOXSettingsFileLock
{
public:
    static constexpr int kWaitMs = 5000;

    explicit QUOXSettingsFileLock (const juce::File& settingsFile, int waitMs = kWaitMs);
    ~QUOXSettingsFileLock();

    bool isHeld() const noexcept { return fd >= 0; }

    static juce::File getLockFile (const juce::File& settingsFile);

private:
    int fd = -1;

    JUCE_DECLARE_NON_COPYABLE (QUOXSettingsFileLock)
};
