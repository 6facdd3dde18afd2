// Apart from the JUCE code: Xlib's macros would clash with it.
#include "XWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace
{
    //==============================================================================
    // Xlib's default handlers end the process: on a BadWindow from a window
    // that went between two requests (a menu closing), and on a connection
    // that broke. Its handlers belong to the process, not to a connection, so
    // ours are put in while any connection of ours is in use, on any thread:
    // errors on such a connection are counted, any other goes on to the
    // handler that was there before (the framework's, for its own connection).
    // Xlib calls the handlers on whichever thread met the error, without its
    // own locks held, so everything here is under one lock.
    class Trap;

    struct Traps
    {
        std::mutex lock;
        std::vector<Trap*> active;                  // in the order made
        std::vector<Display*> brokenConnections;
        XErrorHandler previousError = nullptr;      // while any trap is active
        XIOErrorHandler previousIOError = nullptr;
    };

    Traps& traps()
    {
        static auto* t = new Traps();   // never destroyed: a handler may run at exit
        return *t;
    }

    bool isBroken (Display* display)
    {
        auto& t = traps();
        const std::lock_guard<std::mutex> guard (t.lock);
        return std::find (t.brokenConnections.begin(), t.brokenConnections.end(), display) != t.brokenConnections.end();
    }

    /** Under the lock. */
    void addBroken (Traps& t, Display* display)
    {
        if (std::find (t.brokenConnections.begin(), t.brokenConnections.end(), display) == t.brokenConnections.end())
            t.brokenConnections.push_back (display);
    }

    void markBroken (Display* display)
    {
        auto& t = traps();
        const std::lock_guard<std::mutex> guard (t.lock);
        addBroken (t, display);
    }

    void forgetBroken (Display* display)
    {
        auto& t = traps();
        const std::lock_guard<std::mutex> guard (t.lock);
        t.brokenConnections.erase (std::remove (t.brokenConnections.begin(), t.brokenConnections.end(), display),
                                   t.brokenConnections.end());
    }

    class Trap
    {
    public:
        explicit Trap (Display* d)  : display (d)
        {
            auto& t = traps();
            const std::lock_guard<std::mutex> guard (t.lock);

            // the handlers that were there are kept before a trap is seen
            if (t.active.empty())
            {
                t.previousError = XSetErrorHandler (onError);
                t.previousIOError = XSetIOErrorHandler (onIOError);
            }

            t.active.push_back (this);
        }

        ~Trap()
        {
            auto& t = traps();
            const std::lock_guard<std::mutex> guard (t.lock);
            t.active.erase (std::find (t.active.begin(), t.active.end(), this));

            if (t.active.empty())
            {
                XSetErrorHandler (t.previousError);
                XSetIOErrorHandler (t.previousIOError);
            }
        }

        /** True when every request made so far went through without an error. */
        bool clean()
        {
            if (! isBroken (display))
                XSync (display, False);

            return errors.load() == 0 && ! isBroken (display);
        }

    private:
        /** The latest active trap on that display, or null. Under the lock. */
        static Trap* trapOf (Traps& t, Display* d)
        {
            for (auto i = t.active.rbegin(); i != t.active.rend(); ++i)
                if ((*i)->display == d)
                    return *i;

            return nullptr;
        }

        static int onError (Display* d, XErrorEvent* event)
        {
            auto& t = traps();
            XErrorHandler previous = nullptr;

            {
                const std::lock_guard<std::mutex> guard (t.lock);

                if (auto* trap = trapOf (t, d))
                {
                    ++trap->errors;
                    return 0;
                }

                previous = t.previousError;
            }

            return previous != nullptr ? previous (d, event) : 0;
        }

        static int onIOError (Display* d)
        {
            auto& t = traps();
            XIOErrorHandler previous = nullptr;

            {
                const std::lock_guard<std::mutex> guard (t.lock);

                if (trapOf (t, d) != nullptr)
                {
                    addBroken (t, d);
                    return 0;
                }

                previous = t.previousIOError;
            }

            return previous != nullptr ? previous (d) : 0;
        }

        Display* const display;
        std::atomic<int> errors { 0 };
    };

    /** A connection of ours: one that breaks is left unusable, not ended with the process. */
    Display* openConnection (const char* name)
    {
        auto* display = XOpenDisplay (name);

        if (display != nullptr)
            XSetIOErrorExitHandler (display, [] (Display* d, void*) { markBroken (d); }, nullptr);

        return display;
    }

    void closeConnection (Display* display)
    {
        if (display == nullptr)
            return;

        {
            Trap trap (display);
            XCloseDisplay (display);
        }

        forgetBroken (display);
    }

    /** Runs a query until it ran without an X error (a window it read went
        away meanwhile, so what it found may be wrong), a bounded number of
        times; the last answer stands when none ran clean. */
    template <typename Query>
    auto cleanly (Display* display, Query&& query)
    {
        for (int attempt = 1;; ++attempt)
        {
            Trap trap (display);
            auto result = query();

            if (trap.clean() || isBroken (display) || attempt == 50)
                return result;
        }
    }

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

    /** The outermost window holding this one below the root (the window
        manager's frame, or the window itself), borders included, on the screen. */
    void frameOf (Display* display, Window w, ShownWindow& window)
    {
        for (;;)
        {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;

            if (XQueryTree (display, w, &root, &parent, &children, &count) == 0)
                return;

            if (children != nullptr)
                XFree (children);

            if (parent == root || parent == 0)
                break;

            w = parent;
        }

        XWindowAttributes attributes {};

        if (XGetWindowAttributes (display, w, &attributes) == 0)
            return;

        window.frameX = attributes.x;
        window.frameY = attributes.y;
        window.frameWidth = attributes.width + 2 * attributes.border_width;
        window.frameHeight = attributes.height + 2 * attributes.border_width;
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
    auto* display = openConnection (displayName.c_str());

    if (display == nullptr)
        return {};

    screenWidth = DisplayWidth (display, DefaultScreen (display));
    screenHeight = DisplayHeight (display, DefaultScreen (display));

    auto shown = cleanly (display, [&]
    {
        std::vector<ShownWindow> found;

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
            frameOf (display, w, window);
            found.push_back (window);
        }

        return found;
    });

    if (isBroken (display))
        shown.clear();

    closeConnection (display);
    return shown;
}

