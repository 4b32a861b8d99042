#include "core/platform/CrashLog.h"

#include "core/platform/Folders.h"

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
    #include <ctime>
    #include <dlfcn.h>
    #include <elf.h>
    #include <execinfo.h>
    #include <fcntl.h>
    #include <link.h>
    #include <sys/mman.h>
    #include <sys/stat.h>
    #include <unistd.h>
#endif

namespace tarnwick
{

juce::File crashLogFile()
{
    return userContentFolder().getChildFile ("crashLog");
}
namespace
{
std::mutex installLock;
int numInstalls = 0;                    // guarded by installLock
std::atomic<bool> logWritten { false }; // one log per process: a second fault while writing must not loop
std::atomic<bool> logFinished { false };

void pauseBriefly();

/** A thread that faults while another writes the log gives it a moment before the process goes down. */
void waitForTheLog()
{
    for (int i = 0; i < 200 && ! logFinished.load(); ++i)
        pauseBriefly();
}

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

void pauseBriefly()
{
    Sleep (10);
}

LONG WINAPI writeCrashLog (EXCEPTION_POINTERS* exceptionInfo)
{
    if (! logWritten.exchange (true))
    {
        const auto text = juce::SystemStats::getStackBacktrace();
        writeText (logFileForFilter, text.toRawUTF8(), text.getNumBytesAsUTF8());
        logFinished = true;
    }
    else
    {
        waitForTheLog();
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
    return juce::SystemStats::getStackBacktrace().trim();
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

/** The full symbol table of one module, read from its file on disk when a frame has no exported name:
    most of the plug-in's own functions are hidden from the dynamic linker. Mapped, not read, so that the
    handler allocates nothing; one module stays mapped at a time. Every offset in the file is checked, as
    the file may be anything. */
class ModuleSymbols
{
public:
    ~ModuleSymbols() { unmap(); }

    /** The function that holds the address, and its start; null when the module's table does not say. */
    const char* find (const Dl_info& module, uintptr_t address, uintptr_t& start)
    {
        if (! map (module))
            return nullptr;

        const auto* header = static_cast<const ElfW (Ehdr)*> (data);
        const auto loadBase = header->e_type == ET_DYN ? (uintptr_t) module.dli_fbase : 0;

        for (size_t i = 0; i < numSymbols; ++i)
        {
            const auto& symbol = symbols[i];

            if ((symbol.st_info & 0xf) != STT_FUNC || symbol.st_size == 0 || symbol.st_name >= namesSize)
                continue;

            const auto begin = loadBase + (uintptr_t) symbol.st_value;

            if (address >= begin && address - begin < symbol.st_size && names[symbol.st_name] != 0)
            {
                start = begin;
                return names + symbol.st_name;
            }
        }

        return nullptr;
    }

private:
    const void* base = nullptr;
    const void* data = nullptr;
    size_t size = 0;
    const ElfW (Sym) * symbols = nullptr;
    size_t numSymbols = 0;
    const char* names = nullptr;
    size_t namesSize = 0;

    bool fits (size_t offset, size_t length) const { return offset <= size && length <= size - offset; }

    void unmap()
    {
        if (data != nullptr)
            ::munmap (const_cast<void*> (data), size);

        data = nullptr;
        base = nullptr;
        symbols = nullptr;
        numSymbols = 0;
    }

    bool map (const Dl_info& module)
    {
        if (base == module.dli_fbase && data != nullptr)
            return symbols != nullptr;

        unmap();
        base = module.dli_fbase;

        // The main program's own name may be relative, or empty.
        const bool named = module.dli_fname != nullptr && module.dli_fname[0] == '/';
        const int fd = ::open (named ? module.dli_fname : "/proc/self/exe", O_RDONLY | O_CLOEXEC);

        if (fd < 0)
            return false;

        struct stat status
        {
        };

        if (::fstat (fd, &status) == 0 && status.st_size > (off_t) sizeof (ElfW (Ehdr)))
        {
            size = (size_t) status.st_size;
            data = ::mmap (nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);

            if (data == MAP_FAILED)
                data = nullptr;
        }

        ::close (fd);
        return data != nullptr && findTable();
    }

    bool findTable()
    {
        const auto* bytes = static_cast<const unsigned char*> (data);
        const auto* header = static_cast<const ElfW (Ehdr)*> (data);

        if (std::memcmp (bytes, ELFMAG, SELFMAG) != 0
            || header->e_ident[EI_CLASS] != (sizeof (void*) == 8 ? ELFCLASS64 : ELFCLASS32)
            || header->e_shentsize != sizeof (ElfW (Shdr))
            || ! fits (header->e_shoff, (size_t) header->e_shnum * sizeof (ElfW (Shdr))))
            return false;

        const auto* sections = reinterpret_cast<const ElfW (Shdr)*> (bytes + header->e_shoff);

        for (int i = 0; i < header->e_shnum; ++i)
        {
            const auto& table = sections[i];

            if (table.sh_type != SHT_SYMTAB || table.sh_link >= header->e_shnum
                || ! fits (table.sh_offset, table.sh_size))
                continue;

            const auto& strings = sections[table.sh_link];

            if (! fits (strings.sh_offset, strings.sh_size) || strings.sh_size == 0)
                continue;

            symbols = reinterpret_cast<const ElfW (Sym)*> (bytes + table.sh_offset);
            numSymbols = table.sh_size / sizeof (ElfW (Sym));
            names = reinterpret_cast<const char*> (bytes + strings.sh_offset);
            namesSize = strings.sh_size;
            return names[namesSize - 1] == 0;
        }

        return false;
    }
};

ModuleSymbols moduleSymbols;

/** One line per named frame, innermost first, in the layout that the platform's back-trace uses elsewhere. */
size_t formatBacktrace (char* buffer, size_t capacity)
{
    void* frames[mostFrames];
    const int numFrames = ::backtrace (frames, mostFrames);
    LineWriter out { buffer, capacity };

    for (int i = 0; i < numFrames; ++i)
    {
        Dl_info info {};

        if (dladdr (frames[i], &info) == 0)
            continue;

        if (info.dli_sname == nullptr || info.dli_saddr == nullptr)
        {
            uintptr_t start = 0;
            info.dli_sname = moduleSymbols.find (info, (uintptr_t) frames[i], start);
            info.dli_saddr = (void*) start;

            if (info.dli_sname == nullptr)
                continue;
        }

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

    // Written beside the log and renamed over it, so that a process ended while writing leaves the
    // earlier log whole.
    static constexpr char partSuffix[] = ".part";
    const size_t pathLength = std::strlen (path);
    char partPath[PATH_MAX + sizeof (partSuffix)];

    if (pathLength >= PATH_MAX)
        return false;

    std::memcpy (partPath, path, pathLength);
    std::memcpy (partPath + pathLength, partSuffix, sizeof (partSuffix));

    const int fd = ::open (partPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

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

    ok = ok && writeAll (fd, chunk, used) && ::fsync (fd) == 0;
    ok = ::close (fd) == 0 && ok && ::rename (partPath, path) == 0;

    if (! ok)
        ::unlink (partPath);

    return ok;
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

void pauseBriefly()
{
    const timespec tenMilliseconds { 0, 10'000'000 };
    ::nanosleep (&tenMilliseconds, nullptr);
}

void writeCrashLog (int signal, siginfo_t* info, void* context)
{
    if (! logWritten.exchange (true))
    {
        writeText (logPath, backtraceText, formatBacktrace (backtraceText, sizeof (backtraceText)));
        logFinished = true;
    }
    else
    {
        waitForTheLog();
    }

    passOn (signal, info, context);
}

/** A thread that overflows its stack has none left to run the handler on: the thread that installs the handler
    gets a stack of its own for signals, unless it has one already. The memory is never given back, so the stack
    stays valid for as long as the thread lives, even once the bundle is unloaded. */
void ensureSignalStack()
{
    stack_t current {};

    if (::sigaltstack (nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0)
        return;

    constexpr size_t stackSize = 256 * 1024;
    void* memory = ::mmap (nullptr, stackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

    if (memory == MAP_FAILED)
        return;

    stack_t ours {};
    ours.ss_sp = memory;
    ours.ss_size = stackSize;

    if (::sigaltstack (&ours, nullptr) != 0)
        ::munmap (memory, stackSize);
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
    ensureSignalStack();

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
    return juce::String::fromUTF8 (text.data(), (int) formatBacktrace (text.data(), text.size())).trim();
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
