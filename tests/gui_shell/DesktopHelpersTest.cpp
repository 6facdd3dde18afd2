// What the desktop tests stand on: what a test starts ends with it, however
// the test ends, and leaves nothing behind; an X error or a server that goes
// is an answer to the test, not the end of its process.

#include "ProgramProcess.h"
#include "ProgramStart.h"
#include "XWindows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/shm.h>
#include <thread>
#include <vector>

namespace
{
    // run by the case below as a process of its own, which it then kills
    const char* const helperFile = "VESK_CHILDREN_HELPER_FILE";

    bool isRunning (pid_t pid)
    {
        // a process nobody reaps stays as a zombie: ended all the same
        const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
        return stat.isNotEmpty() && ! stat.fromLastOccurrenceOf (")", false, false).trim().startsWith ("Z");
    }
}

TEST (DesktopHelpers, AnOwnDisplayTakesConnectionsAndRemovesItsSocketAtTheEnd)
{
    juce::File socket;

    {
        OwnDisplay display ("640x480");
        ASSERT_TRUE (display.name.isNotEmpty()) << display.failure;
        socket = juce::File ("/tmp/.X11-unix/X" + juce::String (display.number));
        EXPECT_TRUE (socket.exists());

        XDesktop desktop (display.name.toStdString());
        EXPECT_TRUE (desktop.isOpen()) << "said it was ready, but takes no connection";
    }

    EXPECT_FALSE (socket.exists());
}

TEST (DesktopHelpers, AnXErrorOrAServerThatGoesIsNoEndOfTheTest)
{
    OwnDisplay display ("640x480");
    ASSERT_TRUE (display.name.isNotEmpty()) << display.failure;
    XDesktop desktop (display.name.toStdString());
    ASSERT_TRUE (desktop.isOpen());

    // an area off the screen (BadMatch)
    EXPECT_TRUE (desktop.pixels (600, 400, 100, 100).empty());
    EXPECT_EQ (desktop.pixels (0, 0, 2, 2).size(), 4u) << "the connection is not usable after an error";

    // windows that go between the reading of the tree and of their
    // properties (BadWindow)
    std::atomic<bool> stop { false };
    std::thread flicker ([&] { flickerWindows (display.name.toStdString(), stop); });

    for (int i = 0; i < 300; ++i)
    {
        int width = 0, height = 0;
        shownWindowsOf (::getpid(), display.name.toStdString(), width, height);
        EXPECT_EQ (width, 640);
    }

    stop = true;
    flicker.join();

    // the server goes: the connection is closed, not the process
    display.kill();
    EXPECT_TRUE (desktop.pixels (0, 0, 2, 2).empty());
    EXPECT_FALSE (desktop.isOpen());
    EXPECT_FALSE (desktop.hasWindowManager());
}

// Xlib calls its error handlers on whichever thread met the error: errors
// met on several threads at once, each on a connection of its own, are each
// an answer on that connection, and none ends the process.
TEST (DesktopHelpers, XErrorsOnSeveralThreadsAtOnceAreEachAnAnswerOnTheirOwnConnection)
{
    OwnDisplay display ("640x480");
    ASSERT_TRUE (display.name.isNotEmpty()) << display.failure;

    constexpr int threads = 4, rounds = 200;
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> workers;

    for (int t = 0; t < threads; ++t)
    {
        workers.emplace_back ([&display, &wrong]
        {
            XDesktop desktop (display.name.toStdString());

            for (int i = 0; i < rounds; ++i)
            {
                // an area off the screen (BadMatch), then the connection still usable
                wrong += desktop.pixels (600, 400, 100, 100).empty() ? 0 : 1;
                wrong += desktop.pixels (0, 0, 2, 2).size() == 4u ? 0 : 1;
            }
        });
    }

    for (auto& w : workers)
        w.join();

    EXPECT_EQ (wrong.load(), 0);
}

