// The X11 side of the framework is reached through its own headers, which
// only this file includes.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/DisplayConnection.h"
#include "units/PacketReader.h"

#include <cstdlib>

#if defined (__SANITIZE_ADDRESS__)
 #include <sanitizer/lsan_interface.h>
#endif

namespace juce
{
    extern ::Window juce_messageWindowHandle;   // the framework's hidden window
}

namespace displayconnection
{
namespace
{
    std::function<void()>& lostHandler()
    {
        static std::function<void()> handler;
        return handler;
    }

    int onConnectionLost (::Display*)
    {
        PacketReader::stopAllForExit();

        if (auto& handler = lostHandler())
            handler();

        std::_Exit (1);
    }
}

bool open()
{
   #if defined (__SANITIZE_ADDRESS__)
    const __lsan::ScopedDisabler notTheProgramsOwn;
   #endif

    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

void deliverQueuedEvents()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr || juce::juce_messageWindowHandle == 0)
        return;

    auto* x = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;

    if (x->xEventsQueued (display, QueuedAlready) == 0)
        return;

    // Any event that comes back over the connection makes the loop read the
    // queue; the framework ignores client messages to its hidden window.
    static const auto wakeAtom = x->xInternAtom (display, "VESKRECALL_WAKE", False);

    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = juce::juce_messageWindowHandle;
    wake.xclient.message_type = wakeAtom;
    wake.xclient.format = 32;
    x->xSendEvent (display, juce::juce_messageWindowHandle, False, NoEventMask, &wake);
    x->xFlush (display);
}

void endProgramWhenLost (std::function<void()> onLost)
{
    lostHandler() = std::move (onLost);

    // the framework sets its own handler when it opens the display: ours
    // goes in after it
    if (juce::XWindowSystem::getInstance()->getDisplay() != nullptr)
        juce::X11Symbols::getInstance()->xSetIOErrorHandler (onConnectionLost);
}

void keepAboveOwner (juce::Component& window, juce::Component& owner)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    auto* windowPeer = window.getPeer();
    auto* ownerPeer = owner.getPeer();

    if (display == nullptr || windowPeer == nullptr || ownerPeer == nullptr)
        return;

    const auto toHandle = [] (juce::ComponentPeer& peer)
    {
        return (::Window) reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle());
    };

    const auto ownerHandle = toHandle (*ownerPeer);
    const auto windowHandle = toHandle (*windowPeer);

    auto* x = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;

    // Transient for the owner's group (WM_TRANSIENT_FOR the root, both in
    // one group), not for the owner itself: a window manager minimises a
    // window with its transients, and a transient with the window it
    // belongs to, so putting the tool window away would take the owner along.
    for (auto handle : { ownerHandle, windowHandle })
    {
        auto* hints = x->xGetWMHints (display, handle);

        if (hints == nullptr)
            hints = x->xAllocWMHints();

        if (hints == nullptr)
            return;

        hints->flags |= WindowGroupHint;
        hints->window_group = ownerHandle;
        x->xSetWMHints (display, handle, hints);
        x->xFree (hints);
    }

    const auto root = x->xRootWindow (display, x->xDefaultScreen (display));
    x->xChangeProperty (display, windowHandle, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*> (&root), 1);
    x->xFlush (display);
}

void activate (juce::Component& window)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    auto* peer = window.getPeer();

    if (display == nullptr || peer == nullptr)
        return;

    auto* x = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.send_event = True;
    event.xclient.message_type = x->xInternAtom (display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.window = (::Window) reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle());
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;        // as a pager asks: not refused as a focus steal

    const auto root = x->xRootWindow (display, x->xDefaultScreen (display));
    x->xSendEvent (display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    x->xFlush (display);
}
}
