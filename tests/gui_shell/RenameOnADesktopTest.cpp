// "Unit Rename" on a desktop: the real program on a display of its own with
// a window manager (openbox) that focuses the dialog when it pleases, the
// dialog opened through the tile's menu while the machine is busy, and every
// key sent through the X server as a keyboard sends it, at once, without a
// click into the name box.
//
// What reached the unit is read off the main window: the renamed unit's tile
// must look exactly like the tile of its twin that already holds the name.

#include "DesktopCase.h"

#include "RackTest.h"

#include <algorithm>
#include <sstream>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
    // The secondary 6460's role reader starts once the scan has placed the
    // tiles; then the two 6430s, sorted by name: "Aaa" on tile 1, "Bbb" on 2.
    const juce::String rackUnits ("6460S:Mix,6430:Aaa,6430:Bbb");
    constexpr int twinTile = 1, renamedTile = 2;
    constexpr juce::uint32 steadyMs = 500;  // a drawn tile stays the same this long
    constexpr int menuItems = 4;            // a 6430's: Identify, Rename, Firmware Version, Back...
    constexpr int renameItem = 1, backItem = 3;
    // every wait of a case together, its turn to make the machine busy among
    // them (the other cases' turns, each the longer the busier the machine
    // already is): well inside ctest's 600 s for a test
    constexpr int caseBudgetMs = 420000;
    constexpr int strokeGapMs = 100;        // a typist's pace between strokes, after the first

    const juce::StringArray probeReaders { "Reader3190", "Reader6420", "Reader6430" };

    /** Twice as many spinning processes as cores, for as long as it lives.
        One case at a time makes the machine busy, whatever else ctest runs
        beside it: several at once would load it far past what a test may
        expect of it. */
    struct BusyMachine
    {
        /** Waits at most timeoutMs for the other cases' turns; isOn() tells
            whether it got its own. */
        explicit BusyMachine (int timeoutMs)
        {
            const auto lockPath = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      .getChildFile ("veskrecall-busy-machine.lock").getFullPathName();
            lockFile = ::open (lockPath.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);

            if (lockFile < 0 || ! messageloop::pumpUntil ([this] { return ::flock (lockFile, LOCK_EX | LOCK_NB) == 0; }, timeoutMs))
                return;

            locked = true;
            const auto count = 2 * (int) std::thread::hardware_concurrency();

            for (int i = 0; i < count; ++i)
                spinners.push_back (ProgramProcess::spawn ({ "sh", "-c", "while :; do :; done" }, {}));
        }

        ~BusyMachine()
        {
            for (auto pid : spinners)
                children::stop (pid);

            if (lockFile >= 0)
                ::close (lockFile);     // and with it the lock
        }

        bool isOn() const   { return locked && std::find (spinners.begin(), spinners.end(), -1) == spinners.end(); }

        std::vector<pid_t> spinners;
        int lockFile = -1;
        bool locked = false;
    };

}

//==============================================================================
struct RenameKeys
{
    const char* name;
    std::vector<std::string> strokes;   // text to type, a key ("Tab", "Shift+Tab"), "click OK",
                                        // or "the box shows it" (the focus or the text)
    bool renamed;                       // to "Aaa", the twin's name; else the name stays
};

inline void PrintTo (const RenameKeys& keys, std::ostream* os)     { *os << keys.name; }

