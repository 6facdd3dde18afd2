#pragma once

#include <atomic>

// What the X server shows of a process's windows, read with Xlib
// (XWindows.cpp: Xlib's names stay out of the JUCE code).

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

struct ShownWindow
{
    std::string title;
    int x = 0, y = 0, width = 0, height = 0;    // on the screen
    int frameX = 0, frameY = 0, frameWidth = 0, frameHeight = 0;    // with a window manager's frame (else as above)
    unsigned long id = 0;
    bool overrideRedirect = false;              // a menu, which no window manager frames
};

/** The mapped top-level windows of that process on that display, with the
    screen's size, in the order they are stacked (the lowest first); empty
    when the display cannot be opened. The windows are
    read again while a window goes away under the reading. */
std::vector<ShownWindow> shownWindowsOf (pid_t pid, const std::string& display, int& screenWidth, int& screenHeight);

/** The lowest of those windows that fits; id 0 when there is none. */
inline ShownWindow firstShownWindowOf (pid_t pid, const std::string& display, const std::function<bool (const ShownWindow&)>& fits)
{
    int screenWidth = 0, screenHeight = 0;

    for (auto& w : shownWindowsOf (pid, display, screenWidth, screenHeight))
        if (fits (w))
            return w;

    return {};
}

/** Sends WM_DELETE_WINDOW, what a window manager sends when the close button
    is pressed, to the top-level window of that process with that width, on
    that display (DISPLAY's when none is named). False when there is no such
    window. */
bool requestWindowClose (pid_t pid, unsigned int width, const std::string& display = {});

//==============================================================================
struct _XDisplay;

/** What a user does on a display, sent through the X server (XTest) as a
    keyboard and a mouse would, and what the user sees there: the input focus
    and the screen's pixels. */
class XDesktop
{
public:
    explicit XDesktop (const std::string& display);
    ~XDesktop();

    /** False when it could not be opened, or the server has gone since. */
    bool isOpen() const;

    /** True once a window manager has announced itself on the root. */
    bool hasWindowManager() const;

    /** True while the input focus is on that window or inside it. */
    bool hasFocus (unsigned long window) const;

    /** From now on every time the focus comes to that window is kept, so
        that none goes unseen however briefly the window held it. */
    void watchFocus (unsigned long window);

    /** True when the focus has come to a watched window since it was last
        asked about (or since forgetFocusArrivals()). */
    bool focusArrived (unsigned long window);
    void forgetFocusArrivals();

    void moveMouse (int x, int y);
    void click (int x, int y, int button = 1);

    /** The two halves of a click, for a press held while something happens. */
    void pressButton (int x, int y, int button = 1);
    void releaseButton (int x, int y, int button = 1);

    /** Types letters, digits and spaces, upper-case letters with Shift. */
    void type (const std::string& text);

    /** One key by its keysym name ("Tab", "Return", "Escape"). */
    void press (const char* keyName, bool withShift = false);

    /** One key with Alt held ("Tab": a window manager's switch of windows);
        Alt is let go once the window manager shows its list of windows. */
    void pressWithAlt (const char* keyName);

    /** The screen's pixels in that area, row by row, as 0xRRGGBB. */
    std::vector<unsigned int> pixels (int x, int y, int width, int height) const;

private:
    void readFocusEvents();
    void takeEvents();      // what is queued; the focus arrivals are kept

    _XDisplay* display = nullptr;
    std::vector<unsigned long> arrivals;
};

/** Maps and destroys top-level windows on that display, one after the other,
    until stop is set: windows that go while another client reads the tree. */
void flickerWindows (const std::string& display, const std::atomic<bool>& stop);
