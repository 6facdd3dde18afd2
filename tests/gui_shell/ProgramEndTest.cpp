// How the program itself ends, run as its own process on the simulated rack:
// a close request that had to wait for a scan, a display that goes away
// under it while its readers run, and a display it cannot open at all.

#include "ProgramProcess.h"
#include "ProgramStart.h"
#include "XWindows.h"

#include <gtest/gtest.h>


namespace
{
    const juce::StringArray probeReaders { "Reader3190", "Reader6420", "Reader6430" };

    // A display number no X server holds (no lock file, no socket), above
    // the ones OwnDisplay takes.
    juce::String deadDisplay()
    {
        for (int number = 5999; number > 4400; --number)
            if (! juce::File ("/tmp/.X" + juce::String (number) + "-lock").exists()
                && ! juce::File ("/tmp/.X11-unix/X" + juce::String (number)).exists())
                return ":" + juce::String (number);

        return {};
    }

    juce::String endOf (const ProgramProcess& p)
    {
        return WIFSIGNALED (p.waitStatus) ? "signal " + juce::String (WTERMSIG (p.waitStatus))
                                          : "status " + juce::String (WEXITSTATUS (p.waitStatus));
    }
}

// The scan holds the message thread; the close request read meanwhile must
// still end the program once the scan is over.
TEST (ProgramEnd, CloseDuringAScanEndsWithStatusZeroAfterIt)
{
    const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});

    if (display.isEmpty())
        GTEST_SKIP() << "needs a display";

    // A slow machine may end the scan between the look and the close: such a
    // start must end well too, and another is made until a close lands
    // inside the scan.
    bool closedDuringTheScan = false;

    for (int attempt = 0; attempt < 10 && ! closedDuringTheScan; ++attempt)
    {
        SCOPED_TRACE ("start " + std::to_string (attempt + 1));
        ProgramProcess program ({ "--simulate" }, display);
        ASSERT_GT (program.pid, 0);

        // the last units of the default rack are probed one after the other
        ASSERT_TRUE (messageloop::pumpUntil ([&] { return program.hasThreadStartingWith (probeReaders); }, 30000));
        ASSERT_TRUE (requestWindowClose (program.pid, 1334));
        closedDuringTheScan = program.hasThreadStartingWith (probeReaders);

        ASSERT_TRUE (program.waitForEnd (30000)) << "still running 30 s after the close";
        EXPECT_TRUE (WIFEXITED (program.waitStatus) && WEXITSTATUS (program.waitStatus) == 0) << endOf (program);
    }

    EXPECT_TRUE (closedDuringTheScan) << "every close came after the scan";
}

// With the system's shared memory used up the program draws without it and
// ends as ever: the block the framework's test of shared memory leaves then
// is not a leak of the program's.
TEST (ProgramEnd, NoSharedMemoryLeftOnTheSystemChangesNothing)
{
    const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});

    if (display.isEmpty())
        GTEST_SKIP() << "needs a display";

    // the preloaded library comes ahead of the sanitizer's runtime
    const auto sanitizer = juce::SystemStats::getEnvironmentVariable ("ASAN_OPTIONS", {});
    ProgramProcess program (std::vector<std::string> { "--simulate" },
                            { "DISPLAY=" + display.toStdString(), "LD_PRELOAD=" VESK_NO_SHARED_MEMORY,
                              "ASAN_OPTIONS=" + (sanitizer.isEmpty() ? juce::String() : sanitizer + ":").toStdString()
                                  + "verify_asan_link_order=0" },
                            true);
    ASSERT_GT (program.pid, 0);

    ASSERT_TRUE (messageloop::pumpUntil ([&] { return program.hasEnded() || mainWindowShows (program.pid, display); }, 60000));
    ASSERT_FALSE (program.hasEnded()) << endOf (program) << "\n" << program.errorFile().loadFileAsString();
    EXPECT_TRUE (children::sharedMemoryOf (program.pid).empty()) << "the program found shared memory after all";

    ASSERT_TRUE (requestWindowClose (program.pid, 1334));
    ASSERT_TRUE (program.waitForEnd (30000)) << "still running 30 s after the close";
    EXPECT_TRUE (WIFEXITED (program.waitStatus) && WEXITSTATUS (program.waitStatus) == 0) << endOf (program);
    EXPECT_FALSE (program.errorFile().loadFileAsString().contains ("LeakSanitizer")) << program.errorFile().loadFileAsString();
}

