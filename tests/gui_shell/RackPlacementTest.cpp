// Where the "Simulated rack" window goes by the main window: beside it where
// the screen has room; otherwise clear of the main window's tool column and
// bottom row (an editor's toolbar sits in the same column) and of the boxes
// that open in the middle. Checked on a table of screens, and on the real
// program's windows on screens of their own.

#include "ProgramProcess.h"
#include "XWindows.h"

#include "RackTest.h"
#include "app/rack/RackPlacement.h"

namespace
{
    struct Control
    {
        juce::String name;
        juce::Rectangle<int> bounds;    // in the main window
    };

    /** What must stay in sight of the main window at its present size: the
        tool column, the bottom row, and an editor's toolbar and unit list. */
    std::vector<Control> controlsToKeepInSight (VeskRecall& main)
    {
        std::vector<Control> controls;

        for (auto* b : { main.rescanButton.get(), main.loadButton.get(), main.saveButton.get(), main.sizeButton.get(),
                         main.exitButton.get() })
            controls.push_back ({ b->getButtonText(), b->getBounds() });

        for (auto* b : { main.scanInfoButton.get(), main.firmwareUpdateButton.get(), main.userManualButton.get() })
            controls.push_back ({ b->getButtonText(), b->getBounds() });

        controls.push_back ({ "version label", main.versionLabel->getBounds() });

        // the row as a whole, the logo at its right end included
        const int rowTop = main.scanInfoButton->getY();
        controls.push_back ({ "bottom row", { 0, rowTop, main.getWidth(), main.getHeight() - rowTop } });

        auto& editor = main.edit3190->framework;

        for (auto* b : { &editor.startButton, &editor.homeButton, &editor.sizeButton, &editor.exitButton })
            controls.push_back ({ "editor's " + b->getButtonText(), b->getBounds() });

        controls.push_back ({ "editor's unit list", main.edit3190->UnitCombo.getBounds() });
        return controls;
    }

    /** The Firmware Update question (centred on the screen) and a file
        chooser (centred on the active window, the main window). */
    std::vector<Control> boxesInTheMiddle (juce::Rectangle<int> screen, juce::Rectangle<int> main)
    {
        return { { "Firmware Update box", juce::Rectangle<int> (450, 180).withCentre (screen.getCentre()) },
                 { "file chooser",        juce::Rectangle<int> (600, 500).withCentre (main.getCentre()) } };
    }

    /** What of these the rack window covers, named. */
    juce::StringArray covered (juce::Rectangle<int> rack, const std::vector<Control>& controls, juce::Point<int> offset = {})
    {
        juce::StringArray names;

        for (auto& c : controls)
        {
            if (c.bounds.isEmpty())
                names.add (c.name + " (not laid out)");
            else if (rack.intersects (c.bounds + offset))
                names.add (c.name);
        }

        return names;
    }

    /** The screen holds the narrowest rack between the boxes in the middle
        and its right edge. */
    bool roomBesideTheBoxes (juce::Rectangle<int> screen, juce::Rectangle<int> main, int narrowest)
    {
        int right = 0;

        for (auto& box : boxesInTheMiddle (screen, main))
            right = juce::jmax (right, box.bounds.getRight());

        return screen.getRight() - (right + 8) >= narrowest;
    }

    /** How narrow the program's own rack window (the default rack) may be. */
    int rackWindowNarrowest()
    {
        juce::String error;
        auto rack = RackList::buildRack (RackList::defaultUnits, error);
        return rack != nullptr ? SimulatedRackWindow (rack).getNarrowestWidth() : 0;
    }

    juce::Rectangle<int> centredIn (juce::Rectangle<int> screen, int w, int h)
    {
        return juce::Rectangle<int> (w, h).withCentre (screen.getCentre());
    }
}

//==============================================================================
class RackWindowPlacement  : public RackTest
{
protected:
    void SetUp() override
    {
        startProgram();
    }
};