bool requestWindowClose (pid_t pid, unsigned int width, const std::string& displayName)
{
    auto* display = openConnection (displayName.empty() ? nullptr : displayName.c_str());

    if (display == nullptr)
        return false;

    const auto target = cleanly (display, [&]
    {
        for (auto w : windowsOf (display, pid))
        {
            XWindowAttributes attributes {};

            if (XGetWindowAttributes (display, w, &attributes) != 0 && (unsigned int) attributes.width == width)
                return w;
        }

        return (Window) 0;
    });

    Trap trap (display);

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
    }

    const auto sent = target != 0 && trap.clean();
    closeConnection (display);
    return sent;
}

//==============================================================================
XDesktop::XDesktop (const std::string& name)
    : display (openConnection (name.c_str()))
{
}

XDesktop::~XDesktop()
{
    closeConnection (display);
}

bool XDesktop::isOpen() const
{
    return display != nullptr && ! isBroken (display);
}

bool XDesktop::hasWindowManager() const
{
    if (! isOpen())
        return false;

    return cleanly (display, [this]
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
    });
}

bool XDesktop::hasFocus (unsigned long window) const
{
    if (! isOpen())
        return false;

    return cleanly (display, [this, window]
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
    });
}

void XDesktop::watchFocus (unsigned long window)
{
    if (! isOpen())
        return;

    Trap trap (display);
    XSelectInput (display, (Window) window, FocusChangeMask);
    XSync (display, False);
}

void XDesktop::readFocusEvents()
{
    if (! isOpen())
        return;

    Trap trap (display);
    XSync (display, False);
    takeEvents();
}

void XDesktop::takeEvents()
{
    while (XPending (display) > 0)
    {
        XEvent event {};
        XNextEvent (display, &event);

        // not the pointer's window taking a focus that went to the root
        if (event.type == FocusIn && event.xfocus.detail != NotifyPointer)
            arrivals.push_back ((unsigned long) event.xfocus.window);
    }
}

bool XDesktop::focusArrived (unsigned long window)
{
    readFocusEvents();
    const auto found = std::find (arrivals.begin(), arrivals.end(), window);

    if (found == arrivals.end())
        return false;

    arrivals.erase (std::remove (arrivals.begin(), arrivals.end(), window), arrivals.end());
    return true;
}

void XDesktop::forgetFocusArrivals()
{
    readFocusEvents();
    arrivals.clear();
}

void XDesktop::moveMouse (int x, int y)
{
    if (! isOpen())
        return;

    Trap trap (display);
    XTestFakeMotionEvent (display, DefaultScreen (display), x, y, CurrentTime);
    XFlush (display);
}

void XDesktop::pressButton (int x, int y, int button)
{
    moveMouse (x, y);

    if (! isOpen())
        return;

    Trap trap (display);
    XTestFakeButtonEvent (display, (unsigned int) button, True, CurrentTime);
    XFlush (display);
}

