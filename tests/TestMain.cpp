#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <dlfcn.h>
#include <initializer_list>

namespace
{
    // With no window manager on the test display the window-manager atoms
    // don't exist, and JUCE then sets and reads window properties named by
    // atom 0 on every new window: an X error that ends the process. Interning
    // them before JUCE opens its display prevents that; the connection stays
    // open because the server forgets its atoms when its last client leaves.
    // libX11 is loaded at run time so that logic tests need no display.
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

// The message manager exists for every test: timers, async updates and
// components need it, and logic tests don't mind it.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // JUCE readies Xlib for other threads and installs its X error handlers
    // only for a standalone application; window and GL tests need the same,
    // or Xvfb without a window manager ends the process on a BadAtom error.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };

    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        makeWindowManagerAtomsExist();

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
