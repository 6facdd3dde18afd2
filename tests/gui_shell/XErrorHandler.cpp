// A program started by JUCE's application macro ignores X errors; a test
// program is not one, so Xlib's default handler would end it at the first
// harmless error, such as the window-manager atoms that JUCE looks up but an
// X server without a window manager (Xvfb) has never been given.

#include <dlfcn.h>

namespace
{
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

    int ignoreError (void*, void*) { return 0; }

    struct IgnoreXErrors
    {
        IgnoreXErrors()
        {
            if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
                if (auto set = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
                    set (ignoreError);
        }
    };

    const IgnoreXErrors ignoreXErrors;
}
