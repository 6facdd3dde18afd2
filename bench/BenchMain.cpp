// The benchmarks run in the program's own window on a simulated rack, so the
// GUI is set up as for the GUI tests (see tests/TestMain.cpp).

#include "bench/RackBenchmarks.h"
#include "bench/RackSession.h"

#include <juce_events/juce_events.h>

#include <dlfcn.h>
#include <initializer_list>
#include <iostream>

namespace
{
    // With no window manager on the display the window-manager atoms don't
    // exist, and JUCE then uses atom 0 on every new window: an X error that
    // ends the process. Interning them first prevents that; the connection
    // stays open because the server forgets its atoms when its last client
    // leaves.
    void makeWindowManagerAtomsExist()
    {
        auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);

        if (x11 == nullptr)
            return;

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);

        auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));

        if (openDisplay == nullptr || internAtom == nullptr)
            return;

        if (auto* display = openDisplay (nullptr))
            for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                                "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
                                "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS",
                                "_NET_WORKAREA", "_NET_WM_ALLOWED_ACTIONS", "_MOTIF_WM_HINTS" })
                internAtom (display, name, 0);
    }
}

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        std::cerr << "vesk_bench needs a display (run it under xvfb-run)\n";
        return 1;
    }

    // JUCE readies Xlib for other threads and installs its X error handlers
    // only for a standalone application.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    makeWindowManagerAtomsExist();

    juce::ScopedJuceInitialiser_GUI juce;

    bench::RackSession::create();
    bench::registerRackBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    bench::stopRunningRecall();

    // a box nobody expected means some figure above timed a warning
    for (auto& seen : bench::RackSession::get().modalsSeen())
        std::cerr << "answered a modal box: " << seen << "\n";

    bench::RackSession::destroy();
    benchmark::Shutdown();
    return 0;
}
