// Keys typed into a pot's box on the "Simulated rack" while one of the
// program's dialogs is open: the real program on a display of its own under
// openbox, each dialog opened as a user opens it, every click and key sent
// through the X server.
//
// A click on the rack makes the framework bring the open dialog forward,
// which openbox takes as a request to focus it: the focus goes to the dialog
// and comes back to the rack when the box's editor opens. The click is let go
// once openbox has moved the focus (a quick window manager and a slow hand):
// the box must still get every key.
//
// The program may take in the focus moves late, all at once with the keys
// typed after them, and the framework then hands the keyboard to what had it
// before the click (the page's tab): the keys must still reach the box. The
// chooser of the store case must take the name typed into it as it opens,
// though the window manager moves the focus between the program's windows then.
//
// What reached the unit is read off the rack: LEVEL 1's box set to 128 must
// look exactly like PAN 1's beside it, which shows 128.

#include "DesktopCase.h"

#include "RackTest.h"
#include "RackWindowSearch.h"


namespace
{
    const juce::String rackUnits ("6460P:Mix,6420:Strip,6440P:Fader,6430:Eq");
    const juce::String mixTab ("6460 P Mix");
    constexpr int caseBudgetMs = 120000;
    // a press held 300 ms is a long press to the framework, and opens no box
    constexpr juce::uint32 pressBoundMs = 200;

    enum class Opening { button, tileMenu, storeLoaded };

    struct DialogCase
    {
        const char* name;
        const char* title;              // of the dialog's window
        Opening opening;
        const char* what = "";          // the button's name, or the menu item's text
        juce::uint16 unitType = 0;      // whose tile's menu
        const char* units = nullptr;    // the rack, when not the one above
    };

    inline void PrintTo (const DialogCase& c, std::ostream* os)     { *os << c.name; }
}

