// Apart from the JUCE code: Xlib's macros would clash with it.
#include "XWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

std::vector<ShownWindow> shownWindowsOf (pid_t pid, const std::string& displayName, int& screenWidth, int& screenHeight)
{
    std::vector<ShownWindow> shown;
    auto* display = XOpenDisplay (displayName.c_str());

    if (display == nullptr)
        return shown;

    screenWidth = DisplayWidth (display, DefaultScreen (display));
    screenHeight = DisplayHeight (display, DefaultScreen (display));

    const auto pidAtom = XInternAtom (display, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count; ++i)
        {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;

            if (XGetWindowProperty (display, children[i], pidAtom, 0, 1, False, XA_CARDINAL,
                                    &type, &format, &items, &after, &data) != Success || data == nullptr)
                continue;

            const bool ours = items == 1 && (pid_t) *reinterpret_cast<unsigned long*> (data) == pid;
            XFree (data);

            XWindowAttributes attributes {};

            if (! ours || XGetWindowAttributes (display, children[i], &attributes) == 0
                 || attributes.map_state != IsViewable)
                continue;

            ShownWindow window;
            window.width = attributes.width;
            window.height = attributes.height;

            // no window manager reparents it: its place is on the root
            Window child = 0;
            XTranslateCoordinates (display, children[i], root, 0, 0, &window.x, &window.y, &child);

            // the framework writes the name as UTF8_STRING, which XFetchName does not read
            unsigned char* name = nullptr;

            if (XGetWindowProperty (display, children[i], XA_WM_NAME, 0, 256, False, AnyPropertyType,
                                    &type, &format, &items, &after, &name) == Success && name != nullptr)
            {
                window.title.assign (reinterpret_cast<const char*> (name), items);
                XFree (name);
            }

            shown.push_back (window);
        }

        if (children != nullptr)
            XFree (children);
    }

    XCloseDisplay (display);
    return shown;
}