void XDesktop::releaseButton (int x, int y, int button)
{
    moveMouse (x, y);

    if (! isOpen())
        return;

    Trap trap (display);
    XTestFakeButtonEvent (display, (unsigned int) button, False, CurrentTime);
    XFlush (display);
}

void XDesktop::click (int x, int y, int button)
{
    moveMouse (x, y);

    if (! isOpen())
        return;

    Trap trap (display);
    XTestFakeButtonEvent (display, (unsigned int) button, True, CurrentTime);
    XTestFakeButtonEvent (display, (unsigned int) button, False, CurrentTime);
    XFlush (display);
}

namespace
{
    /** The key, with the modifier held when asked. */
    void tap (Display* display, KeySym key, bool withModifier, KeySym modifier = XK_Shift_L)
    {
        const auto held = XKeysymToKeycode (display, modifier);
        const auto code = XKeysymToKeycode (display, key);

        if (withModifier)
            XTestFakeKeyEvent (display, held, True, CurrentTime);

        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);

        if (withModifier)
            XTestFakeKeyEvent (display, held, False, CurrentTime);

        XFlush (display);
    }
}

void XDesktop::type (const std::string& text)
{
    if (! isOpen())
        return;

    Trap trap (display);

    for (auto c : text)
    {
        const bool upper = c >= 'A' && c <= 'Z';
        tap (display, c == ' ' ? (KeySym) XK_space : (KeySym) (upper ? c - 'A' + 'a' : c), upper);
    }
}

void XDesktop::press (const char* keyName, bool withShift)
{
    if (! isOpen())
        return;

    Trap trap (display);
    tap (display, XStringToKeysym (keyName), withShift);
}

namespace
{
    /** How many windows on the root no window manager frames are mapped:
        menus, and a window manager's own popups. */
    int unframedWindowsShown (Display* display)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        int shown = 0;

        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
            return 0;

        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes {};

            if (XGetWindowAttributes (display, children[i], &attributes) != 0
                 && attributes.map_state == IsViewable && attributes.override_redirect != False)
                ++shown;
        }

        if (children != nullptr)
            XFree (children);

        return shown;
    }
}

namespace
{
    /** Waits until an event is queued or the connection has data, at most ms. */
    bool nextEventWithin (Display* display, int ms)
    {
        if (XPending (display) > 0)
            return true;

        pollfd connection { ConnectionNumber (display), POLLIN, 0 };
        return ::poll (&connection, 1, ms) > 0;
    }
}

void XDesktop::pressWithAlt (const char* keyName)
{
    if (! isOpen())
        return;

    // A window switcher takes the keyboard at the key, shows its list and
    // switches when Alt is let go: a release before it has the keyboard
    // would never reach it. Alt is held until its list (a window of its own
    // on the root) is mapped, bounded: the root's map events wake the wait.
    const auto root = DefaultRootWindow (display);
    XWindowAttributes rootAttributes {};
    XGetWindowAttributes (display, root, &rootAttributes);
    XSelectInput (display, root, rootAttributes.your_event_mask | SubstructureNotifyMask);

    const auto popupsBefore = cleanly (display, [this] { return unframedWindowsShown (display); });

    Trap trap (display);
    const auto alt = XKeysymToKeycode (display, XK_Alt_L);
    XTestFakeKeyEvent (display, alt, True, CurrentTime);
    tap (display, XStringToKeysym (keyName), false);

    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (10);
         cleanly (display, [this] { return unframedWindowsShown (display); }) <= popupsBefore;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (end - std::chrono::steady_clock::now()).count();

        if (left <= 0 || ! nextEventWithin (display, (int) left))
            break;

        takeEvents();   // the focus arrivals among them are kept
    }

    XSelectInput (display, root, rootAttributes.your_event_mask);
    XTestFakeKeyEvent (display, alt, False, CurrentTime);
    XFlush (display);
}

std::vector<unsigned int> XDesktop::pixels (int x, int y, int width, int height) const
{
    std::vector<unsigned int> seen;

    if (! isOpen())
        return seen;

    // an area off the screen is an error, not an end
    Trap trap (display);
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

//==============================================================================
void flickerWindows (const std::string& name, const std::atomic<bool>& stop)
{
    // on a thread of its own: plain Xlib, none of the handlers above (its
    // requests are on windows of its own, and its display outlives it)
    auto* display = XOpenDisplay (name.c_str());

    if (display == nullptr)
        return;

    while (! stop.load())
    {
        const auto w = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 20, 20, 0, 0, 0);
        XMapWindow (display, w);
        XDestroyWindow (display, w);
        XSync (display, False);
    }

    XCloseDisplay (display);
}
