// The end-to-end test shows the real window on a display without a window
// manager (Xvfb). There the window-manager atoms do not exist until someone
// interns them, and the framework's first window would then raise X errors
// that Xlib's default handler answers by ending the process. Both are dealt
// with before main, before the framework opens its own connection; the
// connection made here stays open, as the server forgets its atoms when its
// last client leaves.

#include <dlfcn.h>
#include <initializer_list>

namespace
{
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);

    int ignoreError (void*, void*)  { return 0; }

    bool prepareDisplay()
    {
        auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);

        if (x11 == nullptr)
            return false;

        if (auto set = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
            set (ignoreError);

        auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));

        if (openDisplay == nullptr || internAtom == nullptr)
            return false;

        auto* display = openDisplay (nullptr);

        if (display == nullptr)
            return false;

        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_STATE", "WM_CHANGE_STATE",
                            "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_FRAME_EXTENTS", "_NET_WORKAREA",
                            "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_MOTIF_WM_HINTS" })
            internAtom (display, name, 0);

        return true;
    }

    const bool displayPrepared = prepareDisplay();
}