//==============================================================================
class RackKeysBesideADialog  : public DesktopCase,
                               public RackTest,
                               public ::testing::WithParamInterface<DialogCase>
{
public:
    RackKeysBesideADialog() : DesktopCase (caseBudgetMs) {}

protected:
    void SetUp() override
    {
        // the layout of the main view and of the rack, from the program's own code
        buildRack (units());
        openWindow();
        const auto count = (size_t) juce::StringArray::fromTokens (units(), ",", {}).size();
        ASSERT_TRUE (messageloop::pumpUntil ([&] { return program().unitList.size() == count && ! program().scanInProgress; }, 30000))
            << "the scan here did not list the " << count << " units";

        layout = std::make_unique<SimulatedRackWindow> (rack);
        ASSERT_NE (rackwindow::choose (*layout, mixTab), nullptr) << "no tab " << mixTab;
    }

    void TearDown() override
    {
        layout.reset();
        RackTest::TearDown();
    }

    juce::String units() const      { return GetParam().units != nullptr ? juce::String (GetParam().units) : rackUnits; }

    ShownWindow windowTitled (const std::string& title)
    {
        return shownWindow ([&] (const ShownWindow& w) { return w.title == title && ! w.overrideRedirect; });
    }

    ShownWindow menu()      { return shownWindow ([] (const ShownWindow& w) { return w.overrideRedirect; }); }

    /** Where a component of the main view or the rack lies on the screen. */
    juce::Rectangle<int> onScreen (juce::Component& c, juce::Component& window, const ShownWindow& shown)
    {
        return window.getLocalArea (&c, c.getLocalBounds()) + juce::Point<int> (shown.x, shown.y);
    }

    /** The screen area of the named knob's box on the rack. */
    juce::Rectangle<int> boxOf (const juce::String& knob)
    {
        auto* slider = rackwindow::findNamed<juce::Slider> (*layout, knob);

        if (slider != nullptr)
            for (auto* child : slider->getChildren())
                if (auto* box = dynamic_cast<juce::Label*> (child))
                    return onScreen (*box, *layout, rackShown);

        ADD_FAILURE() << "no box under " << knob;
        return {};
    }

    std::vector<unsigned int> pixels (juce::Rectangle<int> r)
    {
        return desktop->pixels (r.getX(), r.getY(), r.getWidth(), r.getHeight());
    }

    bool rackFocused()      { return desktop->hasFocus (rackShown.id); }

    /** The rack here as large as the program's is now, and so laid out as it is. */
    void layOutAsShown()
    {
        if (const auto w = windowTitled ("Simulated rack"); w.id != 0)
            rackShown = w;

        layout->setSize (rackShown.width, rackShown.height);
    }

    /** Opens the case's dialog as a user does, and waits for it with the focus. */
    ::testing::AssertionResult openDialog (const DialogCase& c, ShownWindow& dialog)
    {
        if (const auto w = windowTitled ("VeskRecall"); w.id != 0)
            mainShown = w;

        if (c.opening == Opening::button)
        {
            auto* button = rackwindow::findNamed<juce::Button> (program(), c.what);

            if (button == nullptr)
                return ::testing::AssertionFailure() << "no button " << c.what;

            const auto centre = onScreen (*button, program(), mainShown).getCentre();
            desktop->click (centre.x, centre.y);
        }
        else if (c.opening == Opening::storeLoaded)
        {
            // a store saved first, under a name of its own, then loaded
            juce::File saved;

            if (auto r = chooseStore ("Save", "Save - select a name and location for the file", "vesk", [&]
                {
                    saved = savedStore();
                    return saved.existsAsFile();
                }); ! r)
                return r;

            if (auto r = chooseStore ("Load", "Load - browse to load a file (.xml or old .txt format)",
                                      saved.getFileName().toStdString(), [&] { return windowTitled (c.title).id != 0; }); ! r)
                return r;
        }
        else
        {
            const int entry = entryOf (c.unitType);

            if (entry < 0)
                return ::testing::AssertionFailure() << "no unit of type " << c.unitType;

            const auto menuOf = program().buildUnitMenu (program().unitList[(size_t) entry]);
            int items = 0, item = -1;

            for (juce::PopupMenu::MenuItemIterator it (menuOf); it.next(); ++items)
                if (it.getItem().text == c.what)
                    item = items;

            if (item < 0)
                return ::testing::AssertionFailure() << "no item " << c.what << " in the tile's menu";

            auto& tile = *program().unitButtons[(size_t) program().unitList[(size_t) entry].buttonSlot];
            const auto centre = onScreen (tile, program(), mainShown).getCentre();
            ShownWindow shownMenu;
            juce::uint32 clickedAt = 0;

            // a tile takes no right-click before the program's scan has placed its unit
            if (auto r = waitFor ("the tile's menu", [&]
                {
                    if ((shownMenu = menu()).id != 0)
                        return true;

                    if (juce::Time::getMillisecondCounter() - clickedAt > 2000)
                    {
                        desktop->click (centre.x, centre.y, 3);
                        clickedAt = juce::Time::getMillisecondCounter();
                    }

                    return false;
                }); ! r)
                return r;

            // a menu takes no click in its first 250 ms (the framework's guard
            // against the click that opened it), counted from before it was seen here
            messageloop::pump (300);
            desktop->click (shownMenu.x + shownMenu.width / 2,
                            shownMenu.y + (2 * item + 1) * shownMenu.height / (2 * items));
        }

        return waitFor ("the dialog with the focus", [&] { return (dialog = windowTitled (c.title)).id != 0
                                                                  && desktop->hasFocus (dialog.id); });
    }

    /** The store the program saved in its HOME, if it has. */
    juce::File savedStore()
    {
        for (const auto& f : process->home.folder.findChildFiles (juce::File::findFiles, true, "vesk*.xml"))
            return f;

        return {};
    }

    /** Clicks the main window's button and types the name into its chooser,
        until what the name does shows. */
    ::testing::AssertionResult chooseStore (const char* buttonName, const std::string& title, const std::string& name,
                                            const std::function<bool()>& done)
    {
        auto* button = rackwindow::findNamed<juce::Button> (program(), buttonName);

        if (button == nullptr)
            return ::testing::AssertionFailure() << "no button " << buttonName;

        const auto centre = onScreen (*button, program(), mainShown).getCentre();
        desktop->click (centre.x, centre.y);

        ShownWindow chooser;

        if (auto r = waitFor (title.c_str(), [&] { return (chooser = windowTitled (title)).id != 0 && desktop->hasFocus (chooser.id); }); ! r)
            return r;

        // the name box takes the keys a moment after the window has them:
        // typed again (what is in the box rubbed out first) while the chooser stays
        juce::uint32 typedAt = 0;

        return waitFor (name.c_str(), [&]
        {
            if (done())
                return true;

            if (juce::Time::getMillisecondCounter() - typedAt > 3000 && windowTitled (title).id != 0)
            {
                for (int i = 0; i < 24; ++i)
                    desktop->press ("BackSpace");

                desktop->type (name);
                desktop->press ("Return");
                typedAt = juce::Time::getMillisecondCounter();
            }

            return false;
        });
    }

    std::unique_ptr<SimulatedRackWindow> layout;
    ShownWindow mainShown, rackShown;
};