TEST_F (RackWindowPlacement, BesideTheMainWindowOrClearOfItsButtonsAndTheBoxesInTheMiddle)
{
    enum class Where { right, left, over };

    struct Case
    {
        const char* what;
        juce::Rectangle<int> screen;        // its user area
        juce::Rectangle<int> main;          // where the main window starts
        Where where;
        bool mainMoves = false;
        bool boxesInTheMiddle = true;       // the main window is in the middle, and the boxes with it
        int rackHeight = 0;                 // 0: the window's own
    };

    juce::String error;
    auto rack = RackList::buildRack (RackList::defaultUnits, error);
    ASSERT_NE (rack, nullptr) << error;
    SimulatedRackWindow window (rack);

    // The rack fits beside at its own width from bothFit on, and narrowed
    // against the main window at the screen's left edge from exactFit on.
    const int bothFit = 1334 + 8 + window.getWidth(), exactFit = 1334 + 8 + window.getNarrowestWidth();
    const int narrowedFit = (bothFit + exactFit) / 2;

    const juce::Rectangle<int> desk (0, 0, 2560, 1440), fullHd (0, 0, 1920, 1080), small (0, 0, 1600, 1000);
    const juce::Rectangle<int> noRoomForTheNarrowest (0, 0, exactFit - 1, 1000), exactly (0, 0, exactFit, 1000);
    const juce::Rectangle<int> narrowed (0, 0, narrowedFit, 1080), underAPanel (0, 32, narrowedFit, 1048);
    const juce::Rectangle<int> justTooNarrow (0, 0, bothFit + 20, 1100);
    // user areas that do not start at x = 0: a panel down the left, a second monitor
    const juce::Rectangle<int> besideALeftPanel (70, 0, 1850, 1080), secondMonitor (1920, 0, narrowedFit, 1080);
    const juce::Rectangle<int> secondMonitorJustTooNarrow (1920, 0, bothFit + 20, 1100);

    const Case cases[] =
    {
        { "2560 x 1440",                          desk,          centredIn (desk, 1334, 666),          Where::right },
        // no room beside it: over its right-hand tiles
        { "1600 x 1000",                          small,         centredIn (small, 1334, 666),         Where::over },
        // side by side with the rack narrowed, the main window against the left edge
        { "1920 x 1080",                          fullHd,        centredIn (fullHd, 1334, 666),        Where::right, true, false },
        { "1912 x 1080",                          { 1912, 1080 }, centredIn ({ 1912, 1080 }, 1334, 666), Where::right, true, false },
        { "narrowed beside it",                   narrowed,      centredIn (narrowed, 1334, 666),      Where::right, true, false },
        { "narrowed beside it below a 32-pixel panel", underAPanel, centredIn (underAPanel, 1334, 666), Where::right, true, false },
        { "just wide enough for both: the two fit side by side", justTooNarrow, centredIn (justTooNarrow, 1334, 666), Where::right, true },
        { "2560 x 1440, main window moved right", desk,          { 1200, 300, 1334, 666 },             Where::left, false, false },
        // no room beside it for the rack's widest row: over its right-hand tiles
        { "2560 x 1440, main window large",       desk,          centredIn (desk, 2001, 999),          Where::over, false, false },
        { "narrowed beside it, a rack window made tall", narrowed, centredIn (narrowed, 1334, 666),    Where::right, true, false, 1000 },
        { "1920 x 1080, a rack window made tall", fullHd,        centredIn (fullHd, 1334, 666),        Where::right, true, false, 1000 },
        { "a pixel too narrow for the narrowest rack beside it", noRoomForTheNarrowest, centredIn (noRoomForTheNarrowest, 1334, 666), Where::over },
        { "just wide enough for the narrowest rack beside it", exactly, centredIn (exactly, 1334, 666), Where::right, true, false },
        { "1920 x 1080 with a 70-pixel panel on the left", besideALeftPanel, centredIn (besideALeftPanel, 1334, 666), Where::over },
        { "a second monitor, narrowed beside it", secondMonitor, centredIn (secondMonitor, 1334, 666), Where::right, true, false },
        { "a second monitor: the two fit side by side", secondMonitorJustTooNarrow,
          centredIn (secondMonitorJustTooNarrow, 1334, 666), Where::right, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const juce::Point<int> rackSize (window.getWidth(), c.rackHeight > 0 ? c.rackHeight : window.getHeight());

        if (program().largeWindow != (c.main.getWidth() == 2001))
            program().toggleWindowSize();

        ASSERT_EQ (program().getBounds().withZeroOrigin(), c.main.withZeroOrigin());

        const auto placed = RackPlacement::place (c.screen, c.main, rackSize, window.getNarrowestWidth());
        const auto r = placed.rack;
        SCOPED_TRACE ("rack " + r.toString() + ", main " + placed.main.toString());

        EXPECT_TRUE (c.screen.contains (r));
        EXPECT_TRUE (c.screen.contains (placed.main));
        EXPECT_EQ (placed.main != c.main, c.mainMoves);
        EXPECT_EQ (placed.main.getY(), c.main.getY());

        const auto controls = covered (r, controlsToKeepInSight (program()), placed.main.getPosition());
        EXPECT_TRUE (controls.isEmpty()) << "covers " << controls.joinIntoString (", ");

        if (c.boxesInTheMiddle && roomBesideTheBoxes (c.screen, placed.main, window.getNarrowestWidth()))
        {
            const auto boxes = covered (r, boxesInTheMiddle (c.screen, placed.main));
            EXPECT_TRUE (boxes.isEmpty()) << "covers " << boxes.joinIntoString (", ");
        }
        else if (c.boxesInTheMiddle)
        {
            // no narrower than every page needs, and over as little of them as that allows
            EXPECT_EQ (r.getWidth(), window.getNarrowestWidth());
        }

        // all of its own height where the screen has it, and room for its controls
        if (c.rackHeight == 0)
        {
            EXPECT_EQ (r.getHeight(), rackSize.y);
        }

        EXPECT_GE (r.getHeight(), 500);
        EXPECT_GE (r.getWidth(), window.getNarrowestWidth());

        switch (c.where)
        {
            case Where::right:
                // beside it, narrowed where that alone makes room, never covering it
                EXPECT_GT (r.getX(), placed.main.getRight());
                EXPECT_FALSE (r.intersects (placed.main));
                EXPECT_LE (r.getWidth(), rackSize.x);
                EXPECT_EQ (r.getWidth() < rackSize.x, placed.main.getX() == c.screen.getX() && c.mainMoves)
                    << "narrowed only beside a main window against the screen's left edge";
                EXPECT_EQ (r.getHeight(), juce::jmin (rackSize.y, c.screen.getHeight()));
                break;

            case Where::left:
                EXPECT_LT (r.getRight(), placed.main.getX());
                EXPECT_EQ (r.getBottomRight() - r.getPosition(), rackSize);
                break;

            case Where::over:
                // on the side away from the tool column, against the screen's edge
                EXPECT_EQ (r.getRight(), c.screen.getRight());
                EXPECT_TRUE (r.intersects (placed.main));
                break;
        }
    }
}

//==============================================================================
// The program's own windows, on screens of the sizes that have no room
// beside the main window and one that has.
TEST_F (RackWindowPlacement, TheProgramsRackWindowLeavesTheMainWindowsButtonsInSight)
{
    const auto keepInSight = controlsToKeepInSight (program());

    for (auto* screenSize : { "1920x1080", "1600x1000", "2560x1440" })
    {
        SCOPED_TRACE (screenSize);
        OwnDisplay display (screenSize);

        ASSERT_TRUE (display.name.isNotEmpty()) << "no Xvfb of its own: " << display.failure;

        ProgramProcess process ({ "--simulate" }, display.name);
        ASSERT_GT (process.pid, 0);

        // once the scan has found the rack, the windows have long been placed
        ASSERT_TRUE (messageloop::pumpUntil ([&] { return process.hasThreadStartingWith ({ "Reader6460S" })
                                                          && ! process.hasThreadStartingWith ({ "Reader3190", "Reader6420", "Reader6430" }); },
                                             60000))
            << (process.hasEnded() ? "it ended" : "threads " + process.threadNames().joinIntoString (" "));

        int screenWidth = 0, screenHeight = 0;
        juce::Rectangle<int> main, rack;

        for (auto& w : shownWindowsOf (process.pid, display.name.toStdString(), screenWidth, screenHeight))
        {
            const juce::Rectangle<int> bounds (w.x, w.y, w.width, w.height);

            if (w.title == "VeskRecall")
                main = bounds;
            else if (w.title == "Simulated rack")
                rack = bounds;
        }

        const juce::Rectangle<int> screen (screenWidth, screenHeight);
        SCOPED_TRACE ("main " + main.toString() + ", rack " + rack.toString());
        ASSERT_EQ (main.withZeroOrigin(), juce::Rectangle<int> (1334, 666));
        ASSERT_FALSE (rack.isEmpty());

        EXPECT_TRUE (screen.contains (rack));
        EXPECT_TRUE (screen.contains (main));

        const auto controls = covered (rack, keepInSight, main.getPosition());
        EXPECT_TRUE (controls.isEmpty()) << "covers " << controls.joinIntoString (", ");

        if (roomBesideTheBoxes (screen, main, rackWindowNarrowest()))
        {
            const auto boxes = covered (rack, boxesInTheMiddle (screen, main));
            EXPECT_TRUE (boxes.isEmpty()) << "covers " << boxes.joinIntoString (", ");
        }
        else
        {
            EXPECT_EQ (rack.getWidth(), rackWindowNarrowest()) << "over more of the boxes than the narrowest rack needs";
            EXPECT_EQ (rack.getRight(), screen.getRight());
        }

        // beside it wherever the narrowest rack fits there
        if (screenWidth >= main.getWidth() + 8 + rackWindowNarrowest())
        {
            EXPECT_FALSE (rack.intersects (main)) << "there was room beside it";
        }
    }
}

//==============================================================================
// Under a window manager each window has a frame (borders and a title bar),
// and both frames lie wholly on the screen: against its right edge the
// rack's frame ends at the screen's last column, against its left edge the
// main window's starts at its first. The rack is never narrower than a page
// needs to scroll no page sideways, and from 1912 pixels on the two frames
// lie side by side: with the default rack, and with every unit holding the
// widest name a unit can.
TEST (ProgramWindowsOnADesktop, BothWindowsLieInsideTheScreenFramesIncluded)
{
    juce::String error;
    auto rack = RackList::buildRack (RackList::defaultUnits, error);
    ASSERT_NE (rack, nullptr) << error;
    const int narrowest = SimulatedRackWindow (rack).getNarrowestWidth();

    // the default rack's types and roles, each unit named "WWWWWWWW"
    juce::StringArray renamed;
    for (auto& unit : juce::StringArray::fromTokens (RackList::defaultUnits, ",", {}))
        renamed.add (unit.upToFirstOccurrenceOf (":", false, false) + ":WWWWWWWW");

    enum class Where { overAgainstTheRight, narrowedBeside };
    struct Screen { const char* size; juce::String units; Where where; };
    const Screen screens[] =
    {
        { "1600x1000", RackList::defaultUnits, Where::overAgainstTheRight },
        { "1912x1080", RackList::defaultUnits, Where::narrowedBeside },
        { "1920x1080", RackList::defaultUnits, Where::narrowedBeside },
        { "1912x1080", renamed.joinIntoString (","), Where::narrowedBeside },
        { "1920x1080", renamed.joinIntoString (","), Where::narrowedBeside },
    };

    for (const auto& [screenSize, units, where] : screens)
    {
        SCOPED_TRACE (juce::String (screenSize) + ", " + units);
        OwnDisplay display (screenSize);
        ASSERT_TRUE (display.name.isNotEmpty()) << "no Xvfb of its own: " << display.failure;

        XDesktop desktop (display.name.toStdString());
        ASSERT_TRUE (desktop.isOpen());
        WindowManager windowManager (display.name);
        ASSERT_GT (windowManager.pid, 0) << "openbox could not be started";
        ASSERT_TRUE (messageloop::pumpUntil ([&] { return desktop.hasWindowManager(); }, 30000)) << "openbox did not take the display";

        ProgramProcess process ({ "--simulate", units }, display.name);
        ASSERT_GT (process.pid, 0);

        int screenWidth = 0, screenHeight = 0;
        ShownWindow main, rackWindow;

        // framed both, and the scan that finds the rack done: long after both were placed
        const bool placed = messageloop::pumpUntil ([&]
        {
            main = rackWindow = {};

            for (auto& w : shownWindowsOf (process.pid, display.name.toStdString(), screenWidth, screenHeight))
            {
                if (w.title == "VeskRecall")
                    main = w;
                else if (w.title == "Simulated rack")
                    rackWindow = w;
            }

            return main.frameWidth > main.width && rackWindow.frameWidth > rackWindow.width
                && process.hasThreadStartingWith ({ "Reader6460S" })
                && ! process.hasThreadStartingWith ({ "Reader3190", "Reader6420", "Reader6430" });
        }, 60000);

        ASSERT_TRUE (placed) << (process.hasEnded() ? "it ended" : "threads " + process.threadNames().joinIntoString (" "));

        const juce::Rectangle<int> screen (screenWidth, screenHeight);
        const juce::Rectangle<int> mainFrame (main.frameX, main.frameY, main.frameWidth, main.frameHeight);
        const juce::Rectangle<int> rackFrame (rackWindow.frameX, rackWindow.frameY, rackWindow.frameWidth, rackWindow.frameHeight);
        SCOPED_TRACE ("main's frame " + mainFrame.toString() + ", rack's " + rackFrame.toString());

        EXPECT_TRUE (screen.contains (mainFrame));
        EXPECT_TRUE (screen.contains (rackFrame));
        EXPECT_EQ (rackFrame.getRight(), screen.getRight()) << "not against the right edge";
        EXPECT_GE (rackWindow.width, narrowest);

        if (where == Where::narrowedBeside)
        {
            EXPECT_EQ (mainFrame.getX(), 0) << "not against the left edge";
            EXPECT_FALSE (mainFrame.intersects (rackFrame));
        }
        else
        {
            EXPECT_TRUE (mainFrame.intersects (rackFrame));
        }
    }
}
