// With no window manager on the test display the window-manager atoms
// ("WM_PROTOCOLS", "WM_STATE" ...) do not exist, and the framework then sets
// and reads window properties named by atom 0 on every new window: an X error
// that ends the process. Interning the atoms before the framework opens the
// display prevents that; the connection stays open, as the server forgets
// its atoms when its last client leaves.

#include <dlfcn.h>
#include <initializer_list>

namespace
{
    bool makeWindowStateAtomExist()
    {
        auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);

        if (x11 == nullptr)
            return false;

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);

        auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));

        if (openDisplay == nullptr || internAtom == nullptr)
            return false;

        auto* display = openDisplay (nullptr);

        if (display == nullptr)
            return false;

        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                            "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",
                            "_NET_WM_STATE_HIDDEN", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS" })
            internAtom (display, name, 0);

        return true;
    }

    // before main, so before the framework opens its own display connection
    const bool windowStateAtomMade = makeWindowStateAtomExist();
}
