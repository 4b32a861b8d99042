/*
 * Checks the crash log's text, the trace format and the hand-over of the SIGSEGV handler inside
 * the test process, then real faults in a child program, since a fault here would end the tests
 * themselves. The child leaves its log in the content folder, where the parent reads it after
 * waiting for the child to end. How the child ended shows whether the fault was passed on after
 * logging.
 */
#include "core/platform/CrashLog.h"
#include "core/platform/Folders.h"
#include "support/ChildProgram.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

namespace tarnwick
{
namespace
{
class CrashLog : public testing::Test
{
protected:
    juce::File log = userContentFolder().getChildFile ("crashLog");

    // Everything userContentFolder() holds is deleted before and after each test, so it has to be
    // a folder kept for tests.
    void SetUp() override { userContentFolder().deleteRecursively(); }
    void TearDown() override { userContentFolder().deleteRecursively(); }

    juce::MemoryBlock bytesOf (const juce::File& file) const
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }
};

// Looks at the raw bytes, because decoding a file to a string can drop a byte-order mark. An empty
// block passes, so callers check the size separately.
bool hasOnlyCrlfBreaksAndNoByteOrderMark (const juce::MemoryBlock& bytes)
{
    const auto* text = static_cast<const unsigned char*> (bytes.getData());
    const auto size = bytes.getSize();

    if (size >= 3 && text[0] == 0xef && text[1] == 0xbb && text[2] == 0xbf)
        return false;

    // Each break must be a complete pair: "a\nb" fails because no carriage return precedes the
    // newline, and a carriage return as the last byte fails too.
    for (size_t i = 0; i < size; ++i)
        if ((text[i] == '\n') != (i > 0 && text[i - 1] == '\r')
            || (text[i] == '\r' && (i + 1 == size || text[i + 1] != '\n')))
            return false;

    return true;
}

// With a null new action, sigaction reports the current one and changes nothing.
struct sigaction currentSegvAction()
{
    struct sigaction current
    {
    };
    ::sigaction (SIGSEGV, nullptr, &current);
    return current;
}

void ownSegvHandler (int) {}
} // namespace

TEST_F (CrashLog, WritesTheTrimmedTraceWithCrlfLineEndsAndNoByteOrderMark)
{
    ASSERT_TRUE (writeCrashLogText (log, "an older and much longer trace\nthat the next one replaces\n"));
    // The input mixes both kinds of line end: a break that is already CRLF must not gain a second
    // carriage return.
    ASSERT_TRUE (writeCrashLogText (log, "  \n0: libc.so.6: raise + 0x1a\n1: main + 0x2\r\n2: _start + 0x0\n\n"));

    const auto bytes = bytesOf (log);
    EXPECT_EQ (bytes.toString(), "0: libc.so.6: raise + 0x1a\r\n1: main + 0x2\r\n2: _start + 0x0");
    EXPECT_TRUE (hasOnlyCrlfBreaksAndNoByteOrderMark (bytes));
}

TEST_F (CrashLog, ATraceThatTrimsToNothingLeavesTheEarlierLog)
{
    ASSERT_TRUE (writeCrashLogText (log, "0: earlier + 0x1"));

    for (const auto* blank : { "", " \r\n\t " })
        EXPECT_FALSE (writeCrashLogText (log, blank));

    EXPECT_EQ (log.loadFileAsString(), "0: earlier + 0x1");
}

TEST_F (CrashLog, TracesNameEachFrameWithItsIndexSymbolAndOffset)
{
    const auto lines = juce::StringArray::fromLines (currentBacktrace());
    ASSERT_FALSE (lines.isEmpty());

    for (const auto& line : lines)
    {
        // "1: main + 0x2" gives "1" and "2". The symbol part may itself contain ": ", so the index
        // ends at the first one and the offset starts after the last " + 0x". JUCE returns the
        // whole string when the separator is missing, hence the separate contains check below.
        const auto number = line.upToFirstOccurrenceOf (": ", false, false);
        const auto offset = line.fromLastOccurrenceOf (" + 0x", false, false);

        EXPECT_TRUE (number.containsOnly ("0123456789") && number.isNotEmpty()) << line;
        EXPECT_TRUE (offset.containsOnly ("0123456789abcdef") && offset.isNotEmpty()) << line;
        EXPECT_TRUE (line.contains (" + 0x")) << line;
    }
}

