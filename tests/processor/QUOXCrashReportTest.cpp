/*
 * Checks the crash report from three sides: the text as built and written inside the test process,
 * the signal handlers put in and taken out, and real crashes in forked children. A test that
 * writes a report first names the folder through prepare or install, then reads the file back
 * through getReportFile. A crash has to happen in a child because the signal ends the process; the
 * parent sees only the wait status and the files left behind. Signal handlers belong to the whole
 * process, so the test that changes them in the parent saves them first and puts them back.
 */
#include "processor/QUOXCrashReport.h"

#include "QUOXTestFolder.h"

#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The separator line: second and last in the system text, and twice more at the end of a report,
// so every layout check compares with this one string.
const juce::String kHyphens = juce::String::repeatedString ("-", 54);

// Does nothing; its address is the marker by which handlerIs recognises that the test's own
// handler is in place.
void testHandler (int) {}

// The exit code of a child whose own handler was installed before the crash handler.
constexpr int kEarlierHandlerExitCode = 42;
// _exit is allowed inside a signal handler and skips the exit handlers and static destructors the
// child inherited. The code 42 differs from the child's other exits (0, 3 and 4), so it proves
// that this handler ran.
void exitingHandler (int) { ::_exit (kEarlierHandlerExitCode); }

// Runs body in a child process and returns the child's wait status.
template <typename Body>
int runInChild (Body body)
{
    // The child gets a copy of the parent's memory: body can use what it captured by reference,
    // but its changes never reach the parent. Results come back as the wait status or as files.
    const pid_t child = ::fork();
    if (child == 0)
    {
        // Should body return, the child must end here, or it would go on to run the remaining
        // tests as a second copy of the program. Exit code 0 then shows that no crash ended it.
        body();
        ::_exit (0);
    }
    int status = 0;
    ::waitpid (child, &status, 0);
    // The raw status, to be taken apart with WIFSIGNALED, WIFEXITED and their companions; it is
    // not the exit code itself.
    return status;
}

// A real fault: a write to a page that may not be written, which the processor itself refuses
// (no undefined behaviour for the compiler to turn into something else).
void writeToAProtectedPage()
{
    // PROT_NONE forbids every access, so the store below raises SIGSEGV; volatile keeps the
    // compiler from dropping it.
    void* page = ::mmap (nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // No crash case expects code 3, so a failed mapping shows up as a failed test and not as a
    // crash.
    if (page == MAP_FAILED)
        ::_exit (3);
    *static_cast<volatile int*> (page) = 1;
}

// The crashing children write no core file.
void noCoreFile()
{
    // The limit applies to the calling process, so this is called in the child and leaves the test
    // runner's own limit alone.
    const struct rlimit none { 0, 0 };
    ::setrlimit (RLIMIT_CORE, &none);
}

bool handlerIs (int signalNumber, void (*handler) (int))
{
    // A null new action makes sigaction a pure query, so looking does not disturb the handler.
    struct sigaction current {};
    ::sigaction (signalNumber, nullptr, &current);
    // The flag is tested first because sa_handler may share its storage with the three-argument
    // sa_sigaction; with SA_SIGINFO set, the comparison would read the wrong member.
    return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == handler;
}
} // namespace

TEST (QUOXCrashReport, SystemTextHasItsSixteenLines)
{
    const auto text = QUOXCrashReport::buildSystemText();
    ASSERT_TRUE (text.endsWith ("\r\n"));
    juce::StringArray lines;
    // The last line feed is dropped before splitting, since it would add a seventeenth, empty
    // token.
    lines.addTokens (text.dropLastCharacters (1), "\n", "");
    ASSERT_EQ (lines.size(), 16);
    // Taken by reference: the carriage return is checked and then stripped in place, so the
    // comparisons below see bare text.
    for (auto& line : lines)
    {
        ASSERT_TRUE (line.endsWith ("\r")) << line;
        line = line.dropLastCharacters (1);
    }
    EXPECT_EQ (lines[0], "QUOXQuillmoth2 Crash File");
    EXPECT_EQ (lines[1], kHyphens);
    const char* prefixes[] = { "ComputerName: ", "JuceVersion: JUCE v", "OperatingSystemType: ", "OperatingSystemName: ",
                               "OperatingSystem64Bit: ", "CpuModel: ", "CpuSpeedInMegaherz: ", "NumCpus: ", "NumPhysicalCpus: ",
                               "SSE2: ", "SSE3: ", "AVX: ", "AVX2: " };
    for (int i = 0; i < 13; ++i)
        EXPECT_TRUE (lines[i + 2].startsWith (prefixes[i])) << lines[i + 2];
    EXPECT_EQ (lines[3], "JuceVersion: " + juce::SystemStats::getJUCEVersion());
    EXPECT_EQ (lines[5], "OperatingSystemName: " + juce::SystemStats::getOperatingSystemName());
    EXPECT_EQ (lines[6], "OperatingSystem64Bit: YES");
    EXPECT_EQ (lines[13], juce::String ("AVX: ") + (juce::SystemStats::hasAVX() ? "YES" : "No"));
    for (int i = 11; i < 15; ++i)
        EXPECT_TRUE (lines[i].endsWith (": YES") || lines[i].endsWith (": No")) << lines[i];
    EXPECT_EQ (lines[15], kHyphens);
}

