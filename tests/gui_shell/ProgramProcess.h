#pragma once

// The real program as a child process, for what only a whole process shows:
// how it ends.

#include "RackHarness.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

//==============================================================================
class ProgramProcess
{
public:
    /** Starts the program with these arguments, a scratch HOME of its own and
        the given display (none when empty); its stderr goes to errorFile()
        and its stdout to outputFile() when asked for. */
    ProgramProcess (const juce::StringArray& arguments, const juce::String& display, bool keepErrors = false)
    {
        juce::StringArray environment;

        for (auto** e = environ; *e != nullptr; ++e)
            if (! juce::String (*e).startsWith ("HOME=") && ! juce::String (*e).startsWith ("DISPLAY="))
                environment.add (*e);

        environment.add ("HOME=" + home.folder.getFullPathName());
        if (display.isNotEmpty())
            environment.add ("DISPLAY=" + display);

        juce::StringArray argv (VESK_PROGRAM);
        argv.addArray (arguments);
        pid = spawn (argv, environment, keepErrors ? errorFile() : juce::File(),
                     keepErrors ? outputFile() : juce::File());
    }

    juce::File errorFile() const    { return home.folder.getChildFile ("stderr.txt"); }
    juce::File outputFile() const   { return home.folder.getChildFile ("stdout.txt"); }

    ~ProgramProcess()
    {
        if (pid > 0 && ! hasEnded())
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
    }

    /** Starts any program, its stderr into errors and its stdout into output
        when those are given; -1 when it could not be started. */
    static pid_t spawn (const juce::StringArray& argv, const juce::StringArray& environment,
                        const juce::File& errors = {}, const juce::File& output = {})
    {
        std::vector<char*> args, env;

        for (auto& a : argv)        args.push_back (const_cast<char*> (a.toRawUTF8()));
        for (auto& e : environment) env.push_back (const_cast<char*> (e.toRawUTF8()));

        args.push_back (nullptr);
        env.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init (&actions);

        if (errors != juce::File())
            ::posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, errors.getFullPathName().toRawUTF8(),
                                                O_WRONLY | O_CREAT | O_TRUNC, 0600);

        if (output != juce::File())
            ::posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, output.getFullPathName().toRawUTF8(),
                                                O_WRONLY | O_CREAT | O_TRUNC, 0600);

        pid_t child = -1;
        const auto started = ::posix_spawnp (&child, args[0], &actions, nullptr, args.data(), env.data()) == 0;
        ::posix_spawn_file_actions_destroy (&actions);
        return started ? child : -1;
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

        if (::waitpid (pid, &status, WNOHANG) == pid)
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
    no other server holds; its name is empty when none could be started. */
struct OwnDisplay
{
    explicit OwnDisplay (const juce::String& screen = "2560x1440")
    {
        for (int attempt = 0; attempt < 20 && name.isEmpty(); ++attempt)
        {
            const int number = 400 + juce::Random::getSystemRandom().nextInt (4000);

            if (juce::File ("/tmp/.X" + juce::String (number) + "-lock").exists())
                continue;

            pid = ProgramProcess::spawn ({ "Xvfb", ":" + juce::String (number), "-screen", "0", screen + "x24",
                                           "-nolisten", "tcp" }, {});

            if (pid <= 0)
                return;

            // it takes connections once its socket is there; it ends at
            // once when another server took the number meanwhile
            const auto socket = juce::File ("/tmp/.X11-unix/X" + juce::String (number));
            bool ended = false;

            messageloop::pumpUntil ([&] { return socket.exists() || (ended = ::waitpid (pid, nullptr, WNOHANG) == pid); }, 20000);

            if (ended)
                pid = -1;
            else if (socket.exists())
                name = ":" + juce::String (number);
            else
                kill();
        }
    }

    ~OwnDisplay()   { kill(); }

    void kill()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
            pid = -1;
        }
    }

    pid_t pid = -1;
    juce::String name;
};

