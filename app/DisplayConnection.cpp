// The X11 side of the framework is reached through its own headers, which
// only this file includes.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/DisplayConnection.h"
#include "units/PacketReader.h"

#include <cstdlib>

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
}
