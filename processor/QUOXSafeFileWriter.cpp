#include "processor/QUOXSafeFileWriter.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Standard error gets exactly "open failure: " and the system's reason; the caller also gets the path.
bool fail (juce::String& errorText, const juce::File& file, const juce::String& reason)
{
    errorText = file.getFullPathName() + ": " + reason;
    std::cerr << "open failure: " << reason << std::endl;
    return false;
}

juce::String systemReason (int error)
{
    return juce::String (std::strerror (error));
}

bool writeAll (int fd, const char* data, size_t size, int& error)
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        data += written;
        size -= (size_t) written;
    }
    return true;
}
} // namespace

bool QUOXSafeFileWriter::write (const juce::File& target, const ContentWriter& writeContent, juce::String& errorText)
{
    errorText.clear();

    // A settings file kept as a link (a managed dot-file) stays a link: its target is replaced.
    juce::File destination = target;
    if (destination.isSymbolicLink())
        destination = destination.getLinkedTarget();

    // Renaming over a pipe or a device (a link to /dev/null, say) would put the content in the
    // device's place; only a regular file or a free name is ever replaced.
    struct stat oldStat {};
    const bool present = ::stat (destination.getFullPathName().toRawUTF8(), &oldStat) == 0;
    if (present && S_ISDIR (oldStat.st_mode))
        return fail (errorText, destination, systemReason (EISDIR));
    if (present && ! S_ISREG (oldStat.st_mode))
        return fail (errorText, destination, "not a regular file");

    juce::MemoryOutputStream content;
    if (writeContent == nullptr || ! writeContent (content))
        return fail (errorText, destination, "the content could not be produced");

    const auto folder = destination.getParentDirectory();
    static std::atomic<unsigned int> counter { 0 };
    int fd = -1;
    juce::File temporary;
    int error = 0;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
    {
        const auto name = "." + destination.getFileName() + ".tmp-" + juce::String ((int) ::getpid()) + "-"
                          + juce::String (counter.fetch_add (1)) + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
        temporary = folder.getChildFile (name);
        fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
        {
            error = errno;
            if (error != EEXIST)
                break;
        }
    }
    if (fd < 0)
        return fail (errorText, temporary, systemReason (error));

    // The new file keeps the permissions the user gave the old one.
    if (present)
        ::fchmod (fd, oldStat.st_mode & 07777);

    bool ok = writeAll (fd, static_cast<const char*> (content.getData()), content.getDataSize(), error);
    if (ok && ::fsync (fd) != 0)
    {
        error = errno;
        ok = false;
    }
    if (::close (fd) != 0 && ok)
    {
        error = errno;
        ok = false;
    }
    if (ok && ::rename (temporary.getFullPathName().toRawUTF8(), destination.getFullPathName().toRawUTF8()) != 0)
    {
        error = errno;
        ok = false;
    }
    if (! ok)
    {
        ::unlink (temporary.getFullPathName().toRawUTF8());
        return fail (errorText, destination, systemReason (error));
    }
    return true;
}

bool QUOXSafeFileWriter::writeText (const juce::File& target, const juce::String& text, juce::String& errorText)
{
    return write (
        target,
        [&text] (juce::OutputStream& out) {
            const auto* utf8 = text.toRawUTF8();
            return out.write (utf8, std::strlen (utf8));
        },
        errorText);
}
