// Start to a painted window: the program started as the user starts it (on
// the simulated rack, in a home of its own), until its main window shows the
// main view's page colour, seen through the X server as the user sees it.

#include "bench/RackBenchmarks.h"
#include "bench/RackSession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <optional>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

// The environment of this process, which timeToPaintedWindow copies for the child with HOME
// replaced.
extern char** environ;

namespace bench
{
    namespace
    {
        // windows come and go under the probe: those errors say nothing
        int ignoreXError (Display*, XErrorEvent*)   { return 0; }

        // Gives the process id a window declares for itself, or -1 if it declares none; as a
        // child's id is positive, -1 matches no child.
        long processOf (Display* display, Window window)
        {
            // True means "only if it exists": when nothing on this server has created the atom
            // yet, no window can carry the property.
            const auto pidAtom = XInternAtom (display, "_NET_WM_PID", True);

            if (pidAtom == None)
                return -1;

            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;

            if (XGetWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                    &count, &after, &data) != Success || data == nullptr)
                return -1;

            // Xlib hands out 32-bit properties as an array of longs, even where a long has 64
            // bits, hence the cast. A property of another type succeeds with a count of 0 and
            // leaves no value to read.
            const auto pid = count > 0 ? (long) *reinterpret_cast<unsigned long*> (data) : -1;
            XFree (data);
            return pid;
        }

        /** True once a top-level window of the process, of the main window's
            size, shows the page colour in the middle of its main view. */
        bool mainWindowPainted (Display* display, pid_t pid)
        {
            Window root = DefaultRootWindow (display), rootReturn = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            bool painted = false;

            if (XQueryTree (display, root, &rootReturn, &parent, &children, &count) == 0)
                return false;

            for (unsigned int i = 0; i < count && ! painted; ++i)
            {
                XWindowAttributes attributes {};

                // A window can vanish between the tree query and these calls; it then fails one of
                // the tests and is passed over.
                if (processOf (display, children[i]) != pid || XGetWindowAttributes (display, children[i], &attributes) == 0)
                    continue;

                // The size has to match the main window's exactly, so changing that size means
                // changing it here, or every start runs into the timeout. Unmapped windows are
                // skipped because XGetImage needs a viewable one.
                if (attributes.map_state != IsViewable || attributes.width != 1334 || attributes.height != 666)
                    continue;

                // Fetches a single pixel, at (667, 333), which keeps the probe cheap enough to
                // repeat every few milliseconds.
                if (auto* image = XGetImage (display, children[i], attributes.width / 2, attributes.height / 2,
                                             1, 1, AllPlanes, ZPixmap))
                {
                    // The mask drops what lies above the 24 colour bits, so 0xFFF3F3F3 matches
                    // too. The three channels are equal, so their order does not matter.
                    painted = (XGetPixel (image, 0, 0) & 0xFFFFFF) == 0xF3F3F3;
                    XDestroyImage (image);
                }
            }

            if (children != nullptr)
                XFree (children);

            return painted;
        }

        /** Seconds from starting the program to its painted main window. */
        std::optional<double> timeToPaintedWindow (Display* display, const juce::File& home, std::string& why)
        {
            home.createDirectory();
            // Kept in named strings because argv and envp hold bare pointers into them, which must
            // stay valid until the spawn.
            const auto program = juce::File (VESK_PROGRAM_PATH).getFullPathName().toStdString();
            const auto homeSetting = "HOME=" + home.getFullPathName().toStdString();

            std::vector<std::string> env;

            for (auto** e = environ; *e != nullptr; ++e)
                if (std::string (*e).rfind ("HOME=", 0) != 0)
                    env.emplace_back (*e);

            env.push_back (homeSetting);
            std::vector<char*> envp, argv { const_cast<char*> (program.c_str()), const_cast<char*> ("--simulate"), nullptr };

            // Pointers are taken only once env is complete, as a later push_back could move the
            // strings.
            for (auto& e : env)
                envp.push_back (e.data());

            envp.push_back (nullptr);

            pid_t pid = 0;
            // Taken before the spawn, so creating the process counts towards the figure.
            const auto start = Clock::now();

            // posix_spawn returns an error number, not -1, so anything but 0 is a failure.
            if (posix_spawn (&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
            {
                why = "the program did not start: " + program;
                return {};
            }

            std::optional<double> seconds;

            // The window is probed about every 2 ms, so a figure can be late by that pause plus
            // the time of one probe.
            while (secondsSince (start) < workBoundMs / 1000.0)
            {
                if (mainWindowPainted (display, pid))
                {
                    seconds = secondsSince (start);
                    break;
                }

                // WNOHANG makes this return 0 while the child runs. When it returns the id the
                // child has also been reaped, so this path leaves without stopping it.
                if (waitpid (pid, nullptr, WNOHANG) == pid)
                {
                    why = "the program ended before its window was painted";
                    return {};
                }

                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }

            kill (pid, SIGTERM);

            // Waits up to 200 times 10 ms, about 2 s, for the program to end by itself. The time
            // was taken before this, so a slow exit does not affect it.
            for (int i = 0; i < 200 && waitpid (pid, nullptr, WNOHANG) != pid; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (10));

            kill (pid, SIGKILL);
            waitpid (pid, nullptr, WNOHANG);

            if (! seconds)
                why = "no painted main window within " + std::to_string (workBoundMs / 1000) + " s";

            return seconds;
        }

        void startToPaintedWindow (benchmark::State& state)
        {
            auto* display = XOpenDisplay (nullptr);

            if (display == nullptr)
            {
                fail (state, "no X display");
                return;
            }

            // Xlib's default handler ends the process on an error such as a window that has just
            // gone. The handler is process-wide, so the old one is put back below.
            const auto oldHandler = XSetErrorHandler (ignoreXError);
            const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vesk-start", "");
            std::vector<double> times;
            std::string why;

            for (auto _ : state)
            {
                // Homes are numbered 0, 1, 2 and so on, so each start finds an empty home and no
                // settings from the run before.
                const auto t = timeToPaintedWindow (display, folder.getChildFile (juce::String ((int) times.size())), why);

                if (! t)
                {
                    fail (state, why);
                    break;
                }

                // Hands over the measured time, as UseManualTime requires; stopping the child
                // stays out of it.
                state.SetIterationTime (*t);
                times.push_back (*t);
            }

            XSetErrorHandler (oldHandler);
            XCloseDisplay (display);
            folder.deleteRecursively();

            // front() and back() need at least one element, and after a failed first start there
            // is none.
            if (times.empty())
                return;

            std::sort (times.begin(), times.end());
            // With all 9 runs this is index 4, the true middle; an even count, as after a failure,
            // gives the upper of the two middle values.
            state.counters["median_ms"] = times[times.size() / 2] * 1000.0;
            state.counters["min_ms"] = times.front() * 1000.0;
            state.counters["max_ms"] = times.back() * 1000.0;
        }
    }

    void registerStartUpBenchmark()
    {
        // The count is fixed, so the library does not choose one itself, and each iteration is one
        // whole program start.
        benchmark::RegisterBenchmark ("StartUp/ToPaintedWindow", startToPaintedWindow)
            ->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (9);
    }
}