TEST_F (CrashLog, PutsTheEarlierHandlerBackAfterTheLastRemoval)
{
    struct sigaction own
    {
    };
    own.sa_handler = ownSegvHandler;
    sigemptyset (&own.sa_mask);
    // Keeps the action the test process had, which the last line puts back. The checks in between
    // are EXPECTs, which carry on after a failure, so that line is still reached.
    struct sigaction before
    {
    };
    ::sigaction (SIGSEGV, &own, &before);

    installCrashFilter (log);
    // Installs are counted, so two need two removals. The handler to restore is the one found by
    // the first install; saving again here would record the filter itself as the earlier handler.
    installCrashFilter (log); // a second shared data while the first is still going
    EXPECT_NE (currentSegvAction().sa_handler, ownSegvHandler);

    removeCrashFilter();
    EXPECT_NE (currentSegvAction().sa_handler, ownSegvHandler);

    removeCrashFilter();
    EXPECT_EQ (currentSegvAction().sa_handler, ownSegvHandler);

    // A handler installed after ours is left in place.
    installCrashFilter (log);
    struct sigaction later
    {
    };
    later.sa_handler = SIG_IGN;
    sigemptyset (&later.sa_mask);
    ::sigaction (SIGSEGV, &later, nullptr);
    removeCrashFilter();
    EXPECT_EQ (currentSegvAction().sa_handler, SIG_IGN);

    ::sigaction (SIGSEGV, &before, nullptr);
}

//==============================================================================
namespace
{
// The defaults also describe a child that never started: neither exited nor ended by a signal.
struct ChildResult
{
    bool exited = false;
    int status = -1, signal = 0;
};

ChildResult runCrashChild (const juce::StringArray& arguments)
{
    juce::StringArray command (TARNWICK_CRASH_CHILD);
    command.addArray (arguments);
    const pid_t pid = startChildProgram (command);

    if (pid == 0)
        return {};

    int state = 0;
    waitpid (pid, &state, 0);
    // The exit status means something only after a normal exit, and the signal number only after a
    // signal, so each is read behind its own test.
    return { WIFEXITED (state), WIFEXITED (state) ? WEXITSTATUS (state) : -1,
             WIFSIGNALED (state) ? WTERMSIG (state) : 0 };
}
} // namespace

TEST_F (CrashLog, AFaultingHostLeavesALogAndItsOwnHandlerStillRuns)
{
    // The marker lies beside the content folder, out of TearDown's reach, so the test deletes it
    // itself, beforehand too, so that an old one cannot pass for a new one.
    const auto marker = userContentFolder().getSiblingFile ("marker");
    marker.deleteFile();

    const auto result = runCrashChild ({ "shared", "own", marker.getFullPathName() });

    EXPECT_TRUE (result.exited);
    EXPECT_EQ (result.status, 42) << "the host's own handler did not finish the crash";
    EXPECT_EQ (marker.loadFileAsString(), "ran");

    const auto bytes = bytesOf (log);
    EXPECT_GT (bytes.getSize(), 0u);
    EXPECT_TRUE (hasOnlyCrlfBreaksAndNoByteOrderMark (bytes));
    EXPECT_TRUE (bytes.toString().contains ("\r\n")) << bytes.toString();
    marker.deleteFile();
}

TEST_F (CrashLog, AFaultWithNoEarlierHandlerStillEndsTheProcessAsAFault)
{
    // With no handler to pass the fault to, the process must still die of SIGSEGV; a plain exit
    // would hide the crash from whoever started it.
    const auto result = runCrashChild ({ "shared", "none", "/dev/null" });

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Here the sanitizer's own handler was there first: it reports the fault and ends the process itself.
    EXPECT_TRUE (! result.exited || result.status != 0);
#else
    EXPECT_FALSE (result.exited);
    EXPECT_EQ (result.signal, SIGSEGV);
#endif
    EXPECT_GT (log.getSize(), 0);
}

TEST_F (CrashLog, AStackOverflowOnTheThreadThatTookTheSharedDataLeavesALog)
{
    // A handler cannot run on a stack that is used up. An alternate signal stack belongs to the
    // one thread that set it, so the thread that overflows matters here.
    const auto result = runCrashChild ({ "overflow", "none", "/dev/null" });

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    EXPECT_TRUE (! result.exited || result.status != 0);
#else
    EXPECT_FALSE (result.exited);
    EXPECT_EQ (result.signal, SIGSEGV);
    EXPECT_GT (log.getSize(), 0) << "the handler ran on a stack of its own";
    EXPECT_TRUE (hasOnlyCrlfBreaksAndNoByteOrderMark (bytesOf (log)));
#endif
}

// Enabled once the plug-in's entry makes a processor that takes the shared data, as every processor does.
TEST_F (CrashLog, AHostThatLoadsTheBundleAndFaultsLeavesALog)
{
    const auto marker = userContentFolder().getSiblingFile ("marker");
    const auto result = runCrashChild ({ "bundle", "own", marker.getFullPathName(), TARNWICK_VST3_BUNDLE });

    EXPECT_EQ (result.status, 42);
    EXPECT_EQ (marker.loadFileAsString(), "ran");
    EXPECT_TRUE (hasOnlyCrlfBreaksAndNoByteOrderMark (bytesOf (log)));
    EXPECT_GT (log.getSize(), 0);
    marker.deleteFile();
}

} // namespace tarnwick
