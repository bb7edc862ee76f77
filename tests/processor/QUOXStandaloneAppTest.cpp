#include "QUOXTestFolder.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// What a run of the built standalone program left: its wait status and what it wrote.
struct Run
{
    int status = 0;
    bool finished = false;
    std::string out, err;
};

// Runs the standalone program with DISPLAY set to display (unset for nullptr) and a home folder
// of its own, and collects its output until it ends. The bound only catches a program that hangs.
Run runStandalone (const char* display, const juce::File& home)
{
    Run run;
    int outPipe[2], errPipe[2];
    if (::pipe (outPipe) != 0 || ::pipe (errPipe) != 0)
        return run;
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::dup2 (outPipe[1], STDOUT_FILENO);
        ::dup2 (errPipe[1], STDERR_FILENO);
        ::close (outPipe[0]);
        ::close (errPipe[0]);
        if (display != nullptr)
            ::setenv ("DISPLAY", display, 1);
        else
            ::unsetenv ("DISPLAY");
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::execl (QUOX_STANDALONE_BINARY, QUOX_STANDALONE_BINARY, (char*) nullptr);
        ::_exit (127);
    }
    ::close (outPipe[1]);
    ::close (errPipe[1]);

    const auto deadline = juce::Time::getMillisecondCounter() + 120000;
    struct pollfd fds[2] = { { outPipe[0], POLLIN, 0 }, { errPipe[0], POLLIN, 0 } };
    std::string* texts[2] = { &run.out, &run.err };
    int open = 2;
    while (open > 0 && juce::Time::getMillisecondCounter() < deadline)
    {
        if (::poll (fds, 2, 1000) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i)
        {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const auto got = ::read (fds[i].fd, buffer, sizeof (buffer));
            if (got > 0)
            {
                texts[i]->append (buffer, (size_t) got);
            }
            else
            {
                ::close (fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    if (open > 0)
        ::kill (child, SIGKILL);
    for (auto& f : fds)
        if (f.fd >= 0)
            ::close (f.fd);
    run.finished = open == 0;
    ::waitpid (child, &run.status, 0);
    return run;
}

bool displaySocketExists (int number)
{
    struct stat info {};
    return ::stat (("/tmp/.X11-unix/X" + std::to_string (number)).c_str(), &info) == 0
           || ::stat (("/tmp/.X" + std::to_string (number) + "-lock").c_str(), &info) == 0;
}

// A display number that no X server on this machine has taken.
std::string freeDisplay()
{
    for (int n = 4242; n < 4342; ++n)
        if (! displaySocketExists (n))
            return ":" + std::to_string (n);
    return ":bogus";
}

struct DisplayCase
{
    const char* what;
    enum { unset, noDisplayName, freeNumber } kind;
};

class QUOXStandaloneWithoutDisplay : public ::testing::TestWithParam<DisplayCase>
{
};
} // namespace

// Without a display the program ends at once with a failure code and one line that says why;
// it neither crashes in the window system nor is killed.
TEST_P (QUOXStandaloneWithoutDisplay, SaysSoInOneLineAndFails)
{
    const auto& c = GetParam();
    SCOPED_TRACE (c.what);
    std::string display;
    switch (c.kind)
    {
        case DisplayCase::unset:
            // The framework then tries display 0, which may be a real one here.
            if (displaySocketExists (0))
                GTEST_SKIP() << "display 0 exists on this machine";
            break;
        case DisplayCase::noDisplayName: display = ":bogus"; break;
        case DisplayCase::freeNumber: display = freeDisplay(); break;
    }

    QUOXTestFolder home;
    const auto run = runStandalone (c.kind == DisplayCase::unset ? nullptr : display.c_str(), home.get());
    ASSERT_TRUE (run.finished) << "the program did not end";
    ASSERT_TRUE (WIFEXITED (run.status)) << "ended by signal " << (WIFSIGNALED (run.status) ? WTERMSIG (run.status) : 0);
    EXPECT_NE (WEXITSTATUS (run.status), 0);
    EXPECT_NE (WEXITSTATUS (run.status), 127) << "the program could not be started";
    EXPECT_EQ (run.out, "");
    ASSERT_FALSE (run.err.empty());
    EXPECT_EQ (run.err.find ('\n'), run.err.size() - 1) << run.err;
    EXPECT_NE (run.err.find ("no display could be opened"), std::string::npos) << run.err;
    if (! display.empty())
    {
        EXPECT_NE (run.err.find (display), std::string::npos) << run.err;
    }
    // It stopped before making the instrument: no data folder, no settings of the frame.
    EXPECT_FALSE (home.child (".config/Quillmoth2").exists());
    EXPECT_FALSE (home.child (".config/Quillmoth2.settings").exists());
}

static std::string displayCaseName (const ::testing::TestParamInfo<DisplayCase>& param)
{
    static const char* const names[] = { "Unset", "NotADisplayName", "NoServer" };
    return names[param.param.kind];
}

INSTANTIATE_TEST_SUITE_P (Displays, QUOXStandaloneWithoutDisplay,
                          ::testing::Values (DisplayCase { "unset", DisplayCase::unset },
                                             DisplayCase { "not a display name", DisplayCase::noDisplayName },
                                             DisplayCase { "no server on that number", DisplayCase::freeNumber }),
                          displayCaseName);

// The standalone's audio settings offer JACK beside ALSA, and looking for JACK devices without a
// JACK server neither fails nor hangs.
TEST (QUOXStandaloneAudio, OffersJackBesideAlsa)
{
    juce::AudioDeviceManager manager;
    juce::StringArray names;
    for (auto* type : manager.getAvailableDeviceTypes())
        names.add (type->getTypeName());
    EXPECT_TRUE (names.contains ("ALSA")) << names.joinIntoString (",");
    EXPECT_TRUE (names.contains ("JACK")) << names.joinIntoString (",");
}
