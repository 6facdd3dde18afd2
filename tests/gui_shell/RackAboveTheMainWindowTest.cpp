// Where the "Simulated rack" window opens over the main window (screens
// narrower than both side by side), it stays in sight above it: a click in
// the main window (Save, its bare ground) raises the main window but not
// over the rack. The rack's close button still puts the rack alone away, and
// Alt+Tab brings it back. The real program on a display of its own, with
// openbox managing it; what the user sees is read off the screen.

#include "ProgramProcess.h"
#include "XWindows.h"

#include "RackTest.h"

namespace
{
    constexpr juce::uint32 steadyMs = 500;      // a drawn window stays the same this long
    constexpr int waitMs = 30000;
}

class RackOverTheMainWindow  : public RackTest,
                               public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        // the main view's layout, from the program's own code
        startProgram();
        saveButton = program().saveButton->getBounds();

        // bare ground: between the tool column and the first tile
        const auto firstTile = program().unitButtons[0]->getBounds();
        bareGround = { (saveButton.getRight() + firstTile.getX()) / 2, firstTile.getCentreY() };
    }

    std::vector<ShownWindow> shown()
    {
        int screenHeight = 0;
        return shownWindowsOf (process->pid, display.name.toStdString(), screenWidth, screenHeight);
    }

    /** The shown window of that title, id 0 when there is none. */
    ShownWindow windowTitled (const std::string& title)
    {
        for (auto& w : shown())
            if (w.title == title)
                return w;

        return {};
    }

    /** A shown window other than the two, framed (a box): id 0 when none. */
    ShownWindow aBox()
    {
        for (auto& w : shown())
            if (! w.overrideRedirect && w.title != "VeskRecall" && w.title != "Simulated rack")
                return w;

        return {};
    }

    /** The windows shown, lowest first, for a failure's message. */
    std::string stacking()
    {
        std::string list;

        for (auto& w : shown())
            list += " \"" + w.title + "\"";

        return "; stacked, lowest first:" + list;
    }

    /** The rack's right edge on the screen. */
    int rackRight() const   { return juce::jmin (rack.x + rack.width, screenWidth); }

    /** The rack's pixels from column fromX of the screen to its right edge. */
    std::vector<unsigned int> rackPixels (int fromX = 0)
    {
        const auto left = juce::jmax (rack.x, fromX);
        return desktop->pixels (left, rack.y, rackRight() - left, rack.height);
    }

    /** The rack's pixels once they have stayed the same a while. */
    std::vector<unsigned int> steadyRack()
    {
        std::vector<unsigned int> seen;
        auto since = juce::Time::getMillisecondCounter();

        messageloop::pumpUntil ([&]
        {
            if (const auto now = rackPixels(); now != seen)
            {
                seen = now;
                since = juce::Time::getMillisecondCounter();
                return false;
            }

            return juce::Time::getMillisecondCounter() - since >= steadyMs;
        }, waitMs);

        return seen;
    }

    /** The rack shows what it showed before, right of fromX (a box over
        its left edge aside). */
    ::testing::AssertionResult rackInSight (const std::vector<unsigned int>& before, int fromX = 0)
    {
        const auto left = juce::jmax (rack.x, fromX);
        const auto width = rackRight() - rack.x;
        std::vector<unsigned int> expected;

        for (int row = 0; row < rack.height; ++row)
            for (int column = left - rack.x; column < width; ++column)
                expected.push_back (before[(size_t) (row * width + column)]);

        size_t differ = expected.size();

        if (messageloop::pumpUntil ([&] { return (differ = differing (rackPixels (fromX), expected)) * 20 <= expected.size(); }, waitMs))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "the rack is not in sight: " << differ << " of its " << expected.size()
                                             << " pixels there differ" << stacking();
    }

    /** How many pixels differ; a redrawn rack differs in a few (a scroll
        bar's edge), one under another window in most. */
    static size_t differing (const std::vector<unsigned int>& a, const std::vector<unsigned int>& b)
    {
        if (a.size() != b.size())
            return juce::jmax (a.size(), b.size());

        size_t count = 0;

        for (size_t i = 0; i < a.size(); ++i)
            count += a[i] != b[i] ? 1 : 0;

        return count;
    }

    void click (juce::Point<int> inMain)   { desktop->click (main.x + inMain.x, main.y + inMain.y); }

    OwnDisplay display { GetParam() };
    std::unique_ptr<WindowManager> windowManager;
    std::unique_ptr<XDesktop> desktop;
    std::unique_ptr<ProgramProcess> process;
    ShownWindow main, rack;
    int screenWidth = 0;
    juce::Rectangle<int> saveButton;
    juce::Point<int> bareGround;
};

