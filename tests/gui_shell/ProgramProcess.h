#pragma once

// The real program as a child process, for what only a whole process shows:
// how it ends.

#include "RackHarness.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

//==============================================================================
/** Every process a test starts lives no longer than the test: it runs in a
    process group of its own (a jassert's SIGTRAP to its group stays there,
    and ending it ends what it started), and the kernel sends it deathSignal
    when the test process ends, however it ends (a SIGKILL included).

    The kernel sends that signal when the *thread* that started the child
    ends: start children from the main thread only. */
namespace children
{
    /** The write end of a pipe to the reaper, a process of its own that
        outlives the test: it is told of every child's group as the child
        starts and goes, and when the pipe closes (the test has ended, however)
        it ends the groups still open, with what their children started:
        SIGTERM, and SIGKILL to what is left 5 s later. */
    inline int reaper()
    {
        static const int pipeEnd = []
        {
            int ends[2];

            if (::pipe2 (ends, O_CLOEXEC) != 0)
                return -1;

            const auto pid = ::fork();

            if (pid == 0)
            {
                // only async-signal-safe calls here: the test has threads
                ::setsid();
                if (ends[0] > 0)
                    ::close_range (0, (unsigned) ends[0] - 1, 0);

                ::close_range ((unsigned) ends[0] + 1, ~0u, 0);

                pid_t groups[1024];
                int count = 0;

                for (pid_t g = 0; ::read (ends[0], &g, sizeof g) == (ssize_t) sizeof g;)
                {
                    if (g > 0 && count < 1024)
                        groups[count++] = g;

                    for (int i = 0; g < 0 && i < count; ++i)
                        if (groups[i] == -g)
                            groups[i--] = groups[--count];
                }

                for (int i = 0; i < count; ++i)
                    ::kill (-groups[i], SIGTERM);

                for (int tenths = 0; tenths < 50; ++tenths)
                {
                    bool left = false;

                    for (int i = 0; i < count; ++i)
                        left = left || ::kill (-groups[i], 0) == 0;

                    if (! left)
                        ::_exit (0);

                    const timespec tenth { 0, 100000000 };
                    ::nanosleep (&tenth, nullptr);
                }

                for (int i = 0; i < count; ++i)
                    ::kill (-groups[i], SIGKILL);

                ::_exit (0);
            }

            ::close (ends[0]);

            if (pid < 0)
            {
                ::close (ends[1]);
                return -1;
            }

            return ends[1];
        }();

        return pipeEnd;
    }

    /** Tells the reaper of a group (negative: that it is gone). */
    inline void tellReaper (pid_t group)
    {
        if (reaper() >= 0)
            while (::write (reaper(), &group, sizeof group) < 0 && errno == EINTR) {}
    }