// Xlib ends the process when the display goes; the readers must be stopped
// before anything they read through is destroyed.
TEST (ProgramEnd, LosingTheDisplayEndsTheProgramWithoutACrash)
{
    OwnDisplay display;

    ASSERT_TRUE (display.name.isNotEmpty()) << "no Xvfb of its own: " << display.failure;

    ProgramProcess program ({ "--simulate" }, display.name);
    ASSERT_GT (program.pid, 0);

    // after the scan the 6460 and 6440 role readers poll their units
    ASSERT_TRUE (messageloop::pumpUntil ([&] { return program.hasThreadStartingWith ({ "Reader6460S" })
                                                      && ! program.hasThreadStartingWith (probeReaders); }, 30000))
        << (program.hasEnded() ? "ended with " + endOf (program) : "threads " + program.threadNames().joinIntoString (" "))
        << " on " << display.name;

    display.kill();

    ASSERT_TRUE (program.waitForEnd (20000)) << "still running 20 s after the display went";
    EXPECT_TRUE (WIFEXITED (program.waitStatus)) << endOf (program);
    EXPECT_NE (WEXITSTATUS (program.waitStatus), 0) << endOf (program);
}

// Without an X server there is no window to show: the program says so and
// ends with an error status instead of crashing on the missing screen.
TEST (ProgramEnd, NoDisplayToOpenEndsWithAMessageAndAnErrorStatus)
{
    const auto dead = deadDisplay();
    ASSERT_TRUE (dead.isNotEmpty());

    struct Case { const char* what; juce::String display; juce::StringArray arguments; };

    const Case cases[] =
    {
        { "a display with no server, simulated rack", dead, { "--simulate" } },
        { "no display named, simulated rack",         {},   { "--simulate" } },
        { "a display with no server, real units",     dead, {} }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProgramProcess program (c.arguments, c.display, true);
        ASSERT_GT (program.pid, 0);

        ASSERT_TRUE (program.waitForEnd (20000)) << "still running 20 s after the start";
        EXPECT_TRUE (WIFEXITED (program.waitStatus)) << endOf (program);
        EXPECT_NE (WEXITSTATUS (program.waitStatus), 0) << endOf (program);
        EXPECT_TRUE (program.errorFile().loadFileAsString().contains ("cannot open the display"))
            << program.errorFile().loadFileAsString();
    }
}

// A DISPLAY whose bytes are not UTF-8 is named in the message with those
// bytes escaped; the program neither crashes on it nor writes it raw.
TEST (ProgramEnd, ADisplayNameThatIsNotUtf8IsNamedEscaped)
{
    const auto dead = deadDisplay().toStdString();
    ASSERT_FALSE (dead.empty());

    struct Case { const char* what; std::string bytes; std::string shown; };

    const Case cases[] =
    {
        { "lone lead byte", dead + "\xe0",     dead + "\\xE0" },
        { "cut sequence",   dead + "\xe2\x82", dead + "\\xE2\\x82" },
        { "0xFF",           "\xff",            "\\xFF" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProgramProcess program (std::vector<std::string> { "--simulate" }, { "DISPLAY=" + c.bytes }, true);
        ASSERT_GT (program.pid, 0);

        ASSERT_TRUE (program.waitForEnd (20000)) << "still running 20 s after the start";
        EXPECT_TRUE (WIFEXITED (program.waitStatus) && WEXITSTATUS (program.waitStatus) == 1) << endOf (program);

        juce::MemoryBlock err;
        program.errorFile().loadFileAsData (err);
        const auto errBytes = err.getSize() == 0 ? std::string() : std::string ((const char*) err.getData(), err.getSize());

        EXPECT_NE (errBytes.find ("VeskRecall: cannot open the display \"" + c.shown + "\"\n"), std::string::npos) << errBytes;
        EXPECT_EQ (errBytes.find (c.bytes), std::string::npos) << "the bad bytes were written as they are";
    }
}