TEST_P (RackOverTheMainWindow, StaysInSightWhenTheMainWindowIsClickedAndGoesAwayAlone)
{
    ASSERT_TRUE (display.name.isNotEmpty()) << "no Xvfb of its own: " << display.failure;
    desktop = std::make_unique<XDesktop> (display.name.toStdString());
    ASSERT_TRUE (desktop->isOpen()) << "cannot open " << display.name;

    windowManager = std::make_unique<WindowManager> (display.name);
    ASSERT_GT (windowManager->pid, 0) << "openbox could not be started";
    ASSERT_TRUE (messageloop::pumpUntil ([&] { return desktop->hasWindowManager(); }, waitMs)) << "openbox did not take the display";

    process = std::make_unique<ProgramProcess> (juce::StringArray { "--simulate" }, display.name);
    ASSERT_GT (process->pid, 0);

    // once the scan has found the rack, the windows have long been placed
    ASSERT_TRUE (messageloop::pumpUntil ([&] { return process->hasThreadStartingWith ({ "Reader6460S" })
                                                      && ! process->hasThreadStartingWith ({ "Reader3190", "Reader6420", "Reader6430" }); },
                                         60000))
        << (process->hasEnded() ? "it ended" : "threads " + process->threadNames().joinIntoString (" "));

    main = windowTitled ("VeskRecall");
    rack = windowTitled ("Simulated rack");
    ASSERT_NE (main.id, 0u);
    ASSERT_NE (rack.id, 0u);
    ASSERT_TRUE (juce::Rectangle<int> (main.x, main.y, main.width, main.height)
                     .intersects (juce::Rectangle<int> (rack.x, rack.y, rack.width, rack.height)))
        << "the windows do not overlap on this screen: nothing to try";

    // the pointer off both, then the rack as it is drawn
    desktop->moveMouse (0, 0);
    const auto before = steadyRack();
    ASSERT_FALSE (before.empty());

    {
        SCOPED_TRACE ("Save clicked");
        click (saveButton.getCentre());

        ShownWindow chooser;
        ASSERT_TRUE (messageloop::pumpUntil ([&] { return (chooser = aBox()).id != 0; }, waitMs)) << "no file chooser" << stacking();
        EXPECT_TRUE (rackInSight (before, chooser.x + chooser.width));

        ASSERT_TRUE (messageloop::pumpUntil ([&] { return desktop->hasFocus (chooser.id); }, waitMs)) << "the chooser never had the focus";
        desktop->press ("Escape");
        ASSERT_TRUE (messageloop::pumpUntil ([&] { return aBox().id == 0; }, waitMs)) << "the chooser stayed" << stacking();
        EXPECT_TRUE (rackInSight (before));
    }

    {
        SCOPED_TRACE ("the main window's bare ground clicked");
        click (bareGround);
        EXPECT_TRUE (messageloop::pumpUntil ([&] { return desktop->hasFocus (main.id); }, waitMs)) << "the click did not reach the main window";
        EXPECT_TRUE (rackInSight (before));
    }

    {
        SCOPED_TRACE ("the rack's close button, then Alt+Tab");
        ASSERT_TRUE (requestWindowClose (process->pid, (unsigned int) rack.width, display.name.toStdString()));
        ASSERT_TRUE (messageloop::pumpUntil ([&] { return windowTitled ("Simulated rack").id == 0; }, waitMs))
            << "the rack did not go away" << stacking();
        EXPECT_NE (windowTitled ("VeskRecall").id, 0u) << "the main window went with it";

        // from the main window, which has the focus once the rack has gone
        ASSERT_TRUE (messageloop::pumpUntil ([&] { return desktop->hasFocus (main.id); }, waitMs)) << "no focus on the main window";
        desktop->pressWithAlt ("Tab");
        EXPECT_TRUE (messageloop::pumpUntil ([&] { return windowTitled ("Simulated rack").id != 0 && desktop->hasFocus (rack.id); }, waitMs))
            << "Alt+Tab did not bring the rack back" << stacking();
        EXPECT_TRUE (rackInSight (before));
    }
}

// both too narrow for the two windows side by side, and for the narrowest rack beside the boxes
INSTANTIATE_TEST_SUITE_P (Screens, RackOverTheMainWindow, ::testing::Values ("1600x1000", "1800x1000"),
                          [] (const auto& info) { return "Wide" + std::string (info.param).substr (0, 4); });
