#include "processor/QUOXSettingsFileLock.h"

#include <cerrno>
#include <chrono>
#include <iostream>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QUOXSettingsFileLock::QUOXSettingsFileLock (const juce::File& settingsFile, int waitMs)
{
    const auto path = getLockFile (settingsFile).getFullPathName();
    // O_NOFOLLOW: a link in the lock file's place is never followed to lock (or create) something else.
    const int opened = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (opened < 0)
        return;
    // Short polls rather than a blocking wait: a holder that hangs costs at most the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (waitMs);
    for (;;)
    {
        if (::flock (opened, LOCK_EX | LOCK_NB) == 0)
        {
            fd = opened;
            return;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= end)
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    std::cerr << "settings file lock not taken: " << path << std::endl;
    ::close (opened);
}

QUOXSettingsFileLock::~QUOXSettingsFileLock()
{
    if (fd >= 0)
        ::close (fd); // drops the lock
}

juce::File QUOXSettingsFileLock::getLockFile (const juce::File& settingsFile)
{
    return settingsFile.getSiblingFile ("." + settingsFile.getFileName() + ".lock");
}
