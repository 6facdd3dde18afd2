#pragma once

// Shared by the GUI test programs and the benchmarks, which run JUCE windows
// on an Xvfb display with no window manager.

#include <dlfcn.h>
#include <initializer_list>

namespace headless
{
    /** The connection that keeps the atoms alive, open for the process's life
        (held here so that it is never taken for a leak). */
    inline void* atomKeeper = nullptr;

    // With no window manager on the display the window-manager atoms don't
    // exist, and JUCE then sets and reads window properties named by atom 0
    // on every new window: an X error that ends the process. Interning them
    // before JUCE opens its display prevents that; the connection stays open
    // because the server forgets its atoms when its last client leaves.
    // libX11 is loaded at run time so that logic tests need no display.
    inline void makeWindowManagerAtomsExist()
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

        if (atomKeeper != nullptr)
            return;

        atomKeeper = openDisplay (nullptr);

        if (auto* display = atomKeeper)
            for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                                "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
                                "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS",
                                "_NET_WORKAREA", "_NET_WM_ALLOWED_ACTIONS", "_MOTIF_WM_HINTS" })
                internAtom (display, name, 0);
    }
}
