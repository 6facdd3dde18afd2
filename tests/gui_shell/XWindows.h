#pragma once

// What the X server shows of a process's windows, read with Xlib
// (XWindows.cpp: Xlib's names stay out of the JUCE code).

#include <string>
#include <vector>

#include <sys/types.h>

struct ShownWindow
{
    std::string title;
    int x = 0, y = 0, width = 0, height = 0;    // on the screen
};

/** The mapped top-level windows of that process on that display, with the
    screen's size; empty when the display cannot be opened. */
std::vector<ShownWindow> shownWindowsOf (pid_t pid, const std::string& display, int& screenWidth, int& screenHeight);

/** Sends WM_DELETE_WINDOW, what a window manager sends when the close button
    is pressed, to the top-level window of that process with that width.
    False when there is no such window. */
bool requestWindowClose (pid_t pid, unsigned int width);