// A test killed mid-case leaves none of what it started running, and no
// socket of its display.
TEST (DesktopHelpers, WhatAKilledTestStartedEndsWithIt)
{
    const auto file = juce::File::createTempFile ("children.txt");
    juce::StringArray environment;
    for (auto** e = environ; *e != nullptr; ++e)
        environment.add (*e);
    environment.add (juce::String (helperFile) + "=" + file.getFullPathName());

    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    const auto helper = ProgramProcess::spawn ({ self, "--gtest_filter=DesktopHelpers.DISABLED_StartsChildrenAndWaits",
                                                 "--gtest_also_run_disabled_tests" }, environment);
    ASSERT_GT (helper, 0);

    juce::StringArray started;
    const auto ready = messageloop::pumpUntil ([&] { started = juce::StringArray::fromTokens (file.loadFileAsString(), false);
                                                     return started.size() == 4; }, 30000);
    ::kill (helper, SIGKILL);
    children::stop (helper);
    file.deleteFile();
    ASSERT_TRUE (ready) << "the helper did not start its children: " << started.joinIntoString (" ");

    const pid_t xvfb = started[0].getIntValue(), spinner = started[1].getIntValue(), grandchild = started[3].getIntValue();
    const auto socket = juce::File ("/tmp/.X11-unix/X" + started[2]);

    EXPECT_TRUE (messageloop::pumpUntil ([&] { return ! isRunning (xvfb) && ! isRunning (spinner) && ! isRunning (grandchild)
                                                      && ! socket.exists(); }, 10000))
        << (isRunning (xvfb) ? " Xvfb runs;" : "") << (isRunning (spinner) ? " a busy loop runs;" : "")
        << (isRunning (grandchild) ? " a busy loop's own child runs;" : "") << (socket.exists() ? " the socket is left" : "");
}

// The program draws through shared memory segments that only it removes: a
// killed one's would stay on the system for good, and the suite kills
// hundreds (a full table leaves the programs after them without any).
TEST (DesktopHelpers, AKilledProgramLeavesNoSharedMemoryBehind)
{
    // a system whose table is full gives the program none to leave
    if (const auto probe = ::shmget (IPC_PRIVATE, 4096, IPC_CREAT | 0600); probe < 0)
        GTEST_SKIP() << "the system gives no shared memory segment: " << std::strerror (errno);
    else
        ::shmctl (probe, IPC_RMID, nullptr);

    OwnDisplay display;
    ASSERT_TRUE (display.name.isNotEmpty()) << display.failure;

    std::vector<int> segments;

    {
        ProgramProcess program ({ "--simulate" }, display.name);
        ASSERT_GT (program.pid, 0);
        ASSERT_TRUE (messageloop::pumpUntil ([&] { return mainWindowShows (program.pid, display.name); }, 60000));
        ASSERT_TRUE (messageloop::pumpUntil ([&] { segments = children::sharedMemoryOf (program.pid);
                                                   return ! segments.empty(); }, 10000))
            << "the program drew its window without shared memory";
    }

    const auto left = [&]
    {
        int count = 0;
        shmid_ds state {};
        for (auto id : segments)
            count += ::shmctl (id, IPC_STAT, &state) == 0 ? 1 : 0;
        return count;
    };

    // a segment goes once the display server has let go of it as well
    EXPECT_TRUE (messageloop::pumpUntil ([&] { return left() == 0; }, 10000))
        << left() << " of the " << segments.size() << " segments the killed program made are still there";
}

TEST (DesktopHelpers, DISABLED_StartsChildrenAndWaits)
{
    const auto file = juce::SystemStats::getEnvironmentVariable (helperFile, {});

    if (file.isEmpty())
        GTEST_SKIP() << "run by WhatAKilledTestStartedEndsWithIt";

    OwnDisplay display ("640x480");
    ASSERT_TRUE (display.name.isNotEmpty()) << display.failure;

    // a loop that starts a loop of its own: one the test did not start itself
    const auto spinner = ProgramProcess::spawn ({ "sh", "-c", "sh -c 'while :; do :; done' & echo $! > \"$0\"; wait",
                                                  file + ".inner" }, {});
    ASSERT_GT (spinner, 0);
    const auto inner = juce::File (file + ".inner");
    ASSERT_TRUE (messageloop::pumpUntil ([&] { return inner.loadFileAsString().trim().isNotEmpty(); }, 10000));
    const auto grandchild = inner.loadFileAsString().trim();
    inner.deleteFile();

    juce::File (file).replaceWithText (juce::String (display.pid) + " " + juce::String (spinner) + " "
                                       + juce::String (display.number) + " " + grandchild);
    messageloop::pump (60000);      // until killed
}