class RenameOnADesktop  : public DesktopCase,
                          public RackTest,
                          public ::testing::WithParamInterface<RenameKeys>
{
public:
    RenameOnADesktop() : DesktopCase (caseBudgetMs) {}

protected:
    void SetUp() override
    {
        // the layout of the main view and of the dialog, from the program's own code
        startProgram();

        for (int i = 0; i < VeskRecall::numTiles; ++i)
            tiles.push_back (program().unitButtons[(size_t) i]->getBounds());

        juce::String text, message;
        NameDialog dialog (&text, &message, nameDialogTextEntry, -1);
        nameBox = dialog.nameEditor.getBounds();
        okButton = dialog.okButton.getBounds();
        cancelButton = dialog.cancelButton.getBounds();
    }

    ShownWindow windowTitled (const std::string& title)
    {
        return shownWindow ([&] (const ShownWindow& w) { return w.title == title; });
    }

    // no window manager frames a menu
    ShownWindow menu()      { return shownWindow ([] (const ShownWindow& w) { return w.overrideRedirect; }); }

    std::vector<unsigned int> boxPixels (const ShownWindow& dialog)
    {
        return desktop->pixels (dialog.x + nameBox.getX(), dialog.y + nameBox.getY(), nameBox.getWidth(), nameBox.getHeight());
    }

    std::vector<unsigned int> tilePixels (int tile)
    {
        const auto r = tiles[(size_t) tile] + juce::Point<int> (main.x, main.y);
        return desktop->pixels (r.getX(), r.getY(), r.getWidth(), r.getHeight());
    }

    /** Two drawn tiles of the same unit type differ in the name alone (a
        hundredth of their pixels); a blank tile or one drawn halfway differs
        from a drawn one in most of them. */
    static bool alike (const std::vector<unsigned int>& a, const std::vector<unsigned int>& b)
    {
        if (a.empty() || a.size() != b.size())
            return false;

        return differing (a, b) * 10 <= a.size();
    }

    static size_t differing (const std::vector<unsigned int>& a, const std::vector<unsigned int>& b)
    {
        if (a.size() != b.size())
            return juce::jmax (a.size(), b.size());

        size_t count = 0;

        for (size_t i = 0; i < a.size(); ++i)
            count += a[i] != b[i] ? 1 : 0;

        return count;
    }

    /** Both tiles drawn, with their names apart. */
    bool drawnApart (const std::vector<unsigned int>& tile, const std::vector<unsigned int>& twin)
    {
        return tile != twin && alike (tile, twin);
    }

    /** The tile's pixels once it is drawn apart from its twin and has stayed
        the same for a while: a tile may be drawn in steps. Empty when it
        was not. */
    std::vector<unsigned int> steadyTile (int tile)
    {
        std::vector<unsigned int> seen;
        auto since = juce::Time::getMillisecondCounter();

        const auto steady = waitFor ("a steady tile", [&]
        {
            followTheMainWindow();
            const auto now = tilePixels (tile);

            if (now != seen || ! drawnApart (now, tilePixels (twinTile)))
            {
                seen = now;
                since = juce::Time::getMillisecondCounter();
                return false;
            }

            return juce::Time::getMillisecondCounter() - since >= steadyMs;
        });

        return steady ? seen : std::vector<unsigned int>();
    }

    /** The dialog's own buttons stand framed where its layout puts them, on
        its ground: nothing the main view under it could show. */
    bool dialogIsDrawn (const ShownWindow& dialog)
    {
        for (auto& button : { okButton, cancelButton })
        {
            const auto frame = desktop->pixels (dialog.x + button.getX(), dialog.y + button.getY(), button.getWidth(), 2);
            const auto w = (size_t) button.getWidth();

            if (frame.size() != 2 * w)
                return false;

            for (size_t i = 1; i + 1 < w; ++i)
                if ((frame[i] != 0xaaaaaa && frame[i] != 0x000000) || frame[w + i] != 0xf3f3f3)
                    return false;
        }

        return desktop->pixels (dialog.x + 2, dialog.y + 2, 1, 1) == std::vector<unsigned int> { 0xf3f3f3 };
    }

    juce::Point<int> tileCentre (int tile)
    {
        return tiles[(size_t) tile].getCentre() + juce::Point<int> (main.x, main.y);
    }

    /** Right-clicks the tile and waits for its menu. */
    ShownWindow openMenu (int tile)
    {
        const auto centre = tileCentre (tile);
        desktop->click (centre.x, centre.y, 3);
        ShownWindow shown;
        waitFor ("the tile's menu", [&] { return (shown = menu()).id != 0; });
        return shown;
    }

    /** Clicks the menu's item: its rows share its height. A menu takes no
        click in its first 250 ms (the framework's guard against the click
        that opened it), counted from before it was seen here. */
    void choose (const ShownWindow& shownMenu, int item)
    {
        messageloop::pump (300);
        desktop->click (shownMenu.x + shownMenu.width / 2,
                        shownMenu.y + (2 * item + 1) * shownMenu.height / (2 * menuItems), 1);
    }

    /** The main window where it is now: a window manager may place it after
        it was first seen. */
    void followTheMainWindow()
    {
        if (const auto w = windowTitled ("VeskRecall"); w.id != 0)
            main = w;
    }

    void keepThePointerOffTheTiles()    { desktop->moveMouse (main.x + 60, main.y + main.height - 5); }

    ShownWindow main;
    std::vector<juce::Rectangle<int>> tiles;
    juce::Rectangle<int> nameBox, okButton, cancelButton;
};

