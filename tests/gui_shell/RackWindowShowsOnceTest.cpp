// The program's windows go on a desktop with a window manager once each: the
// X window first mapped for a title is the one it keeps, so that a window
// manager or a tool that took it does not lose it. Watched on a display of its
// own, with openbox managing it, from the program's start until its scan of
// the simulated rack is done.

#include "ProgramProcess.h"
#include "XWindows.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

TEST (ProgramWindowsOnADesktop, EachWindowIsMappedOnceAndKeepsItsId)
{
    OwnDisplay display ("1920x1080");

    ASSERT_TRUE (display.name.isNotEmpty()) << "no Xvfb of its own: " << display.failure;

    XDesktop desktop (display.name.toStdString());
    ASSERT_TRUE (desktop.isOpen());
    WindowManager windowManager (display.name);
    ASSERT_GT (windowManager.pid, 0) << "openbox could not be started";
    ASSERT_TRUE (messageloop::pumpUntil ([&] { return desktop.hasWindowManager(); }, 30000)) << "openbox did not take the display";

    ProgramProcess process ({ "--simulate" }, display.name);
    ASSERT_GT (process.pid, 0);

    // every id seen mapped under each title, looked at as often as the
    // server answers
    std::map<std::string, std::set<unsigned long>> idsByTitle;
    auto look = [&]
    {
        int screenWidth = 0, screenHeight = 0;

        for (auto& w : shownWindowsOf (process.pid, display.name.toStdString(), screenWidth, screenHeight))
            if (! w.overrideRedirect)
                idsByTitle[w.title].insert (w.id);
    };

    // the scan that finds the rack starts once both windows are up, and
    // ends long after they were set up
    const bool scanned = messageloop::pumpUntil ([&]
    {
        look();
        return idsByTitle.count ("Simulated rack") > 0
            && process.hasThreadStartingWith ({ "Reader6460S" })
            && ! process.hasThreadStartingWith ({ "Reader3190", "Reader6420", "Reader6430" });
    }, 60000);

    ASSERT_TRUE (scanned) << (process.hasEnded() ? "it ended" : "threads " + process.threadNames().joinIntoString (" "));
    look();

    for (auto* title : { "VeskRecall", "Simulated rack" })
    {
        SCOPED_TRACE (title);
        ASSERT_EQ (idsByTitle.count (title), 1u) << "never shown";
        EXPECT_EQ (idsByTitle[title].size(), 1u) << "shown as " << idsByTitle[title].size() << " windows in turn";
    }
}
