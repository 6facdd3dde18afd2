// The "Simulated rack" window's tabs and panels follow their units only as
// the units tell them: no timer refreshes a panel, and a window gone leaves
// no listener behind. A later unit's rename reaches its own tab; a tab
// flashes lit first, also for a unit that identified before the window
// opened; every control of a page can be scrolled to however narrow it is;
// and the window pair moved aside is centred with the odd pixel left over.

#include "app/rack/RackContent.h"
#include "app/rack/RackPlacement.h"
#include "app/rack/RackList.h"
#include "sim/Sim6420.h"
#include "sim/SimulatedRack.h"
#include "units/UnitProtocol.h"
#include "RackWindowSearch.h"
#include "SimPackets.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <optional>

using namespace rackwindow;
using messageloop::pumpUntil;

namespace
{
    juce::Colour colourOf (juce::TextButton& tab)
    {
        return tab.findColour (juce::TextButton::buttonColourId);
    }

    /** Tells the unit to identify itself, as the program does. */
    bool identify (SimulatedRack& rack, SimulatedUnit& unit)
    {
        auto backend = rack.createBackend();
        auto connection = backend->open (unit.getPath());
        return connection != nullptr
            && simpackets::send (*connection, UnitCommand::unitSetup, { (juce::uint8) SetupCode::identify, 0 })
            && unit.isIdentifying();
    }

    /** The tab's colour once every message posted before this call has been
        delivered, and nothing after them: looked at from a message of its own,
        since the loop may go on to a timer's tick before it returns. */
    std::optional<juce::Colour> colourOncePosted (juce::TextButton& tab)
    {
        auto seen = std::make_shared<std::optional<juce::Colour>>();
        juce::MessageManager::callAsync ([seen, &tab] { *seen = colourOf (tab); });
        waitUntil ([seen] { return seen->has_value(); }, "the tab to be looked at");
        return *seen;
    }
}

//==============================================================================
// A panel shows what its unit holds when the unit tells of a change, and at
// no other time: a toggle shown otherwise than the unit holds stays so while
// nothing changes (a timer of a long period fires only after any refresh
// timer of a shorter one would have), and comes back once the unit tells.
TEST (SimulatedRackPanels, APanelIsRefreshedWhenItsUnitTellsAndNeverOnATimer)
{
    auto rack = rackOf ("6420:Strip1");
    ASSERT_NE (rack, nullptr);
    auto& unit = static_cast<Sim6420&> (*rack->getUnit (0));

    SimulatedRackWindow window (rack);
    auto* page = choose (window, "6420 Strip1");
    ASSERT_NE (page, nullptr);
    const auto toggles = allOf<juce::ToggleButton> (*page);
    ASSERT_FALSE (toggles.empty());
    auto& toggle = *toggles.front();
    ASSERT_TRUE (messagesDelivered());

    const bool held = toggle.getToggleState();
    toggle.setToggleState (! held, juce::dontSendNotification);     // shown only: the unit keeps its own

    ASSERT_TRUE (outlastTimers (1000, "a second in which nothing changed"));
    EXPECT_EQ (toggle.getToggleState(), ! held) << "refreshed while nothing changed: " << toggle.getName();

    unit.setPot (0, (juce::uint8) (unit.getPot (0) == 40 ? 41 : 40));
    EXPECT_TRUE (pumpUntil ([&] { return toggle.getToggleState() == held; }))
        << "a change told did not refresh the panel";
}

// The window's tabs and panels listen to their units while it is open, and
// a window that went has stopped listening to every unit.
TEST (SimulatedRackPanels, AWindowGoneLeavesNoListenerOnAnyUnit)
{
    auto rack = rackOf ("6430:EQ1,3190:Kit,6460P:MixA");
    ASSERT_NE (rack, nullptr);

    std::vector<int> before;
    for (int i = 0; i < rack->getNumUnits(); ++i)
        before.push_back (rack->getUnit (i)->getNumListeners());

    {
        SimulatedRackWindow window (rack);

        for (int i = 0; i < rack->getNumUnits(); ++i)
            EXPECT_GT (rack->getUnit (i)->getNumListeners(), before[(size_t) i]) << "unit " << i << " not listened to";
    }

    for (int i = 0; i < rack->getNumUnits(); ++i)
        EXPECT_EQ (rack->getUnit (i)->getNumListeners(), before[(size_t) i]) << "unit " << i << " still listened to";
}

// At the narrowest width the window takes, and in a window narrower still,
// every control of every page lies within the panel the page scrolls over:
// a row of controls side by side that is wider than the page is reached by
// scrolling sideways, never cut off.
TEST (SimulatedRackPanels, EveryControlCanBeScrolledToHoweverNarrowThePage)
{
    auto rack = rackOf (RackList::defaultUnits);
    ASSERT_NE (rack, nullptr);
    SimulatedRackWindow window (rack);

    for (const int width : { window.getNarrowestWidth(), 400 })
    {
        for (auto* tab : tabsOf (window))
        {
            SCOPED_TRACE (tab->getName() + ", window " + juce::String (width) + " wide");
            window.setSize (width, 620);
            auto* page = choose (window, tab->getName());
            ASSERT_NE (page, nullptr);
            ASSERT_TRUE (pumpUntil ([&] { return page->getRight() == window.getContentComponent()->getWidth(); }));

            auto& panel = *page->getViewedComponent();
            int widest = 0;

            for (auto* control : panel.getChildren())
            {
                if (! control->isVisible())
                    continue;

                widest = juce::jmax (widest, control->getRight());
                EXPECT_LE (control->getRight(), panel.getWidth()) << control->getName() << " out of reach";
                EXPECT_GE (control->getX(), 0) << control->getName() << " out of reach";
            }

            if (widest > page->getMaximumVisibleWidth())
            {
                EXPECT_TRUE (page->getHorizontalScrollBar().isVisible()) << "wider than the page, and no scroll bar";
            }
        }
    }
}