TEST_P (RenameOnADesktop, KeysTypedAtOnceReachTheNameBox)
{
    const auto& c = GetParam();

    ASSERT_TRUE (display.name.isNotEmpty()) << "no Xvfb of its own: " << display.failure;
    desktop = std::make_unique<XDesktop> (display.name.toStdString());
    ASSERT_TRUE (desktop->isOpen()) << "cannot open " << display.name;

    windowManager = std::make_unique<WindowManager> (display.name);
    ASSERT_GT (windowManager->pid, 0) << "openbox could not be started";
    ASSERT_TRUE (waitFor ("openbox to take the display", [&] { return desktop->hasWindowManager(); }));

    process = std::make_unique<ProgramProcess> (juce::StringArray { "--simulate=" + rackUnits }, display.name);
    ASSERT_GT (process->pid, 0);

    ASSERT_TRUE (waitFor ("the scan to place the tiles", [&] { return process->hasThreadStartingWith ({ "Reader6460S" })
                                                                     && ! process->hasThreadStartingWith (probeReaders); }))
        << (process->hasEnded() ? "it ended" : "threads " + process->threadNames().joinIntoString (" "));
    ASSERT_TRUE (waitFor ("the main window", [&] { return (main = windowTitled ("VeskRecall")).id != 0; }));

    // both named tiles drawn, apart; the one to rename as it stands before
    keepThePointerOffTheTiles();
    const auto before = steadyTile (renamedTile);
    ASSERT_FALSE (before.empty()) << "the two tiles were never drawn apart and steady";

    ShownWindow dialog;
    {
        // the other cases take their turns first; the rest of the case needs well under 45 s
        BusyMachine busy (msLeft() - 45000);
        ASSERT_TRUE (busy.isOn()) << "the machine could not be made busy (another case held it too long?)";

        const auto shownMenu = openMenu (renamedTile);
        ASSERT_NE (shownMenu.id, 0u) << "no menu";
        choose (shownMenu, renameItem);

        // typed the moment the window manager has given the dialog the focus
        ASSERT_TRUE (waitFor ("the dialog with the focus", [&] { return (dialog = windowTitled ("Unit Rename")).id != 0
                                                                        && desktop->hasFocus (dialog.id); }));

        // off the dialog's buttons, whose frames tell it is drawn; only now: a
        // menu follows the pointer, and one that left it before the menu saw
        // the click would be closed with nothing chosen
        keepThePointerOffTheTiles();

        // drawn, so that the box's first look is of an editor, with or without the focus
        // (where the window manager has put it by then)
        ASSERT_TRUE (waitFor ("the dialog drawn", [&] { return (dialog = windowTitled ("Unit Rename")).id != 0
                                                               && dialogIsDrawn (dialog); }))
            << " at " << dialog.x << "," << dialog.y << "; its OK button's top row reads" << [&]
               {
                   std::ostringstream row;
                   for (auto p : desktop->pixels (dialog.x + okButton.getX(), dialog.y + okButton.getY(), okButton.getWidth(), 1))
                       row << ' ' << std::hex << p;
                   return row.str();
               }();
        const auto emptyBox = boxPixels (dialog);

        for (auto& stroke : c.strokes)
        {
            // a program that took the focus back from where Tab moved it would have the time
            if (&stroke != &c.strokes.front())
                messageloop::pump (strokeGapMs);

            if (stroke == "the box shows it")
                ASSERT_TRUE (waitFor ("the box to show the focus", [&] { return boxPixels (dialog) != emptyBox; }));
            else if (stroke == "click OK")
                desktop->click (dialog.x + okButton.getCentreX(), dialog.y + okButton.getCentreY());
            else if (stroke == "Tab" || stroke == "Return" || stroke == "Escape")
                desktop->press (stroke.c_str());
            else if (stroke == "Shift+Tab")
                desktop->press ("Tab", true);
            else
                desktop->type (stroke);
        }
    }

    ASSERT_TRUE (waitFor ("the dialog to close", [&] { return windowTitled ("Unit Rename").id == 0; }));

    if (c.renamed)
    {
        keepThePointerOffTheTiles();
        // drawn, both: two blank tiles look alike too
        EXPECT_TRUE (waitFor ("the unit to read \"Aaa\" (its tile drawn as its twin's)", [&]
        {
            followTheMainWindow();
            const auto twin = tilePixels (twinTile);
            return tilePixels (renamedTile) == twin && alike (twin, before);
        }))
            << "; " << differing (tilePixels (renamedTile), before) << " pixels differ from before, "
            << differing (tilePixels (renamedTile), tilePixels (twinTile)) << " from the twin's";
    }
    else
    {
        // a rename would be done before the program answers the next click:
        // the tile's menu again, left with "Back..."
        const auto shownMenu = openMenu (renamedTile);
        ASSERT_NE (shownMenu.id, 0u) << "no menu (a rename's warning in the way?); shown:" << shownWindows();
        choose (shownMenu, backItem);
        ASSERT_TRUE (waitFor ("the menu to close", [&] { return menu().id == 0; }));

        keepThePointerOffTheTiles();
        EXPECT_TRUE (waitFor ("the tile as it stood before (the unit was renamed?)",
                              [&] { followTheMainWindow(); return tilePixels (renamedTile) == before; }))
            << "; " << differing (tilePixels (renamedTile), before) << " pixels differ from before, "
            << differing (tilePixels (renamedTile), tilePixels (twinTile)) << " from the twin's";
    }
}

INSTANTIATE_TEST_SUITE_P (Keys, RenameOnADesktop, ::testing::Values (
    RenameKeys { "TypedThenOkClicked",                 { "Aaa", "click OK" }, true },
    RenameKeys { "ReturnInTheBoxNeitherClosesNorBreaks", { "Aa", "Return", "a", "click OK" }, true },
    RenameKeys { "ReturnInTheBoxDoesNotPressOk",       { "Aaa", "Return", "Tab", "Tab", "Return" }, false },
    RenameKeys { "TabToOkAndReturn",                   { "Aaa", "Tab", "Return" }, true },
    RenameKeys { "ShiftTabBackToTheBox",               { "Aa", "Tab", "Tab", "Shift+Tab", "Shift+Tab", "a", "Tab", "Return" }, true },
    RenameKeys { "TabTabToCancelAndReturn",            { "Aaa", "Tab", "Tab", "Return" }, false },
    RenameKeys { "EscapeInTheBox",                     { "Aaa", "the box shows it", "Escape" }, false }),
    [] (const auto& info) { return std::string (info.param.name); });
