#include "processor/QUOXCrashReport.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

#include <execinfo.h>
#include <ctime>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace
{
constexpr int kSignals[] = { SIGFPE, SIGILL, SIGSEGV, SIGBUS, SIGABRT, SIGSYS };
constexpr int kNumSignals = (int) (sizeof (kSignals) / sizeof (kSignals[0]));
constexpr size_t kTextCapacity = 16384;
constexpr size_t kPathCapacity = 4096;
const char kHyphens[] = "------------------------------------------------------";
const char kLineEnd[] = "\r\n";

// Two slots, so that a signal arriving while prepare runs always finds one whole set.
struct PreparedReport
{
    char systemText[kTextCapacity] {};
    size_t systemTextLength = 0;
    char path[kPathCapacity] {};
    char temporaryPath[kPathCapacity + 32] {};
    // The line for the terminal, one for a report written and one for a report that failed.
    char writtenLine[kPathCapacity + 128] {};
    size_t writtenLineLength = 0;
    char failedLine[kPathCapacity + 128] {};
    size_t failedLineLength = 0;
    bool valid = false;
};
PreparedReport preparedSlots[2];
std::atomic<int> activeSlot { -1 };

std::mutex installMutex;
int installCount = 0;
bool endProcessAfterReport = false;
struct sigaction previousActions[kNumSignals];
std::atomic<bool> handling { false };
std::atomic<bool> reportFinished { false };

// A second thread that crashes while the first writes the report waits for it (at most about two
// seconds, in case the writer itself is stuck), so that ending the process does not cut it off.
// After a crash that the host's handler survived, the next one gets its own report.
void rearm() noexcept
{
    reportFinished.store (false);
    handling.store (false);
}

void waitForTheReport() noexcept
{
    const struct timespec step { 0, 1000000 };
    for (int i = 0; i < 2000 && ! reportFinished.load(); ++i)
        ::nanosleep (&step, nullptr);
}

void writeAll (int fd, const char* data, size_t size) noexcept
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        size -= (size_t) written;
    }
}

void writeText (int fd, const char* text) noexcept
{
    writeAll (fd, text, std::strlen (text));
}

void writeHex (int fd, uintptr_t value) noexcept
{
    char digits[2 + 2 * sizeof (value)];
    size_t n = sizeof (digits);
    do
    {
        digits[--n] = "0123456789abcdef"[value & 0xf];
        value >>= 4;
    } while (value != 0 && n > 2);
    digits[--n] = 'x';
    digits[--n] = '0';
    writeAll (fd, digits + n, sizeof (digits) - n);
}

// One frame as the system's symbolised back-trace gives it, through a non-blocking pipe so that
// the text can end with carriage return and line feed; the bare address when no pipe is to be had.
void writeFrame (int fd, void* frame, const int pipeFds[2]) noexcept
{
    if (pipeFds[0] >= 0)
    {
        backtrace_symbols_fd (&frame, 1, pipeFds[1]);
        char buffer[4096];
        size_t length = 0;
        for (;;)
        {
            const auto got = ::read (pipeFds[0], buffer + length, sizeof (buffer) - length);
            if (got <= 0)
                break;
            length += (size_t) got;
            if (length == sizeof (buffer))
            {
                writeAll (fd, buffer, length);
                length = 0;
            }
        }
        while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r'))
            --length;
        writeAll (fd, buffer, length);
    }
    else
    {
        writeHex (fd, reinterpret_cast<uintptr_t> (frame));
    }
    writeText (fd, kLineEnd);
}

void copyText (char* destination, size_t capacity, const char* source, size_t& length)
{
    length = juce::jmin (std::strlen (source), capacity - 1);
    std::memcpy (destination, source, length);
    destination[length] = 0;
}

void handleSignal (int signalNumber, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    // A fault inside the report itself (or a second thread crashing meanwhile) writes no second one.
    const bool first = ! handling.exchange (true);
    if (first)
    {
        const bool written = QUOXCrashReport::writeReport();
        // One line on the terminal says where the report went; all else goes to the report.
        if (const int index = activeSlot.load(); index >= 0 && preparedSlots[index].valid)
        {
            const auto& slot = preparedSlots[index];
            if (written)
                writeAll (STDERR_FILENO, slot.writtenLine, slot.writtenLineLength);
            else
                writeAll (STDERR_FILENO, slot.failedLine, slot.failedLineLength);
        }
        reportFinished.store (true);
    }
    else
    {
        waitForTheReport();
    }

    // The standalone program hands the signal to nobody: it ends by it, so that the shell or the
    // parent sees which signal ended it (SIGKILL would hide that, and a shell would print only
    // "Killed").
    for (int i = 0; i < kNumSignals && ! endProcessAfterReport; ++i)
    {
        if (kSignals[i] != signalNumber)
            continue;
        const auto& previous = previousActions[i];
        if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr)
        {
            errno = savedErrno;
            previous.sa_sigaction (signalNumber, info, context);
            // The host's handler came back: it survived.
            if (first)
                rearm();
            return;
        }
        if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler != nullptr)
        {
            errno = savedErrno;
            previous.sa_handler (signalNumber);
            if (first)
                rearm();
            return;
        }
    }
    // No earlier handler, or the standalone program: the default action ends the process once this
    // handler returns (the signal stays blocked until then, and a fault repeats its instruction).
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset (&defaultAction.sa_mask);
    ::sigaction (signalNumber, &defaultAction, nullptr);
    ::raise (signalNumber);
    errno = savedErrno;
}
} // namespace

juce::File QUOXCrashReport::getReportFile (const juce::File& dataFolder)
{
    return dataFolder.getChildFile (kFileName);
}