    /** argv[0] as posix_spawnp would find it, through the test's own PATH. */
    inline std::string pathOf (const juce::String& program)
    {
        if (program.containsChar ('/'))
            return program.toStdString();

        for (auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin"), ":", {}))
        {
            const auto candidate = juce::File (folder).getChildFile (program).getFullPathName().toStdString();

            if (::access (candidate.c_str(), X_OK) == 0)
                return candidate;
        }

        return {};
    }

    /** Starts a program with exactly this environment, its stderr into errors
        and its stdout into output when those are given, and passFd (when not
        -1) as its descriptor 3; -1 when it could not be started. */
    inline pid_t start (std::vector<std::string> argStrings, std::vector<std::string> envStrings,
                        const juce::File& errors, const juce::File& output, int deathSignal, int passFd)
    {
        if (argStrings.empty())
            return -1;

        const auto path = pathOf (juce::String::fromUTF8 (argStrings[0].data(), (int) argStrings[0].size()));

        if (path.empty())
            return -1;

        // everything the child needs is made before the fork: after it, in a
        // process with threads, only async-signal-safe calls are allowed
        std::vector<char*> args, env;
        for (auto& a : argStrings)  args.push_back (a.data());
        for (auto& e : envStrings)  env.push_back (e.data());
        args.push_back (nullptr);
        env.push_back (nullptr);

        const auto errorPath = errors == juce::File() ? std::string() : errors.getFullPathName().toStdString();
        const auto outputPath = output == juce::File() ? std::string() : output.getFullPathName().toStdString();
        const auto parent = ::getpid();
        reaper();   // before the fork: the child must not start it

        const auto child = ::fork();

        if (child == 0)
        {
            ::setpgid (0, 0);
            ::prctl (PR_SET_PDEATHSIG, deathSignal);

            // the test may have ended before the line above took effect
            if (::getppid() != parent)
                ::_exit (127);

            sigset_t none;
            ::sigemptyset (&none);
            ::sigprocmask (SIG_SETMASK, &none, nullptr);
            ::signal (SIGTERM, SIG_DFL);
            ::signal (SIGPIPE, SIG_DFL);

            const auto redirect = [] (const std::string& file, int to)
            {
                if (file.empty())
                    return;

                const auto fd = ::open (file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

                if (fd >= 0 && fd != to)
                {
                    ::dup2 (fd, to);
                    ::close (fd);
                }
            };

            redirect (errorPath, STDERR_FILENO);
            redirect (outputPath, STDOUT_FILENO);

            if (passFd == 3)
                ::fcntl (3, F_SETFD, 0);
            else if (passFd >= 0)
                ::dup2 (passFd, 3);

            // no descriptor of the test's (a pipe's end kept open by a child
            // would keep its reader waiting)
            ::close_range (passFd >= 0 ? 4 : 3, ~0u, 0);

            ::execve (path.c_str(), args.data(), env.data());
            ::_exit (127);
        }

        if (child < 0)
            return -1;

        ::setpgid (child, child);   // as the child does: whichever runs first
        tellReaper (child);
        return child;
    }

    inline pid_t start (const juce::StringArray& argv, const juce::StringArray& environment,
                        const juce::File& errors, const juce::File& output, int deathSignal, int passFd)
    {
        std::vector<std::string> argStrings, envStrings;
        for (auto& a : argv)        argStrings.push_back (a.toStdString());
        for (auto& e : environment) envStrings.push_back (e.toStdString());

        return start (std::move (argStrings), std::move (envStrings), errors, output, deathSignal, passFd);
    }

    /** The System V shared memory segments a process made, by id. */
    inline std::vector<int> sharedMemoryOf (pid_t pid)
    {
        std::vector<int> ids;
        std::ifstream segments ("/proc/sysvipc/shm");
        std::string line;
        std::getline (segments, line);   // the column names

        while (std::getline (segments, line))
        {
            std::istringstream fields (line);
            long long key = 0, size = 0;
            int id = -1, perms = 0;
            pid_t creator = 0;

            if (fields >> key >> id >> perms >> size >> creator && creator == pid)
                ids.push_back (id);
        }

        return ids;
    }

    /** Removes the shared memory segments a process made. The framework draws
        its windows through such segments and removes one only as it frees the
        image: those of a program killed stay on the system until it restarts,
        and a suite that kills hundreds fills the system's table. Call it while
        the process is still unreaped, so that no other can hold its number. */
    inline void removeSharedMemoryOf (pid_t pid)
    {
        for (auto id : sharedMemoryOf (pid))
            ::shmctl (id, IPC_RMID, nullptr);   // gone once the display lets go of it too
    }

    /** Reaps the child if it has ended, first ending whatever is left of its
        group (the group's number cannot be taken by another process while
        its leader is unreaped) and removing what it left in shared memory. */
    inline bool reapIfEnded (pid_t pid, int& status)
    {
        siginfo_t info {};

        if (::waitid (P_PID, (id_t) pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != pid)
            return false;

        ::kill (-pid, SIGKILL);
        tellReaper (-pid);
        removeSharedMemoryOf (pid);

        while (::waitpid (pid, &status, 0) < 0 && errno == EINTR) {}
        return true;
    }

    /** Ends a child that has not been reaped, and its group: with signal
        first and SIGKILL when that has not ended it within boundMs. True
        when it ended of the first signal. */
    inline bool stop (pid_t pid, int signal = SIGKILL, int boundMs = 0)
    {
        if (pid <= 0)
            return true;

        int status = 0;

        if (signal != SIGKILL)
        {
            ::kill (-pid, signal);

            for (auto end = juce::Time::getMillisecondCounter() + (juce::uint32) boundMs;
                 juce::Time::getMillisecondCounter() < end; )
            {
                if (reapIfEnded (pid, status))
                    return true;

                ::usleep (10000);
            }
        }

        ::kill (-pid, SIGKILL);

        siginfo_t info {};
        while (::waitid (P_PID, (id_t) pid, &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {}

        reapIfEnded (pid, status);
        return signal == SIGKILL;
    }
}

//==============================================================================
class ProgramProcess
{
public:
    /** Starts the program with these arguments, a scratch HOME of its own and
        the given display (none when empty); its stderr goes to errorFile()
        and its stdout to outputFile() when asked for. */
    ProgramProcess (const juce::StringArray& arguments, const juce::String& display, bool keepErrors = false)
        : ProgramProcess (toBytes (arguments), display.isEmpty() ? std::vector<std::string>()
                                                                 : std::vector<std::string> { ("DISPLAY=" + display).toStdString() },
                          keepErrors)
    {
    }

    /** The same with the arguments as raw bytes, which need not be text, and
        the environment's DISPLAY (none unless given) and other values added
        as "NAME=bytes", in place of the test's own. */
    ProgramProcess (const std::vector<std::string>& arguments, const std::vector<std::string>& environmentAdded, bool keepErrors)
    {
        std::vector<std::string> environment;

        // the test's own environment, but for what the program must not share
        // and what is given in its place
        const auto replaced = [&] (const char* entry)
        {
            for (auto& added : environmentAdded)
                if (const auto name = added.substr (0, added.find ('=') + 1); std::strncmp (entry, name.c_str(), name.size()) == 0)
                    return true;

            return false;
        };

        for (auto** e = environ; *e != nullptr; ++e)
            if (std::strncmp (*e, "HOME=", 5) != 0 && std::strncmp (*e, "DISPLAY=", 8) != 0 && ! replaced (*e))
                environment.push_back (*e);

        environment.push_back ("HOME=" + home.folder.getFullPathName().toStdString());
        environment.insert (environment.end(), environmentAdded.begin(), environmentAdded.end());

        std::vector<std::string> argv { VESK_PROGRAM };
        argv.insert (argv.end(), arguments.begin(), arguments.end());
        pid = children::start (std::move (argv), std::move (environment), keepErrors ? errorFile() : juce::File(),
                               keepErrors ? outputFile() : juce::File(), SIGKILL, -1);
    }

    static std::vector<std::string> toBytes (const juce::StringArray& strings)
    {
        std::vector<std::string> bytes;
        for (auto& s : strings)
            bytes.push_back (s.toStdString());
        return bytes;
    }

    juce::File errorFile() const    { return home.folder.getChildFile ("stderr.txt"); }
    juce::File outputFile() const   { return home.folder.getChildFile ("stdout.txt"); }

    ~ProgramProcess()
    {
        if (pid > 0 && ! hasEnded())
            children::stop (pid);

        // where its stderr went to the test's own, ctest saw its assertions
        const auto fired = assertionsIn (errorFile());

        if (! fired.isEmpty())
        {
            std::cerr << "the program under test: " << fired.joinIntoString ("\n").toStdString() << std::endl;
            ADD_FAILURE() << "the program under test failed an assertion: " << fired.joinIntoString ("; ");
        }
    }

    /** The lines of a failed jassert or a leak report in what a program wrote. */
    static juce::StringArray assertionsIn (const juce::File& errors)
    {
        juce::StringArray found;

        for (auto& line : juce::StringArray::fromLines (errors.loadFileAsString()))
            if (line.contains ("JUCE Assertion failure in") || line.contains ("Leaked objects detected"))
                found.add (line);

        return found;
    }

    /** Starts any program (see children::start), its stderr into errors and
        its stdout into output when those are given; -1 when it could not be
        started. */
    static pid_t spawn (const juce::StringArray& argv, const juce::StringArray& environment,
                        const juce::File& errors = {}, const juce::File& output = {},
                        int deathSignal = SIGKILL, int passFd = -1)
    {
        return children::start (argv, environment, errors, output, deathSignal, passFd);
    }

    /** The names of the process's threads (the readers are named by class). */
    juce::StringArray threadNames() const
    {
        juce::StringArray names;

        for (auto& task : juce::File ("/proc/" + juce::String (pid) + "/task")
                              .findChildFiles (juce::File::findDirectories, false))
            names.add (task.getChildFile ("comm").loadFileAsString().trim());

        return names;
    }

    bool hasThreadStartingWith (const juce::StringArray& prefixes) const
    {
        for (auto& name : threadNames())
            for (auto& prefix : prefixes)
                if (name.startsWith (prefix))
                    return true;

        return false;
    }

    /** True once the process has ended (and been reaped). */
    bool hasEnded()
    {
        if (ended)
            return true;

        int status = 0;

        if (pid > 0 && children::reapIfEnded (pid, status))
        {
            ended = true;
            waitStatus = status;
        }

        return ended;
    }

    bool waitForEnd (int timeoutMs)
    {
        return messageloop::pumpUntil ([this] { return hasEnded(); }, timeoutMs);
    }

    harness::ScratchHome home;
    pid_t pid = -1;
    bool ended = false;
    int waitStatus = 0;
};

//==============================================================================
/** An Xvfb of the test's own, with a screen of this size, on a display number
    no other server holds; its name is empty when none could be started, and
    failure says why. */
struct OwnDisplay
{
    explicit OwnDisplay (const juce::String& screen = "2560x1440")
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) readyTimeoutMs;

        for (int attempt = 0; attempt < 20 && name.isEmpty() && juce::Time::getMillisecondCounter() < end; ++attempt)
        {
            // above the numbers other tools take from 0 or 99 up (and :0, where
            // a program with no DISPLAY looks)
            const int candidate = 400 + juce::Random::getSystemRandom().nextInt (4000);

            if (juce::File ("/tmp/.X" + juce::String (candidate) + "-lock").exists()
                || juce::File ("/tmp/.X11-unix/X" + juce::String (candidate)).exists())
                continue;

            start (candidate, screen, end);
        }

        if (name.isEmpty() && failure.isEmpty())
            failure = "no free display number";
    }

    /** Xvfb says on descriptor 3 when it takes connections, and ends at once
        when another server holds the number: no socket to look for, and no
        other server can take the number in between. */
    void start (int candidate, const juce::String& screen, juce::uint32 end)
    {
        int ends[2];

        if (::pipe2 (ends, O_CLOEXEC) != 0)
        {
            failure = "no pipe for -displayfd";
            return;
        }

        // SIGTERM when the test ends, which lets it remove its socket
        pid = ProgramProcess::spawn ({ "Xvfb", ":" + juce::String (candidate), "-displayfd", "3",
                                       "-screen", "0", screen + "x24", "-nolisten", "tcp", "-noreset" },
                                     {}, {}, {}, SIGTERM, ends[1]);
        ::close (ends[1]);

        if (pid <= 0)
        {
            ::close (ends[0]);
            failure = "Xvfb could not be started";
            return;
        }

        ::fcntl (ends[0], F_SETFL, O_NONBLOCK);
        std::string said;
        bool closed = false;

        messageloop::pumpUntil ([&]
        {
            char c = 0;

            for (ssize_t n; (n = ::read (ends[0], &c, 1)) != 0;)
            {
                if (n < 0)
                    return false;      // nothing yet

                if (c == '\n')
                    return true;

                said += c;
            }

            return closed = true;      // it ended without a word: the number was taken
        }, juce::jmax (0, (int) (end - juce::Time::getMillisecondCounter())));

        ::close (ends[0]);

        if (! closed && said == std::to_string (candidate))
        {
            number = candidate;
            name = ":" + juce::String (number);
            failure = {};
            return;
        }

        failure = closed ? "Xvfb ended before it was ready"
                         : "Xvfb not ready after " + juce::String (readyTimeoutMs / 1000) + " s";
        kill();
    }

    ~OwnDisplay()   { kill(); }

    /** Ends the server, SIGTERM first, so that it removes its socket (with
        -displayfd it takes no lock file). */
    void kill()
    {
        if (pid <= 0)
            return;

        // killed after all: what it left is ours to remove
        if (! children::stop (pid, SIGTERM, 10000) && number >= 0)
            juce::File ("/tmp/.X11-unix/X" + juce::String (number)).deleteFile();

        pid = -1;
    }

    static constexpr int readyTimeoutMs = 30000;
    pid_t pid = -1;
    int number = -1;
    juce::String name, failure;
};

//==============================================================================
/** openbox on a display, until it goes. */
struct WindowManager
{
    explicit WindowManager (const juce::String& display)
    {
        juce::StringArray environment { "DISPLAY=" + display, "HOME=" + home.folder.getFullPathName(),
                                        "PATH=" + juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin") };
        // it complains of the menu file Debian's package leaves to the desktop
        pid = ProgramProcess::spawn ({ "openbox" }, environment, home.folder.getChildFile ("openbox.txt"));
    }

    ~WindowManager()    { children::stop (pid); }

    harness::ScratchHome home;
    pid_t pid = -1;
};
