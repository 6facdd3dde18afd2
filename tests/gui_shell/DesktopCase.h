#pragma once

// What a case on a desktop of its own holds: a 1920 x 1080 display for
// openbox, the program as a process on it, the program's windows as the X
// server shows them, and one budget of time for all of the case's waits.

#include "ProgramProcess.h"
#include "XWindows.h"

#include <functional>
#include <memory>
#include <string>

class DesktopCase
{
protected:
    explicit DesktopCase (int budgetMs)
        : caseEnd (juce::Time::getMillisecondCounter() + (juce::uint32) budgetMs)
    {
    }

    int msLeft() const      { return juce::jmax (0, (int) caseEnd - (int) juce::Time::getMillisecondCounter()); }

    /** Runs the loop until the condition holds, within what is left of the
        case's time; a failure says what it waited for and what was shown. */
    ::testing::AssertionResult waitFor (const char* what, const std::function<bool()>& condition)
    {
        const auto started = juce::Time::getMillisecondCounter();

        if (messageloop::pumpUntil (condition, msLeft()))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "waited " << (juce::Time::getMillisecondCounter() - started) / 1000
                                             << " s for " << what << "; shown:" << shownWindows();
    }

    /** The program's first shown window that fits; id 0 when there is none. */
    ShownWindow shownWindow (const std::function<bool (const ShownWindow&)>& fits)
    {
        return firstShownWindowOf (process->pid, display.name.toStdString(), fits);
    }

    /** The program's shown windows, for a failure's message. */
    std::string shownWindows()
    {
        std::string list;
        int screenWidth = 0, screenHeight = 0;

        if (process != nullptr && desktop != nullptr)
            for (auto& w : shownWindowsOf (process->pid, display.name.toStdString(), screenWidth, screenHeight))
                list += " \"" + w.title + "\"" + (desktop->hasFocus (w.id) ? " (focused)" : "");

        return list;
    }

    const juce::uint32 caseEnd;     // first: the case's clock runs from its start
    OwnDisplay display { "1920x1080" };
    std::unique_ptr<WindowManager> windowManager;
    std::unique_ptr<XDesktop> desktop;
    std::unique_ptr<ProgramProcess> process;
};