TEST_P (RackKeysBesideADialog, ThePotBoxTakesEveryKey)
{
    const auto& c = GetParam();

    ASSERT_TRUE (display.name.isNotEmpty()) << "no Xvfb of its own: " << display.failure;
    desktop = std::make_unique<XDesktop> (display.name.toStdString());
    ASSERT_TRUE (desktop->isOpen()) << "cannot open " << display.name;

    windowManager = std::make_unique<WindowManager> (display.name);
    ASSERT_GT (windowManager->pid, 0) << "openbox could not be started";
    ASSERT_TRUE (waitFor ("openbox to take the display", [&] { return desktop->hasWindowManager(); }));

    process = std::make_unique<ProgramProcess> (juce::StringArray { "--simulate=" + units() }, display.name, true);
    ASSERT_GT (process->pid, 0);

    ASSERT_TRUE (waitFor ("both windows", [&] { return (mainShown = windowTitled ("VeskRecall")).id != 0
                                                       && (rackShown = windowTitled ("Simulated rack")).id != 0; }));

    // the 6460's page chosen there too
    {
        auto* tab = rackwindow::findNamed<juce::TextButton> (*layout, mixTab);
        ASSERT_NE (tab, nullptr);
        layOutAsShown();
        const auto tabCentre = onScreen (*tab, *layout, rackShown).getCentre();
        desktop->click (tabCentre.x, tabCentre.y);
    }

    // 25 and 128 drawn, each steady where the rack stands now (the program
    // may still be placing and sizing its window)
    juce::Rectangle<int> level, pan, lastLevel;
    std::vector<unsigned int> closedBox;
    auto boxesSteady = [&]
    {
        layOutAsShown();
        level = boxOf ("LEVEL 1");
        pan = boxOf ("PAN 1");
        const auto now = pixels (level), other = pixels (pan);
        const bool drawn = ! other.empty() && std::count (other.begin(), other.end(), other.front()) != (long) other.size();
        const bool steady = level == lastLevel && now == closedBox;
        lastLevel = level;
        closedBox = now;
        return drawn && steady && now != other && level.getWidth() == pan.getWidth();
    };

    ASSERT_TRUE (waitFor ("the two boxes drawn apart", boxesSteady));

    ShownWindow dialog;
    ASSERT_TRUE (openDialog (c, dialog));
    ASSERT_FALSE (juce::Rectangle<int> (dialog.x, dialog.y, dialog.width, dialog.height).intersects (level))
        << "the dialog covers the box";

    ASSERT_TRUE (waitFor ("the two boxes where they stand now", boxesSteady));
    desktop->watchFocus (dialog.id);
    desktop->watchFocus (rackShown.id);
    desktop->forgetFocusArrivals();

    const auto centre = level.getCentre();
    auto editorShows = [&] { return rackFocused() && pixels (level) != closedBox; };

    // let go once openbox has handed the focus to the dialog, when it has
    // within a click's length; a program running late may take the click for
    // a long press, which opens no box: clicked again then, as a user would
    bool editorShown = false;

    for (int attempt = 0; attempt < 5 && ! editorShown && msLeft() > 0; ++attempt)
    {
        desktop->forgetFocusArrivals();
        desktop->pressButton (centre.x, centre.y);
        const auto pressed = juce::Time::getMillisecondCounter();
        bool movedAway = false;

        messageloop::pumpUntil ([&] { return movedAway = desktop->focusArrived (dialog.id); }, (int) pressBoundMs);
        desktop->releaseButton (centre.x, centre.y);

        if (! movedAway)
            std::cerr << "openbox had not moved the focus within " << juce::Time::getMillisecondCounter() - pressed
                      << " ms of the press" << std::endl;

        editorShown = messageloop::pumpUntil (editorShows, juce::jmin (msLeft(), 5000));
    }

    ASSERT_TRUE (editorShown) << "no editor in the box with the rack focused after five clicks; shown:" << shownWindows();
    desktop->type ("128");
    desktop->press ("Return");

    EXPECT_TRUE (waitFor ("LEVEL 1's box to read 128 (drawn as PAN 1's)", [&] { return pixels (level) == pixels (pan); }))
        << "; the box " << (pixels (level) == closedBox ? "shows its value as before" : "differs from PAN 1's");
}

INSTANTIATE_TEST_SUITE_P (Dialogs, RackKeysBesideADialog, ::testing::Values (
    DialogCase { "ScanInfo",                 "USB HID Scan Info",      Opening::button,   "Show USB Scan Info" },
    DialogCase { "MessageBox",               "Warning",                Opening::button,   "User Manual" },
    DialogCase { "Question",                 "Firmware Update",        Opening::button,   "FirmwareUpdate" },
    DialogCase { "RenameBox",                "Unit Rename",            Opening::tileMenu, "Rename Unit",      unitprotocol::type6430 },
    DialogCase { "AudioRouter",              "Audio Router",           Opening::tileMenu, "Audio Router",     unitprotocol::type6420 },
    DialogCase { "DirectOutputs",            "Direct Output Controls", Opening::tileMenu, "Direct Out Ctrls", unitprotocol::type6440 },
    // two units of a type that comes in no roles: a store of them asks which is which
    DialogCase { "StoresAndUnits",           "Units And Recall Stores", Opening::storeLoaded, "", 0, "6460P:Mix,6420:Strip,6440P:Fader,6430:Eq,6430:EqB" }),
    [] (const auto& info) { return std::string (info.param.name); });