//==============================================================================
// A rename reaches the tab and the page of the unit renamed, wherever its
// tab is in the column, and no other tab.
TEST (SimulatedRackTabs, ARenameOfALaterUnitReachesItsOwnTab)
{
    auto rack = rackOf ("6430:Old,3190:Kit,6420:Strip");
    ASSERT_NE (rack, nullptr);
    SimulatedRackWindow window (rack);
    const auto tabs = tabsOf (window);
    ASSERT_EQ (tabs.size(), 3u);

    struct Case { int unit; const char* name; juce::StringArray texts; };

    const Case cases[] =
    {
        { 2, "Snare", { "6430 Old", "3190 Kit", "6420 Snare" } },
        { 1, "Bus",   { "6430 Old", "3190 Bus", "6420 Snare" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("unit " + juce::String (c.unit) + " renamed " + c.name);
        rack->getUnit (c.unit)->setName (c.name);
        const auto renamed = c.texts[c.unit];

        EXPECT_TRUE (pumpUntil ([&] { return tabs[(size_t) c.unit]->getButtonText() == renamed; }))
            << tabs[(size_t) c.unit]->getButtonText();

        for (size_t i = 0; i < tabs.size(); ++i)
            EXPECT_EQ (tabs[i]->getButtonText(), c.texts[(int) i]) << "tab " << i;

        EXPECT_NE (choose (window, renamed), nullptr) << "no page by the new name";
    }
}

// A unit told to identify itself lights its tab at once: the flash starts
// in its lit phase, before any tick of it. Looked at as soon as the window
// has been told, with nothing delivered in between.
TEST (SimulatedRackTabs, AnIdentifyLightsTheTabAtOnce)
{
    auto rack = rackOf ("6430:EQ1,3190:Kit,6420:Strip1");
    ASSERT_NE (rack, nullptr);
    auto& unit = *rack->getUnit (1);

    SimulatedRackWindow window (rack);
    const auto tabs = tabsOf (window);
    ASSERT_EQ (tabs.size(), 3u);
    ASSERT_TRUE (messagesDelivered());
    const auto steady = colourOf (*tabs[1]);
    ASSERT_EQ (steady, colourOf (*tabs[2]));

    ASSERT_TRUE (identify (*rack, unit));
    const auto first = colourOncePosted (*tabs[1]);     // the window's news of it was posted first
    ASSERT_TRUE (first.has_value()) << "the loop never came to the look";
    EXPECT_NE (*first, steady) << "the flash started dark";
    EXPECT_EQ (colourOf (*tabs[2]), steady);
}

// A unit already identifying when the window opens flashes from the start,
// lit first and then dark and lit in turn, and no other tab does.
TEST (SimulatedRackTabs, AUnitIdentifyingWhenTheWindowOpensFlashes)
{
    auto rack = rackOf ("6430:EQ1,3190:Kit,6420:Strip1");
    ASSERT_NE (rack, nullptr);
    auto& unit = *rack->getUnit (1);
    unit.setIdentifyDuration (120000);
    ASSERT_TRUE (identify (*rack, unit));

    SimulatedRackWindow window (rack);
    const auto tabs = tabsOf (window);
    ASSERT_EQ (tabs.size(), 3u);
    const auto steady = colourOf (*tabs[2]);
    auto lit = [&] { return colourOf (*tabs[1]) != steady; };

    EXPECT_TRUE (lit()) << "not lit as the window opened";
    EXPECT_TRUE (pumpUntil ([&] { return ! lit(); })) << "never went dark";
    EXPECT_TRUE (pumpUntil (lit)) << "never lit again";
    EXPECT_EQ (colourOf (*tabs[0]), steady);
    EXPECT_EQ (colourOf (*tabs[2]), steady);
}

//==============================================================================
// With room for both windows side by side on neither side of the main
// window, but for both together, the pair is centred on the screen: the
// pixel an odd width leaves over goes to the right, and the rack window
// sits the gap to the right of the main window.
TEST (SimulatedRackPlacement, ThePairMovedAsideIsCentredWithTheOddPixelOnTheRight)
{
    constexpr int gap = 8, mainWidth = 1334, rackWidth = 600;

    struct Case { const char* what; int screenX, spare; };

    const Case cases[] =
    {
        { "no pixel over",                    0,    0 },
        { "one pixel over",                   0,    1 },
        { "two pixels over",                  0,    2 },
        { "three pixels over",                0,    3 },
        { "three pixels over, second screen", 1920, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const juce::Rectangle<int> screen (c.screenX, 0, mainWidth + gap + rackWidth + c.spare, 1100);
        const auto main = juce::Rectangle<int> (mainWidth, 666).withCentre (screen.getCentre());
        const auto placed = RackPlacement::place (screen, main, { rackWidth, 600 }, 300);

        EXPECT_EQ (placed.main.getX(), screen.getX() + c.spare / 2);
        EXPECT_EQ (placed.main.getY(), main.getY());
        EXPECT_EQ (placed.rack.getX(), placed.main.getRight() + gap);
        EXPECT_EQ (placed.rack.getWidth(), rackWidth);
        EXPECT_EQ (screen.getRight() - placed.rack.getRight(), c.spare - c.spare / 2);
    }
}
