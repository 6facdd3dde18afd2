#pragma once

#include <functional>

namespace juce { class Component; }

//==============================================================================
/**
    What the program needs from its connection to the X display beyond what
    the framework does. Both do nothing where there is no display.
*/
namespace displayconnection
{
    /** Opens the framework's connection to the display (its Desktop), and
        answers whether it has a screen. The framework's test of X shared
        memory leaks the image it tries with when the system's segment table
        is full, which any program on the machine can bring about; under the
        leak checker that block is not counted against the program. */
    bool open();

    /** Lets the message loop handle X events that Xlib took into its own queue
        during a call that blocked the message thread (a scan, a save): the
        loop wakes only when the connection has new data, so a close request
        read that way would wait for the next X event, which may never come.
        Message thread; cheap enough for a 100 ms timer. */
    void deliverQueuedEvents();

    /** From now on a lost connection to the display ends the program: the
        reader threads are stopped, then onLost runs (on whichever thread met
        the loss), then the process ends with status 1, without running the
        static destructors that threads still running could trip over. Xlib's
        own answer is exit(1), which tears those down under them. */
    void endProgramWhenLost (std::function<void()> onLost);

    /** Makes window a tool window of owner: the window manager keeps it
        above the owner (a click in the owner does not bury it), not above
        other programs, and minimises it on its own. Both must be on the
        desktop; call it before the window is shown, when a window manager
        reads it first. */
    void keepAboveOwner (juce::Component& window, juce::Component& owner);

    /** Asks the window manager to activate the window (focus and raise it),
        as a pager does. */
    void activate (juce::Component& window);
}
