#include "processor/QUOXRegularFileInputStream.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::Result systemFailure (int error)
{
    return juce::Result::fail (juce::String (std::strerror (error)));
}
} // namespace

QUOXRegularFileInputStream::QUOXRegularFileInputStream (const juce::File& file)
{
    const auto path = file.getFullPathName();
    struct stat before {};
    if (path.isEmpty() || ::stat (path.toRawUTF8(), &before) != 0)
    {
        status = systemFailure (path.isEmpty() ? ENOENT : errno);
        return;
    }
    // Opening a device can have effects of its own (a tape rewinds, a modem line rises): anything
    // but a regular file is turned away before it is opened at all.
    if (! S_ISREG (before.st_mode))
    {
        status = juce::Result::fail (S_ISDIR (before.st_mode) ? "is a folder" : "not a regular file");
        return;
    }
    // Without O_NONBLOCK a pipe put in the file's place since the check would hold open() until
    // someone writes to it.
    const int handle = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0)
    {
        status = systemFailure (errno);
        return;
    }
    struct stat opened {};
    if (::fstat (handle, &opened) != 0 || ! S_ISREG (opened.st_mode))
    {
        ::close (handle);
        status = juce::Result::fail ("not a regular file");
        return;
    }
    // Reads of a regular file wait for the disk, as they should; the flag was only for the open.
    const int flags = ::fcntl (handle, F_GETFL);
    if (flags >= 0)
        ::fcntl (handle, F_SETFL, flags & ~O_NONBLOCK);
    fd = handle;
    totalLength = (juce::int64) opened.st_size;
}

QUOXRegularFileInputStream::~QUOXRegularFileInputStream()
{
    if (fd >= 0)
        ::close (fd);
}

bool QUOXRegularFileInputStream::isRegularFile (const juce::File& file)
{
    struct stat info {};
    const auto path = file.getFullPathName();
    return path.isNotEmpty() && ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

bool QUOXRegularFileInputStream::isRealDirectory (const juce::File& file)
{
    struct stat info {};
    const auto path = file.getFullPathName();
    return path.isNotEmpty() && ::stat (path.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode);
}

bool QUOXRegularFileInputStream::readWholeFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& out)
{
    out.reset();
    QUOXRegularFileInputStream in (file);
    if (! in.openedOk() || in.getTotalLength() > maxBytes)
        return false;
    const auto size = in.getTotalLength();
    in.readIntoMemoryBlock (out, (ssize_t) size);
    if ((juce::int64) out.getSize() == size && in.getStatus().wasOk())
        return true;
    out.reset();
    return false;
}

juce::int64 QUOXRegularFileInputStream::getTotalLength()
{
    return totalLength;
}

bool QUOXRegularFileInputStream::isExhausted()
{
    return position >= totalLength;
}

int QUOXRegularFileInputStream::read (void* destBuffer, int maxBytesToRead)
{
    if (fd < 0 || destBuffer == nullptr || maxBytesToRead <= 0)
        return 0;
    auto* out = static_cast<char*> (destBuffer);
    int got = 0;
    while (got < maxBytesToRead)
    {
        const auto n = ::read (fd, out + got, (size_t) (maxBytesToRead - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            status = systemFailure (errno);
            break;
        }
        if (n == 0)
            break;
        got += (int) n;
    }
    position += got;
    return got;
}

juce::int64 QUOXRegularFileInputStream::getPosition()
{
    return position;
}

bool QUOXRegularFileInputStream::setPosition (juce::int64 newPosition)
{
    if (fd < 0 || newPosition < 0)
        return false;
    if (::lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
        return false;
    position = newPosition;
    return true;
}
