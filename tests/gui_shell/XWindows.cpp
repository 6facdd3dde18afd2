// Apart from the JUCE code: Xlib's macros would clash with it.
#include "XWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace
{
    /** The top-level windows of that process under that window: on the
        root itself, or inside the frames a window manager puts them in. */
    void collectWindowsOf (Display* display, Window under, pid_t pid, Atom pidAtom, std::vector<Window>& found)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, under, &root, &parent, &children, &count) == 0)
            return;

        for (unsigned int i = 0; i < count; ++i)
        {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;

            if (XGetWindowProperty (display, children[i], pidAtom, 0, 1, False, XA_CARDINAL,
                                    &type, &format, &items, &after, &data) != Success || data == nullptr)
            {
                collectWindowsOf (display, children[i], pid, pidAtom, found);
                continue;
            }

            if (items == 1 && (pid_t) *reinterpret_cast<unsigned long*> (data) == pid)
                found.push_back (children[i]);

            XFree (data);
        }

        if (children != nullptr)
            XFree (children);
    }

    std::vector<Window> windowsOf (Display* display, pid_t pid)
    {
        std::vector<Window> found;
        collectWindowsOf (display, DefaultRootWindow (display), pid, XInternAtom (display, "_NET_WM_PID", False), found);
        return found;
    }

    /** The title the framework gives a window (UTF8_STRING, which XFetchName does not read). */
    std::string titleOf (Display* display, Window w)
    {
        std::string title;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* name = nullptr;

        if (XGetWindowProperty (display, w, XA_WM_NAME, 0, 256, False, AnyPropertyType,
                                &type, &format, &items, &after, &name) == Success && name != nullptr)
        {
            title.assign (reinterpret_cast<const char*> (name), items);
            XFree (name);
        }

        return title;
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

        Window child = 0;
        XTranslateCoordinates (display, w, DefaultRootWindow (display), 0, 0, &window.x, &window.y, &child);
        window.title = titleOf (display, w);
        window.id = (unsigned long) w;
        window.overrideRedirect = attributes.override_redirect != False;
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

//==============================================================================
XDesktop::XDesktop (const std::string& name)
    : display (XOpenDisplay (name.c_str()))
{
}

XDesktop::~XDesktop()
{
    if (display != nullptr)
        XCloseDisplay (display);
}

bool XDesktop::hasWindowManager() const
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", False);

    if (XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, XA_WINDOW,
                            &type, &format, &items, &after, &data) != Success || data == nullptr)
        return false;

    XFree (data);
    return items == 1;
}

bool XDesktop::hasFocus (unsigned long window) const
{
    Window focused = 0;
    int revert = 0;
    XGetInputFocus (display, &focused, &revert);

    // the focus may sit on a child of the window
    for (Window w = focused; w != 0 && w != PointerRoot && w != DefaultRootWindow (display);)
    {
        if (w == window)
            return true;

        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, w, &root, &parent, &children, &count) == 0)
            return false;

        if (children != nullptr)
            XFree (children);

        w = parent;
    }

    return false;
}

void XDesktop::moveMouse (int x, int y)
{
    XTestFakeMotionEvent (display, DefaultScreen (display), x, y, CurrentTime);
    XFlush (display);
}

void XDesktop::click (int x, int y, int button)
{
    moveMouse (x, y);
    XTestFakeButtonEvent (display, (unsigned int) button, True, CurrentTime);
    XTestFakeButtonEvent (display, (unsigned int) button, False, CurrentTime);
    XFlush (display);
}

namespace
{
    void tap (Display* display, KeySym key, bool withShift)
    {
        const auto shift = XKeysymToKeycode (display, XK_Shift_L);
        const auto code = XKeysymToKeycode (display, key);

        if (withShift)
            XTestFakeKeyEvent (display, shift, True, CurrentTime);

        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);

        if (withShift)
            XTestFakeKeyEvent (display, shift, False, CurrentTime);

        XFlush (display);
    }
}

void XDesktop::type (const std::string& text)
{
    for (auto c : text)
    {
        const bool upper = c >= 'A' && c <= 'Z';
        tap (display, c == ' ' ? (KeySym) XK_space : (KeySym) (upper ? c - 'A' + 'a' : c), upper);
    }
}

void XDesktop::press (const char* keyName, bool withShift)
{
    tap (display, XStringToKeysym (keyName), withShift);
}

std::vector<unsigned int> XDesktop::pixels (int x, int y, int width, int height) const
{
    std::vector<unsigned int> seen;
    auto* image = XGetImage (display, DefaultRootWindow (display), x, y, (unsigned int) width, (unsigned int) height,
                             AllPlanes, ZPixmap);

    if (image == nullptr)
        return seen;

    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            seen.push_back ((unsigned int) (XGetPixel (image, column, row) & 0xffffff));

    XDestroyImage (image);
    return seen;
}
