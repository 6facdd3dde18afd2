// Apart from the JUCE code: Xlib's macros would clash with it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <sys/types.h>

// Asks a window of process pid to close by sending it the message a window manager would, over a
// connection opened and closed within the call. Only direct children of the root are looked at,
// matched by process id and then by exact width. True means a match was found and messaged, not
// that it has closed.
bool requestWindowClose (pid_t pid, unsigned int width)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    const auto pidAtom = XInternAtom (display, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr, target = 0;
    unsigned int count = 0;

    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) != 0)
    {
        // The server lists children from the bottom of the stack up, so of two matches the lower
        // one wins.
        for (unsigned int i = 0; i < count && target == 0; ++i)
        {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;

            if (XGetWindowProperty (display, children[i], pidAtom, 0, 1, False, XA_CARDINAL,
                                    &type, &format, &items, &after, &data) != Success || data == nullptr)
                continue;

            // Xlib hands back 32-bit items as longs, hence the cast; a property of another type
            // gives no items.
            const bool ours = items == 1 && (pid_t) *reinterpret_cast<unsigned long*> (data) == pid;
            XFree (data);

            XWindowAttributes attributes {};

            if (ours && XGetWindowAttributes (display, children[i], &attributes) != 0
                 && (unsigned int) attributes.width == width)
                target = children[i];
        }

        if (children != nullptr)
            XFree (children);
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
        // With an empty event mask the server delivers this to the client that created the window.
        XSendEvent (display, target, False, NoEventMask, &event);
        XFlush (display);
    }

    XCloseDisplay (display);
    return target != 0;
}