TEST (QUOXCrashReport, ReportHoldsTheSystemTextAStackAndTheClosingLines)
{
    QUOXTestFolder temp;
    // writeReport takes no folder, so prepare has to name it beforehand.
    QUOXCrashReport::prepare (temp.get());
    ASSERT_TRUE (QUOXCrashReport::writeReport());

    const auto file = QUOXCrashReport::getReportFile (temp.get());
    EXPECT_EQ (file.getFileName(), "crashreport.log");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith (QUOXCrashReport::buildSystemText()));
    EXPECT_TRUE (text.endsWith ("\r\n" + kHyphens + "\r\n\r\n" + kHyphens + "\r\n"));

    // Every line ends with carriage return and line feed.
    for (int i = 0; i < text.length(); ++i)
    {
        if (text[i] == '\n')
        {
            ASSERT_TRUE (i > 0 && text[i - 1] == '\r') << "bare line feed at " << i;
        }
    }

    // Between the two hyphen lines: at least one frame, then the empty line that ends the block.
    const auto stack = text.substring (QUOXCrashReport::buildSystemText().length())
                           .upToLastOccurrenceOf ("\r\n" + kHyphens + "\r\n\r\n" + kHyphens, false, false);
    EXPECT_TRUE (stack.endsWith ("\r\n")) << stack;
    // One frame followed by its line end splits into the frame and an empty string, hence two
    // entries at least.
    EXPECT_GE (juce::StringArray::fromLines (stack).size(), 2);
    // The report is the only file in the folder, so writing leaves no temporary file beside it.
    EXPECT_EQ (temp.listNames().joinIntoString (","), "crashreport.log");
}

TEST (QUOXCrashReport, ASecondReportReplacesTheFirst)
{
    QUOXTestFolder temp;
    const auto file = QUOXCrashReport::getReportFile (temp.get());
    ASSERT_TRUE (file.replaceWithText ("an old report"));
    QUOXCrashReport::prepare (temp.get());
    ASSERT_TRUE (QUOXCrashReport::writeReport());
    ASSERT_TRUE (QUOXCrashReport::writeReport());
    const auto text = file.loadFileAsString();
    EXPECT_EQ (text.indexOf ("QUOXQuillmoth2 Crash File"), 0);
    // First and last position are both 0: the title occurs exactly once, so the second report was
    // not appended to the first.
    EXPECT_EQ (text.lastIndexOf ("QUOXQuillmoth2 Crash File"), 0);
    EXPECT_FALSE (text.contains ("an old report"));
}

TEST (QUOXCrashReport, AFolderThatCannotTakeTheReportLeavesTheOldOne)
{
    QUOXTestFolder temp;
    QUOXCrashReport::prepare (temp.child ("missing"));
    EXPECT_FALSE (QUOXCrashReport::writeReport());
    // The missing folder is not created on the way either.
    EXPECT_TRUE (temp.listNames().isEmpty());
}

TEST (QUOXCrashReport, InstallsOnceAndRestoresTheEarlierHandlersWithTheLastUninstall)
{
    QUOXTestFolder temp;
    const int signals[] = { SIGFPE, SIGILL, SIGSEGV, SIGBUS, SIGABRT, SIGSYS };
    struct sigaction saved[6];
    for (int i = 0; i < 6; ++i)
    {
        // Zeroed flags mean no SA_SIGINFO, which handlerIs needs to recognise testHandler later.
        struct sigaction action {};
        action.sa_handler = testHandler;
        sigemptyset (&action.sa_mask);
        ::sigaction (signals[i], &action, &saved[i]);
    }

    ASSERT_FALSE (QUOXCrashReport::isInstalled());
    QUOXCrashReport::install (temp.get(), false);
    // The second install must not take the crash handler itself for the earlier one, or the last
    // uninstall would not bring testHandler back.
    QUOXCrashReport::install (temp.get(), false);
    for (int s : signals)
    {
        EXPECT_FALSE (handlerIs (s, testHandler)) << s;
        struct sigaction current {};
        ::sigaction (s, nullptr, &current);
        // Without SA_RESTART, a system call interrupted by the signal can fail with EINTR and is
        // not restarted.
        EXPECT_EQ (current.sa_flags & SA_RESTART, 0) << s;
    }
    // Two installs need two uninstalls: after the first one the crash handler is still in place.
    QUOXCrashReport::uninstall();
    EXPECT_TRUE (QUOXCrashReport::isInstalled());
    EXPECT_FALSE (handlerIs (SIGSEGV, testHandler));
    QUOXCrashReport::uninstall();
    EXPECT_FALSE (QUOXCrashReport::isInstalled());
    for (int s : signals)
        EXPECT_TRUE (handlerIs (s, testHandler)) << s;
    QUOXCrashReport::uninstall(); // one too many does nothing
    EXPECT_FALSE (QUOXCrashReport::isInstalled());

    for (int i = 0; i < 6; ++i)
        ::sigaction (signals[i], &saved[i], nullptr);
}

