#pragma once

// What the tests that start the real program with a home of their making look
// at: how it ended, its memory at the peak, and whether its main view shows.

#include "XWindows.h"

#include <juce_core/juce_core.h>

#include <sys/types.h>
#include <sys/wait.h>

inline juce::String endOf (int waitStatus)
{
    return WIFSIGNALED (waitStatus) ? "signal " + juce::String (WTERMSIG (waitStatus))
                                    : "status " + juce::String (WEXITSTATUS (waitStatus));
}

/** The peak resident memory of a process, in MiB (VmHWM). */
inline int peakMiB (pid_t pid)
{
    for (auto& line : juce::StringArray::fromLines (juce::File ("/proc/" + juce::String (pid) + "/status").loadFileAsString()))
        if (line.startsWith ("VmHWM:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getIntValue() / 1024;

    return -1;
}

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
constexpr int peakBoundMiB = 1500;   // the sanitizers' shadow memory
#else
constexpr int peakBoundMiB = 256;    // a start takes some 65
#endif

/** At the main view's size: the window is mapped once at a small size
    before the main component is in it. */
inline bool mainWindowShows (pid_t pid, const juce::String& display)
{
    int width = 0, height = 0;

    for (auto& w : shownWindowsOf (pid, display.toStdString(), width, height))
        if (w.title == "VeskRecall" && ! w.overrideRedirect && w.width == 1334 && w.height == 666)
            return true;

    return false;
}

/** The sanitizers' options, handed on to the program a test starts. */
inline void keepSanitizerOptions (juce::StringArray& environment)
{
    for (auto* keep : { "ASAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS" })
        if (auto value = juce::SystemStats::getEnvironmentVariable (keep, {}); value.isNotEmpty())
            environment.add (juce::String (keep) + "=" + value);
}
