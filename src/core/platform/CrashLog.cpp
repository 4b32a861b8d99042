#include "core/platform/CrashLog.h"

#include <atomic>
#include <iterator>
#include <mutex>
#include <vector>

#if JUCE_WINDOWS
    #include <windows.h>
#else
    #include <cerrno>
    #include <climits>
    #include <csignal>
    #include <cstring>
    #include <dlfcn.h>
    #include <execinfo.h>
    #include <fcntl.h>
    #include <sys/stat.h>
    #include <unistd.h>
#endif

namespace tarnwick
{
namespace
{
std::mutex installLock;
int numInstalls = 0;                    // guarded by installLock
std::atomic<bool> logWritten { false }; // one log per process: a second fault while writing must not loop

bool isBlank (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

/** Narrows text to its non-blank middle; false when nothing is left. */
bool trim (const char*& text, size_t& length)
{
    while (length > 0 && isBlank (*text))
        ++text, --length;

    while (length > 0 && isBlank (text[length - 1]))
        --length;

    return length > 0;
}

#if JUCE_WINDOWS
//==============================================================================
juce::File logFileForFilter; // guarded by installLock while installing
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

bool writeText (const juce::File& logFile, const char* text, size_t length)
{
    if (! trim (text, length))
        return false;

    logFile.deleteFile();

    if (! logFile.create())
        return false;

    return logFile.appendText (juce::String::fromUTF8 (text, (int) length), false, false, "\r\n");
}

LONG WINAPI writeCrashLog (EXCEPTION_POINTERS* exceptionInfo)
{
    if (! logWritten.exchange (true))
    {
        const auto text = juce::SystemStats::getStackBacktrace();
        writeText (logFileForFilter, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    return previousFilter != nullptr ? previousFilter (exceptionInfo) : EXCEPTION_CONTINUE_SEARCH;
}

void install (const juce::File& logFile)
{
    logFileForFilter = logFile;

    if (const auto previous = SetUnhandledExceptionFilter (writeCrashLog); previous != writeCrashLog)
        previousFilter = previous;
}

void restore()
{
    const auto current = SetUnhandledExceptionFilter (previousFilter);

    if (current != writeCrashLog)
        SetUnhandledExceptionFilter (current); // somebody came after us and may pass crashes on to us
}

juce::String backtrace()
{
    return juce::SystemStats::getStackBacktrace();
}

#else
//==============================================================================
// Everything the signal handler touches is made before the fault: it may only call functions that are
// safe in a signal handler, so it formats and writes with plain system calls into static buffers.
constexpr int faultSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT };
constexpr int numFaultSignals = (int) std::size (faultSignals);
constexpr int mostFrames = 128;

struct sigaction previousActions[numFaultSignals];
char logPath[PATH_MAX] = {};
char backtraceText[mostFrames * 512];

/** Appends to a fixed buffer, dropping what does not fit. */
struct LineWriter
{
    char* buffer;
    size_t capacity, length = 0;

    void add (const char* text)
    {
        while (*text != 0 && length < capacity)
            buffer[length++] = *text++;
    }

    void addNumber (uintptr_t value, unsigned base)
    {
        char digits[2 * sizeof (value) * 4];
        int n = 0;

        do
            digits[n++] = "0123456789abcdef"[value % base];
        while ((value /= base) != 0);

        while (n > 0 && length < capacity)
            buffer[length++] = digits[--n];
    }
};

/** One line per named frame, innermost first, in the layout that the platform's back-trace uses elsewhere. */
size_t formatBacktrace (char* buffer, size_t capacity)
{
    void* frames[mostFrames];
    const int numFrames = ::backtrace (frames, mostFrames);
    LineWriter out { buffer, capacity };

    for (int i = 0; i < numFrames; ++i)
    {
        Dl_info info {};

        if (dladdr (frames[i], &info) == 0 || info.dli_sname == nullptr || info.dli_saddr == nullptr)
            continue;

        out.addNumber ((uintptr_t) i, 10);
        out.add (": ");

        if (info.dli_fname != nullptr && *info.dli_fname != 0)
        {
            const char* slash = std::strrchr (info.dli_fname, '/');
            out.add (slash != nullptr ? slash + 1 : info.dli_fname);
            out.add (": ");
        }

        out.add (info.dli_sname);
        out.add (" + 0x");
        out.addNumber ((uintptr_t) frames[i] - (uintptr_t) info.dli_saddr, 16);
        out.add ("\n");
    }

    return out.length;
}

void makeParentFolders (const char* path)
{
    char folder[PATH_MAX];
    const auto length = std::strlen (path);

    if (length >= sizeof (folder))
        return;

    std::memcpy (folder, path, length + 1);

    for (size_t i = 1; i < length; ++i)
    {
        if (folder[i] != '/')
            continue;

        folder[i] = 0;
        ::mkdir (folder, 0755);
        folder[i] = '/';
    }
}

bool writeAll (int fd, const char* data, size_t length)
{
    while (length > 0)
    {
        const auto written = ::write (fd, data, length);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return false;

        data += written;
        length -= (size_t) written;
    }

    return true;
}

bool writeText (const char* path, const char* text, size_t length)
{
    if (*path == 0 || ! trim (text, length))
        return false;

    makeParentFolders (path);
    ::unlink (path);

    const int fd = ::open (path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

    if (fd < 0)
        return false;

    char chunk[1024];
    size_t used = 0;
    bool ok = true;

    for (size_t i = 0; i < length && ok; ++i)
    {
        if (used + 2 > sizeof (chunk))
        {
            ok = writeAll (fd, chunk, used);
            used = 0;
        }

        if (text[i] == '\r' && i + 1 < length && text[i + 1] == '\n')
            continue; // written with the '\n' that follows

        if (text[i] == '\n')
            chunk[used++] = '\r';

        chunk[used++] = text[i];
    }

    ok = ok && writeAll (fd, chunk, used);
    return ::close (fd) == 0 && ok;
}

int indexOfSignal (int signal)
{
    for (int i = 0; i < numFaultSignals; ++i)
        if (faultSignals[i] == signal)
            return i;

    return -1;
}

/** Hands the fault to whoever handled it before us; with nobody, the signal takes its default course. */
void passOn (int signal, siginfo_t* info, void* context)
{
    const int index = indexOfSignal (signal);

    if (index >= 0)
    {
        const auto& previous = previousActions[index];

        if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr)
        {
            previous.sa_sigaction (signal, info, context);
            return;
        }

        if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN)
        {
            previous.sa_handler (signal);
            return;
        }
    }

    // Blocked while we run, so the raised signal arrives, with its default action, as soon as we return.
    struct sigaction fallback
    {
    };
    fallback.sa_handler = SIG_DFL;
    sigemptyset (&fallback.sa_mask);
    ::sigaction (signal, &fallback, nullptr);
    ::raise (signal);
}

void writeCrashLog (int signal, siginfo_t* info, void* context)
{
    if (! logWritten.exchange (true))
        writeText (logPath, backtraceText, formatBacktrace (backtraceText, sizeof (backtraceText)));

    passOn (signal, info, context);
}

bool isOurs (const struct sigaction& action)
{
    return (action.sa_flags & SA_SIGINFO) != 0 && action.sa_sigaction == writeCrashLog;
}

void install (const juce::File& logFile)
{
    logFile.getFullPathName().copyToUTF8 (logPath, sizeof (logPath));

    // The first back-trace loads the unwinder, which allocates: do that now rather than in the handler.
    void* warmUp[4];
    ::backtrace (warmUp, 4);

    struct sigaction ours
    {
    };
    ours.sa_sigaction = writeCrashLog;
    ours.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset (&ours.sa_mask);

    for (int i = 0; i < numFaultSignals; ++i)
    {
        struct sigaction previous
        {
        };

        if (::sigaction (faultSignals[i], &ours, &previous) == 0 && ! isOurs (previous))
            previousActions[i] = previous;
    }
}

void restore()
{
    for (int i = 0; i < numFaultSignals; ++i)
    {
        struct sigaction current
        {
        };

        if (::sigaction (faultSignals[i], nullptr, &current) == 0 && isOurs (current))
            ::sigaction (faultSignals[i], &previousActions[i], nullptr);
    }
}

bool writeText (const juce::File& logFile, const char* text, size_t length)
{
    return writeText (logFile.getFullPathName().toRawUTF8(), text, length);
}

juce::String backtrace()
{
    std::vector<char> text (sizeof (backtraceText));
    return juce::String::fromUTF8 (text.data(), (int) formatBacktrace (text.data(), text.size()));
}
#endif
} // namespace

void installCrashFilter (const juce::File& logFile)
{
    const std::scoped_lock lock (installLock);

    if (numInstalls++ == 0)
        install (logFile);
}

void removeCrashFilter()
{
    const std::scoped_lock lock (installLock);

    if (numInstalls > 0 && --numInstalls == 0)
        restore();
}

bool writeCrashLogText (const juce::File& logFile, const juce::String& text)
{
    return writeText (logFile, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String currentBacktrace()
{
    return backtrace();
}

} // namespace tarnwick
