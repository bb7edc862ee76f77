#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#if defined(__linux__)
 #include <sys/fsuid.h>
#endif

// Folder entries that are no regular files although their names say otherwise: what a scan or a
// file reader meets when a user (or a tool) leaves a pipe, a socket or a device link in a folder.
namespace QUOXSpecialEntries
{
enum class Kind
{
    pipe,
    socket,
    zeroDeviceLink,
    nullDeviceLink,
    linkLoop,
    danglingLink,
    unreadable
};

inline const char* nameOf (Kind kind)
{
    switch (kind)
    {
        case Kind::pipe: return "pipe";
        case Kind::socket: return "socket";
        case Kind::zeroDeviceLink: return "link to /dev/zero";
        case Kind::nullDeviceLink: return "link to /dev/null";
        case Kind::linkLoop: return "link loop";
        case Kind::danglingLink: return "dangling link";
        case Kind::unreadable: return "unreadable file";
    }
    return "?";
}

inline const Kind kAll[] = { Kind::pipe,        Kind::socket,       Kind::zeroDeviceLink, Kind::nullDeviceLink,
                             Kind::linkLoop,    Kind::danglingLink, Kind::unreadable };

// Makes the entry at path; false when the system refused.
inline bool make (Kind kind, const juce::File& path, const juce::String& unreadableContent = "<QUOXquillmoth2/>")
{
    const auto p = path.getFullPathName();
    switch (kind)
    {
        case Kind::pipe:
            return ::mkfifo (p.toRawUTF8(), 0644) == 0;
        case Kind::socket:
        {
            const int s = ::socket (AF_UNIX, SOCK_STREAM, 0);
            if (s < 0)
                return false;
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            std::strncpy (address.sun_path, p.toRawUTF8(), sizeof (address.sun_path) - 1);
            const bool bound = ::bind (s, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
            ::close (s); // the socket's file stays behind
            return bound;
        }
        case Kind::zeroDeviceLink:
            return ::symlink ("/dev/zero", p.toRawUTF8()) == 0;
        case Kind::nullDeviceLink:
            return ::symlink ("/dev/null", p.toRawUTF8()) == 0;
        case Kind::linkLoop:
        {
            const auto other = path.getSiblingFile (path.getFileName() + "-other");
            return ::symlink (other.getFullPathName().toRawUTF8(), p.toRawUTF8()) == 0
                   && ::symlink (p.toRawUTF8(), other.getFullPathName().toRawUTF8()) == 0;
        }
        case Kind::danglingLink:
            return ::symlink (path.getSiblingFile ("nowhere-at-all").getFullPathName().toRawUTF8(), p.toRawUTF8()) == 0;
        case Kind::unreadable:
            return path.replaceWithText (unreadableContent) && ::chmod (p.toRawUTF8(), 0) == 0;
    }
    return false;
}

// Runs f where a file without read permission cannot be read. The tests may run as root, whom
// permissions do not stop: then f runs on a thread of its own whose file-system user is "nobody"
// (a per-thread setting, so nothing else of the test program changes). False when that cannot be
// arranged.
inline bool runWithoutReadOverride (const std::function<void()>& f)
{
    if (::geteuid() != 0)
    {
        f();
        return true;
    }
#if defined(__linux__)
    bool arranged = false;
    std::thread reader ([&] {
        constexpr uid_t nobody = 65534;
        ::setfsuid (nobody);
        if ((uid_t) ::setfsuid ((uid_t) -1) != nobody)
            return;
        arranged = true;
        f();
    });
    reader.join();
    return arranged;
#else
    return false;
#endif
}

// Guards a test against a reader that waits in open() on a pipe: when the bound passes (it only
// catches a real hang), the watchdog opens every pipe it was given for writing, which lets such an
// open() return, and notes that it had to. The test then fails instead of hanging for ever.
class PipeWatchdog
{
public:
    explicit PipeWatchdog (std::vector<juce::File> pipesIn, std::chrono::seconds bound = std::chrono::seconds (120))
        : pipes (std::move (pipesIn))
    {
        thread = std::thread ([this, bound] {
            std::unique_lock<std::mutex> lock (mutex);
            if (wake.wait_for (lock, bound, [this] { return finished; }))
                return;
            fired = true;
            while (! finished)
            {
                for (const auto& pipe : pipes)
                {
                    const int fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (fd >= 0)
                        ::close (fd);
                }
                wake.wait_for (lock, std::chrono::milliseconds (50), [this] { return finished; });
            }
        });
    }

    ~PipeWatchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }
        wake.notify_all();
        thread.join();
    }

    // True when a reader had to be freed from a pipe.
    bool hadToFreeAReader() const { return fired.load(); }

private:
    std::vector<juce::File> pipes;
    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false;
    std::atomic<bool> fired { false };
    std::thread thread;
};
} // namespace QUOXSpecialEntries