juce::String QUOXCrashReport::buildSystemText()
{
    using S = juce::SystemStats;
    const auto yesNo = [] (bool value) { return juce::String (value ? "YES" : "No"); };
    juce::StringArray lines;
    lines.add ("QUOXQuillmoth2 Crash File");
    lines.add (kHyphens);
    lines.add ("ComputerName: " + S::getComputerName());
    lines.add ("JuceVersion: " + S::getJUCEVersion());
    lines.add ("OperatingSystemType: " + juce::String ((int) S::getOperatingSystemType()));
    lines.add ("OperatingSystemName: " + S::getOperatingSystemName());
    lines.add ("OperatingSystem64Bit: " + yesNo (S::isOperatingSystem64Bit()));
    lines.add ("CpuModel: " + S::getCpuModel());
    lines.add ("CpuSpeedInMegaherz: " + juce::String (S::getCpuSpeedInMegahertz()));
    lines.add ("NumCpus: " + juce::String (S::getNumCpus()));
    lines.add ("NumPhysicalCpus: " + juce::String (S::getNumPhysicalCpus()));
    lines.add ("SSE2: " + yesNo (S::hasSSE2()));
    lines.add ("SSE3: " + yesNo (S::hasSSE3()));
    lines.add ("AVX: " + yesNo (S::hasAVX()));
    lines.add ("AVX2: " + yesNo (S::hasAVX2()));
    lines.add (kHyphens);
    return lines.joinIntoString (kLineEnd) + kLineEnd;
}

juce::String QUOXCrashReport::terminalLine (const juce::File& dataFolder, bool written)
{
    const auto path = getReportFile (dataFolder).getFullPathName();
    return written ? "Quillmoth2 crashed; the crash report is in " + path + "\n"
                   : "Quillmoth2 crashed; no crash report could be written to " + path + "\n";
}

void QUOXCrashReport::prepare (const juce::File& dataFolder)
{
    // The first back-trace loads the unwinder, which allocates; it must not happen in the handler.
    void* warmUp[2];
    backtrace (warmUp, 2);

    const int next = activeSlot.load() == 0 ? 1 : 0;
    auto& slot = preparedSlots[next];
    size_t length = 0;
    copyText (slot.systemText, sizeof (slot.systemText), buildSystemText().toRawUTF8(), slot.systemTextLength);
    const auto path = getReportFile (dataFolder).getFullPathName();
    copyText (slot.path, sizeof (slot.path), path.toRawUTF8(), length);
    const auto temporary = path + ".tmp";
    copyText (slot.temporaryPath, sizeof (slot.temporaryPath), temporary.toRawUTF8(), length);
    copyText (slot.writtenLine, sizeof (slot.writtenLine), terminalLine (dataFolder, true).toRawUTF8(), slot.writtenLineLength);
    copyText (slot.failedLine, sizeof (slot.failedLine), terminalLine (dataFolder, false).toRawUTF8(), slot.failedLineLength);
    slot.valid = path.getNumBytesAsUTF8() < kPathCapacity - 8;
    activeSlot.store (next);
}

bool QUOXCrashReport::writeReport() noexcept
{
    const int index = activeSlot.load();
    if (index < 0 || ! preparedSlots[index].valid)
        return false;
    const auto& slot = preparedSlots[index];

    const int fd = ::open (slot.temporaryPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;

    writeAll (fd, slot.systemText, slot.systemTextLength);

    void* frames[kMaxFrames];
    const int numFrames = backtrace (frames, kMaxFrames);
    int pipeFds[2] = { -1, -1 };
    if (::pipe2 (pipeFds, O_NONBLOCK | O_CLOEXEC) != 0)
        pipeFds[0] = pipeFds[1] = -1;
    for (int i = 0; i < numFrames; ++i)
        writeFrame (fd, frames[i], pipeFds);
    if (pipeFds[0] >= 0)
    {
        ::close (pipeFds[0]);
        ::close (pipeFds[1]);
    }
    writeText (fd, kLineEnd);

    writeText (fd, kHyphens);
    writeText (fd, kLineEnd);
    writeText (fd, kLineEnd);
    writeText (fd, kHyphens);
    writeText (fd, kLineEnd);

    const bool synced = ::fsync (fd) == 0;
    const bool closed = ::close (fd) == 0;
    if (! synced || ! closed || ::rename (slot.temporaryPath, slot.path) != 0)
    {
        ::unlink (slot.temporaryPath);
        return false;
    }
    return true;
}

void QUOXCrashReport::install (const juce::File& dataFolder, bool endProcessBySignal)
{
    const std::lock_guard<std::mutex> lock (installMutex);
    prepare (dataFolder);
    endProcessAfterReport = endProcessBySignal;
    if (installCount++ > 0)
        return;

    rearm();
    for (int i = 0; i < kNumSignals; ++i)
    {
        struct sigaction action {};
        action.sa_sigaction = handleSignal;
        sigemptyset (&action.sa_mask);
        // Without SA_RESTART, as the handler always was; SA_ONSTACK uses an alternate stack where
        // the thread has one, so that a stack overflow can still be reported.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        ::sigaction (kSignals[i], &action, &previousActions[i]);
    }
}

void QUOXCrashReport::uninstall()
{
    const std::lock_guard<std::mutex> lock (installMutex);
    if (installCount == 0 || --installCount > 0)
        return;
    for (int i = 0; i < kNumSignals; ++i)
    {
        // Only our own handler is taken back; one installed later on top of it stays.
        struct sigaction current {};
        if (::sigaction (kSignals[i], nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) != 0
            && current.sa_sigaction == handleSignal)
            ::sigaction (kSignals[i], &previousActions[i], nullptr);
    }
}

bool QUOXCrashReport::isInstalled()
{
    const std::lock_guard<std::mutex> lock (installMutex);
    return installCount > 0;
}
