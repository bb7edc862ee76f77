#pragma once

#include <juce_core/juce_core.h>

// The crash report "crashreport.log" in the data folder, written when the process receives a
// fatal signal (SIGFPE, SIGILL, SIGSEGV, SIGBUS, SIGABRT, SIGSYS).
//
// Everything that needs memory or the framework is done beforehand by prepare: the machine
// description and the file paths lie ready in static buffers, so the handler itself only calls
// functions that are safe in a signal handler (open, write, fsync, close, rename, backtrace into a
// pre-loaded unwinder). The report goes into a temporary file that replaces the old report once
// complete; then one prepared line on the standard error stream names the report's file. In the plug-in the handler must not end the host: after the report it hands the signal
// to the handler that was installed before it, or re-raises it with the default action. The
// standalone program ends at once by the signal that crashed it, with the signal's default action.
class QUOXCrashReport
{
public:
    static constexpr const char* kFileName = "crashreport.log";
    static constexpr int kMaxFrames = 128;

    static juce::File getReportFile (const juce::File& dataFolder);

    // Lines 1 to 16 of the report: title, hyphens, the machine's description, hyphens; each line
    // ends with carriage return and line feed.
    static juce::String buildSystemText();

    // The one line the handler writes to the standard error stream after the report, naming its
    // file (written) or saying that it could not be written there.
    static juce::String terminalLine (const juce::File& dataFolder, bool written);

    // Makes the report text and the paths ready for the data folder (message thread). Called by
    // install; tests call it alone.
    static void prepare (const juce::File& dataFolder);

    // Writes the report with the current call stack into the prepared folder. Safe inside a signal
    // handler; true when the report replaced the old one.
    static bool writeReport() noexcept;

    // Installs the handler for the six signals on the first call and counts further calls; the
    // handler is removed again (the earlier handlers restored) when uninstall has been called as
    // often as install. endProcessBySignal: the standalone program's behaviour (no earlier handler
    // is called; the process ends by the signal).
    static void install (const juce::File& dataFolder, bool endProcessBySignal);
    static void uninstall();
    static bool isInstalled();
};
