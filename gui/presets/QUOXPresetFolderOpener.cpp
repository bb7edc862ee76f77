#include "gui/presets/QUOXPresetFolderOpener.h"

#include "processor/QUOXRegularFileInputStream.h"

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace QUOXPresetFolderOpener
{
namespace
{
// The program's file as the shell would find it on PATH; empty when there is none.
juce::String findOnPath (const juce::String& program)
{
    if (program.containsChar ('/'))
        return program;
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/local/bin:/usr/bin:/bin");
    for (auto folder : juce::StringArray::fromTokens (path, ":", {}))
    {
        if (folder.isEmpty())
            folder = ".";
        const auto candidate = juce::File::getCurrentWorkingDirectory().getChildFile (folder).getChildFile (program);
        if (candidate.existsAsFile() && ::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate.getFullPathName();
    }
    return {};
}

void reportError (int fd)
{
    const int error = errno;
    [[maybe_unused]] const auto written = ::write (fd, &error, sizeof error);
}

bool startChildProcess (const juce::StringArray& command)
{
    // The opener runs as a grandchild: the child that starts it ends at once and is waited for
    // here, and the opener, handed to the system, is reaped by it whenever it ends. So no use
    // leaves an ended process behind, however long the file manager stays open, and nothing has
    // to watch it. The opener's exec closes the report pipe; a failed start writes its error there.
    const auto program = findOnPath (command[0]);
    if (program.isEmpty())
        return false;
    std::vector<std::string> texts { program.toStdString() };
    for (int i = 1; i < command.size(); ++i)
        texts.push_back (command[i].toStdString());
    std::vector<char*> argv;
    for (auto& text : texts)
        argv.push_back (text.data());
    argv.push_back (nullptr);

    int report[2];
    if (::pipe2 (report, O_CLOEXEC) != 0)
        return false;
    const int devNull = ::open ("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t child = ::fork();
    if (child == 0)
    {
        // Only async-signal-safe calls from here: the forking process has other threads.
        ::close (report[0]);
        const pid_t opener = ::fork();
        if (opener == 0)
        {
            if (devNull >= 0)
            {
                ::dup2 (devNull, STDIN_FILENO);
                ::dup2 (devNull, STDOUT_FILENO);
                ::dup2 (devNull, STDERR_FILENO);
            }
            ::execve (argv[0], argv.data(), environ);
            reportError (report[1]);
            ::_exit (127);
        }
        if (opener < 0)
            reportError (report[1]);
        ::_exit (opener < 0 ? 1 : 0);
    }
    ::close (report[1]);
    if (devNull >= 0)
        ::close (devNull);
    bool started = false;
    if (child > 0)
    {
        int status = 0;
        while (::waitpid (child, &status, 0) < 0 && errno == EINTR)
        {
        }
        int error = 0;
        ssize_t got = 0;
        do
            got = ::read (report[0], &error, sizeof error);
        while (got < 0 && errno == EINTR);
        started = got == 0;
    }
    ::close (report[0]);
    return started;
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
    if (! QUOXRegularFileInputStream::isRealDirectory (folder))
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