TEST (QUOXCrashReport, AChildThatAbortsLeavesAReportAndEndsAsEachProgramMust)
{
    enum Crash { abortSignal, fault };
    // Only one of the two expectations is looked at: a non-zero expectedSignal is compared with
    // the ending signal, otherwise expectedExitCode with the exit code.
    struct Case
    {
        const char* what;
        bool standalone;
        bool earlierHandler;
        Crash crash;
        int expectedSignal;  // 0: the child exits
        int expectedExitCode;
    };
    // Only a plug-in with an earlier handler ends by exit code 42, because that handler is called.
    // In the third row the same handler is present but the child still dies by SIGABRT, which
    // shows that standalone skips it.
    const Case cases[] = {
        { "standalone: ends by the abort", true, false, abortSignal, SIGABRT, 0 },
        { "standalone: ends by the segmentation fault", true, false, fault, SIGSEGV, 0 },
        { "standalone: an earlier handler is not called", true, true, abortSignal, SIGABRT, 0 },
        { "plug-in without an earlier handler: the default action", false, false, abortSignal, SIGABRT, 0 },
        { "plug-in without an earlier handler: a fault ends by the fault", false, false, fault, SIGSEGV, 0 },
        { "plug-in: the host's handler gets the signal", false, true, abortSignal, 0, kEarlierHandlerExitCode },
        { "plug-in: the host's handler gets the fault", false, true, fault, 0, kEarlierHandlerExitCode },
    };
    for (const auto& c : cases)
    {
        // Two folders, because the captured terminal output would otherwise break the check that
        // the report is alone in its folder.
        QUOXTestFolder temp, terminal;
        // An old report, to be replaced and not appended to.
        ASSERT_TRUE (QUOXCrashReport::getReportFile (temp.get()).replaceWithText ("old report\r\n"));
        const auto errors = terminal.child ("stderr.txt");
        const int status = runInChild ([&] {
            noCoreFile();
            const int errorFd = ::open (errors.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // Standard error goes to the file before the crash handler is installed, so the line
            // printed during the crash is caught. Exit code 4 matches no case and exposes a failed
            // redirection.
            if (errorFd < 0 || ::dup2 (errorFd, STDERR_FILENO) < 0)
                ::_exit (4);
            // Must come before install, which can only treat handlers it finds already in place as
            // the earlier ones.
            if (c.earlierHandler)
            {
                ::signal (SIGABRT, exitingHandler);
                ::signal (SIGSEGV, exitingHandler);
            }
            QUOXCrashReport::install (temp.get(), c.standalone);
            if (c.crash == fault)
                writeToAProtectedPage();
            else
                ::raise (SIGABRT);
        });

        if (c.expectedSignal != 0)
        {
            // WTERMSIG has a meaning only when a signal ended the child, so this stops the test
            // before a wrong reading.
            ASSERT_TRUE (WIFSIGNALED (status)) << c.what;
            EXPECT_EQ (WTERMSIG (status), c.expectedSignal) << c.what;
        }
        else
        {
            ASSERT_TRUE (WIFEXITED (status)) << c.what;
            EXPECT_EQ (WEXITSTATUS (status), c.expectedExitCode) << c.what;
        }

        juce::MemoryBlock bytes;
        ASSERT_TRUE (QUOXCrashReport::getReportFile (temp.get()).loadFileAsData (bytes)) << c.what;
        const auto text = bytes.toString();
        EXPECT_TRUE (text.startsWith ("QUOXQuillmoth2 Crash File\r\n" + kHyphens + "\r\n")) << c.what;
        EXPECT_TRUE (text.startsWith (QUOXCrashReport::buildSystemText())) << c.what;
        EXPECT_TRUE (text.endsWith ("\r\n" + kHyphens + "\r\n\r\n" + kHyphens + "\r\n")) << c.what;
        EXPECT_FALSE (text.contains ("old report")) << c.what;
        EXPECT_EQ (temp.listNames().joinIntoString (","), "crashreport.log") << c.what;
        EXPECT_EQ (errors.loadFileAsString(), "Quillmoth2 crashed; the crash report is in " + QUOXCrashReport::getReportFile (temp.get()).getFullPathName() + "\n")
            << c.what << ": one line on the terminal names the report";
    }
    EXPECT_FALSE (QUOXCrashReport::isInstalled()); // the children's installs stayed in the children
}
