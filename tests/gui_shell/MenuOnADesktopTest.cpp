// A click outside a tile's menu only closes the menu, with the clicks sent
// through the X server as a mouse sends them, under openbox: a click on a
// main-window button, and a press on it held past the menu's end, moved a
// little and let go there, as a hand clicks, open nothing.

#include "ProgramProcess.h"
#include "XWindows.h"

#include "RackTest.h"

namespace
{
    // the secondary 6460's role reader starts once the scan has placed the tiles
    const juce::String rackUnits ("6460S:Mix,6430:EQ");
    constexpr int waitMs = 30000;
}

class MenuOnADesktop  : public RackTest
{
protected:
    void SetUp() override
    {
        // the main view's layout, from the program's own code
        startProgram();
        tile = program().unitButtons[0]->getBounds().getCentre();
        scanInfo = program().scanInfoButton->getBounds().getCentre();
    }

    ShownWindow shownWindow (const std::function<bool (const ShownWindow&)>& fits)
    {
        return firstShownWindowOf (process->pid, display.name.toStdString(), fits);
    }

    // no window manager frames a menu
    bool menuShown()    { return shownWindow ([] (const ShownWindow& w) { return w.overrideRedirect; }).id != 0; }
    bool boxShown()     { return shownWindow ([] (const ShownWindow& w) { return w.title == "USB HID Scan Info"; }).id != 0; }

    juce::Point<int> onScreen (juce::Point<int> inMain) const   { return inMain + juce::Point<int> (main.x, main.y); }

    /** Right-clicks the tile and waits for its menu. */
    ::testing::AssertionResult openMenu()
    {
        const auto at = onScreen (tile);
        desktop->click (at.x, at.y, 3);

        if (messageloop::pumpUntil ([this] { return menuShown(); }, waitMs))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "no menu" << (boxShown() ? " (the scan info box is open)" : "");
    }

    OwnDisplay display { "1920x1080" };
    std::unique_ptr<WindowManager> windowManager;
    std::unique_ptr<XDesktop> desktop;
    std::unique_ptr<ProgramProcess> process;
    ShownWindow main;
    juce::Point<int> tile, scanInfo;
};

TEST_F (MenuOnADesktop, AClickOnAButtonOutsideTheMenuOnlyClosesIt)
{
    ASSERT_TRUE (display.name.isNotEmpty()) << "no Xvfb of its own: " << display.failure;
    desktop = std::make_unique<XDesktop> (display.name.toStdString());
    ASSERT_TRUE (desktop->isOpen()) << "cannot open " << display.name;

    windowManager = std::make_unique<WindowManager> (display.name);
    ASSERT_GT (windowManager->pid, 0) << "openbox could not be started";
    ASSERT_TRUE (messageloop::pumpUntil ([&] { return desktop->hasWindowManager(); }, waitMs)) << "openbox did not take the display";

    process = std::make_unique<ProgramProcess> (juce::StringArray { "--simulate=" + rackUnits }, display.name);
    ASSERT_GT (process->pid, 0);

    ASSERT_TRUE (messageloop::pumpUntil ([&] { return process->hasThreadStartingWith ({ "Reader6460S" })
                                                      && ! process->hasThreadStartingWith ({ "Reader6430" }); }, 60000))
        << (process->hasEnded() ? "it ended" : "threads " + process->threadNames().joinIntoString (" "));
    main = shownWindow ([] (const ShownWindow& w) { return w.title == "VeskRecall"; });
    ASSERT_NE (main.id, 0u);

    const auto button = onScreen (scanInfo);

    {
        SCOPED_TRACE ("a click on \"Show USB Scan Info\"");
        ASSERT_TRUE (openMenu());
        desktop->click (button.x, button.y);
        ASSERT_TRUE (messageloop::pumpUntil ([&] { return ! menuShown(); }, waitMs)) << "the menu stayed";
    }

    {
        SCOPED_TRACE ("a press on it held past the menu's end, moved and let go there");
        // the menu opens only once the program has handled the click before
        ASSERT_TRUE (openMenu());
        EXPECT_FALSE (boxShown()) << "the click opened the box";

        desktop->pressButton (button.x, button.y);
        ASSERT_TRUE (messageloop::pumpUntil ([&] { return ! menuShown(); }, waitMs)) << "the menu stayed";
        desktop->moveMouse (button.x + 3, button.y + 1);
        desktop->releaseButton (button.x + 4, button.y + 2);

        ASSERT_TRUE (openMenu());
        EXPECT_FALSE (boxShown()) << "the press opened the box";
    }

    // and the button works once the menu has gone
    desktop->press ("Escape");
    ASSERT_TRUE (messageloop::pumpUntil ([&] { return ! menuShown(); }, waitMs)) << "the menu stayed at Escape";
    desktop->click (button.x, button.y);
    EXPECT_TRUE (messageloop::pumpUntil ([&] { return boxShown(); }, waitMs)) << "the button opened no box";
}
