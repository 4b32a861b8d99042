#pragma once

#include <juce_core/juce_core.h>

namespace tarnwick
{

/** The crash log: when the process meets a fault that nothing handles, the faulting thread's stack
    back-trace is written to a text file, which the web client uploads on the next run.

    installCrashFilter puts the filter in front of whatever the host had installed, and every crash is
    passed on to that earlier handler afterwards, so the host's own crash handling still runs. Each install
    is matched by one removeCrashFilter; the last removal puts the earlier handler back (unless someone
    has replaced ours meanwhile), so nothing points into the plug-in once it is unloaded. On Windows the
    filter is the process's unhandled-exception filter; elsewhere it handles the fault signals.

    Install and remove may be called from any thread; the filter itself runs on the crashing thread and
    writes at most one log per process.
*/
/** Where the crash log lies: "crashLog" in the user content folder. */
juce::File crashLogFile();

void installCrashFilter (const juce::File& logFile);
void removeCrashFilter();

/** Writes a back-trace as the filter does: trimmed, as 8-bit text without a byte-order mark, with "\r\n"
    for every line break, replacing any earlier file. Text that trims to nothing leaves the file as it was
    and gives false. */
bool writeCrashLogText (const juce::File& logFile, const juce::String& backtrace);

/** The current thread's back-trace in the form that the filter writes: one line per frame that has a
    symbol, innermost first, "index: module: symbol + 0xoffset". */
juce::String currentBacktrace();

} // namespace tarnwick
