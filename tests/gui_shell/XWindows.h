#pragma once

#include <atomic>

// What the X server shows of a process's windows, read with Xlib
// (XWindows.cpp: Xlib's names stay out of the JUCE code).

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
    screen's size; empty when the display cannot be opened. The windows are
    read again while a window goes away under the reading. */
std::vector<ShownWindow> shownWindowsOf (pid_t pid, const std::string& display, int& screenWidth, int& screenHeight);

/** Sends WM_DELETE_WINDOW, what a window manager sends when the close button
    is pressed, to the top-level window of that process with that width.
    False when there is no such window. */
bool requestWindowClose (pid_t pid, unsigned int width);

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

    void moveMouse (int x, int y);
    void click (int x, int y, int button = 1);

    /** Types letters, digits and spaces, upper-case letters with Shift. */
    void type (const std::string& text);

    /** One key by its keysym name ("Tab", "Return", "Escape"). */
    void press (const char* keyName, bool withShift = false);

    /** The screen's pixels in that area, row by row, as 0xRRGGBB. */
    std::vector<unsigned int> pixels (int x, int y, int width, int height) const;

private:
    _XDisplay* display = nullptr;
};

/** Maps and destroys top-level windows on that display, one after the other,
    until stop is set: windows that go while another client reads the tree. */
void flickerWindows (const std::string& display, const std::atomic<bool>& stop);
