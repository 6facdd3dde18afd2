// Apart from the JUCE code: Xlib's macros would clash with it.
#include "XWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
    /** The top-level windows of that process, as the root holds them. */
    std::vector<Window> windowsOf (Display* display, pid_t pid)
    {
        std::vector<Window> found;
        const auto pidAtom = XInternAtom (display, "_NET_WM_PID", False);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
            return found;

        for (unsigned int i = 0; i < count; ++i)
        {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;

            if (XGetWindowProperty (display, children[i], pidAtom, 0, 1, False, XA_CARDINAL,
                                    &type, &format, &items, &after, &data) != Success || data == nullptr)
                continue;

            if (items == 1 && (pid_t) *reinterpret_cast<unsigned long*> (data) == pid)
                found.push_back (children[i]);

            XFree (data);
        }

        if (children != nullptr)
            XFree (children);

        return found;
    }
}

std::vector<ShownWindow> shownWindowsOf (pid_t pid, const std::string& displayName, int& screenWidth, int& screenHeight)
{
    std::vector<ShownWindow> shown;
    auto* display = XOpenDisplay (displayName.c_str());

    if (display == nullptr)
        return shown;

    screenWidth = DisplayWidth (display, DefaultScreen (display));
    screenHeight = DisplayHeight (display, DefaultScreen (display));

    for (auto w : windowsOf (display, pid))
    {
        XWindowAttributes attributes {};

        if (XGetWindowAttributes (display, w, &attributes) == 0 || attributes.map_state != IsViewable)
            continue;

        ShownWindow window;
        window.width = attributes.width;
        window.height = attributes.height;

        // no window manager reparents it: its place is on the root
        Window child = 0;
        XTranslateCoordinates (display, w, DefaultRootWindow (display), 0, 0, &window.x, &window.y, &child);

        // the framework writes the name as UTF8_STRING, which XFetchName does not read
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* name = nullptr;

        if (XGetWindowProperty (display, w, XA_WM_NAME, 0, 256, False, AnyPropertyType,
                                &type, &format, &items, &after, &name) == Success && name != nullptr)
        {
            window.title.assign (reinterpret_cast<const char*> (name), items);
            XFree (name);
        }

        shown.push_back (window);
    }

    XCloseDisplay (display);
    return shown;
}

bool requestWindowClose (pid_t pid, unsigned int width)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    Window target = 0;

    for (auto w : windowsOf (display, pid))
    {
        XWindowAttributes attributes {};

        if (XGetWindowAttributes (display, w, &attributes) != 0 && (unsigned int) attributes.width == width)
        {
            target = w;
            break;
        }
    }

    if (target != 0)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent (display, target, False, NoEventMask, &event);
        XFlush (display);
    }

    XCloseDisplay (display);
    return target != 0;
}
