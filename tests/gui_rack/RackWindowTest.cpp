// The "Simulated rack" window as a person uses it: every unit's tab in sight
// and the chosen one lit; the 3190's stepped knobs rest only on their steps.
//
// With VESK_SCREENSHOT_DIR set, the window is photographed on its 3190 tab
// (needs ImageMagick's import).

#include "app/rack/RackPlacement.h"
#include "app/rack/RackTabColumn.h"
#include "editors/Vesk6460Edit.h"
#include "app/rack/RackList.h"
#include "sim/Sim3190.h"
#include "sim/Sim6440.h"
#include "sim/SimulatedRack.h"
#include "units/C3190.h"
#include "units/C6460.h"
#include "RackWindowSearch.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

using namespace rackwindow;
using messageloop::pump;
using messageloop::pumpUntil;

namespace
{
    void screenshot (const juce::Component& window, const juce::String& name)
    {
        const auto folder = juce::SystemStats::getEnvironmentVariable ("VESK_SCREENSHOT_DIR", {});

        if (folder.isEmpty())
            return;

        pump (500);
        const auto b = window.getScreenBounds();
        juce::ChildProcess import;

        if (import.start (juce::StringArray { "import", "-window", "root", "-crop",
                                              juce::String (b.getWidth()) + "x" + juce::String (b.getHeight())
                                                  + "+" + juce::String (b.getX()) + "+" + juce::String (b.getY()),
                                              juce::File (folder).getChildFile (name).getFullPathName() }))
            import.waitForProcessToFinish (20000);
    }

    /** Bounds in the page's panel, where every control of a page is laid out. */
    juce::Rectangle<int> inPanel (juce::Viewport& page, juce::Component& c)
    {
        return page.getViewedComponent()->getLocalArea (c.getParentComponent(), c.getBounds());
    }

    juce::Component* boxOf (juce::Slider& knob)
    {
        for (auto* child : knob.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;
        return nullptr;
    }

    /** How many knobs lie side by side in the page's first row. */
    int knobsInFirstRow (juce::Viewport& page)
    {
        const auto knobs = allOf<juce::Slider> (page);
        int n = 0;

        for (auto* k : knobs)
            n += inPanel (page, *k).getY() == inPanel (page, *knobs.front()).getY() ? 1 : 0;

        return n;
    }

    // The stepped knobs of the 3190 page, by the model's editor index.
    const std::pair<int, const char*> steppedKnobs[] =
    {
        { 0, "LIMIT LEVEL dBu" }, { 1, "LIMIT RECOVERY" }, { 3, "COMPRESS RATIO" }, { 4, "COMPRESS THRESHOLD" },
        { 5, "GAIN MAKEUP" }, { 6, "COMPRESS RECOVERY" }, { 7, "POT METER" }
    };

    /** The step the model takes from the unit's reading of that knob, or -1
        when the reading leaves the knob where it was (between two steps). */
    int decodedStep (int pot, int reading)
    {
        constexpr juce::uint8 unchanged = 99;     // no knob's step
        juce::uint8 reply[62] = {};
        reply[6 + 2 * pot] = (juce::uint8) reading;

        C3190 m;
        m.Limit_Level = m.Limit_Recovery = m.Comp_Ratio = m.Comp_Threshold = m.Gain_Makeup = m.Comp_Recovery = m.Meter = unchanged;
        m.decodeReply (reply);
        return m.potAt (pot) == unchanged ? -1 : m.potAt (pot);
    }
}

namespace
{
    juce::StringArray linesOf (juce::TextButton& tab)
    {
        auto* unitTab = dynamic_cast<RackTabColumn::Tab*> (&tab);
        return unitTab != nullptr ? unitTab->getLines() : juce::StringArray();
    }

    /** What of a tab's lines does not fit in it whole, unsqueezed, with a
        pixel or two to spare at either end; "" when all do. */
    juce::String cutOff (juce::TextButton& tab)
    {
        const auto lines = linesOf (tab);
        const auto font = RackTabColumn::Tab::getFont();

        if (lines.isEmpty())
            return "(no lines)";

        if (font.getHeight() * (float) lines.size() > (float) tab.getHeight())
            return lines.joinIntoString (" / ") + " (too tall for " + juce::String (tab.getHeight()) + " pixels)";

        for (auto& line : lines)
            if (font.getStringWidthFloat (line) + 4.0f > (float) tab.getWidth())
                return line + " (in " + juce::String (tab.getWidth()) + " pixels)";

        return {};
    }
}

//==============================================================================
TEST (SimulatedRackWindowTabs, EveryUnitsTabIsInSightAndTheChosenOneIsLit)
{
    juce::String error;
    auto rack = RackList::buildRack (RackList::defaultUnits, error);
    ASSERT_NE (rack, nullptr) << error;

    SimulatedRackWindow window (rack);
    ASSERT_TRUE (messagesDelivered());

    const juce::StringArray expected { "6460 P MixA", "6460 S MixB", "6440 P FaderA", "6440 S FaderB",
                                       "6430 EQ1", "6420 Strip1", "3190 Comp1" };
    const auto tabs = tabsOf (window);
    ASSERT_EQ ((int) tabs.size(), expected.size());

    const auto content = window.getContentComponent()->getScreenBounds();

    for (size_t i = 0; i < tabs.size(); ++i)
    {
        auto& tab = *tabs[i];
        SCOPED_TRACE (tab.getName());
        EXPECT_EQ (tab.getButtonText(), expected[(int) i]);
        EXPECT_TRUE (tab.isShowing());
        EXPECT_TRUE (content.contains (tab.getScreenBounds())) << tab.getScreenBounds().toString();

        // the type and role over the name, the whole of each drawn
        const juce::StringArray lines { expected[(int) i].upToLastOccurrenceOf (" ", false, false),
                                        expected[(int) i].fromLastOccurrenceOf (" ", false, false) };
        EXPECT_EQ (linesOf (tab), lines);
        EXPECT_EQ (cutOff (tab), "");
    }

    // the first unit is chosen at the start; then each in turn
    EXPECT_TRUE (tabs[0]->getToggleState());

    for (size_t chosen : { (size_t) 6, (size_t) 2, (size_t) 0, (size_t) 5 })
    {
        SCOPED_TRACE (expected[(int) chosen]);
        auto* page = choose (window, expected[(int) chosen]);
        ASSERT_NE (page, nullptr);
        EXPECT_TRUE (page->isShowing());

        for (size_t i = 0; i < tabs.size(); ++i)
        {
            EXPECT_EQ (tabs[i]->getToggleState(), i == chosen) << tabs[i]->getName();

            if (i == chosen)
                continue;

            // a lit tab looks unlike the others, and only its unit's page shows
            EXPECT_NE (tabs[i]->findColour (juce::TextButton::buttonColourId),
                       tabs[chosen]->findColour (juce::TextButton::buttonOnColourId));

            if (auto* other = findNamed<juce::Viewport> (window, expected[(int) i]))
            {
                EXPECT_FALSE (other->isShowing()) << expected[(int) i];
            }
        }
    }

    // photographed as the default rack starts
    if (choose (window, "3190 Comp1") != nullptr)
        screenshot (window, "simulated-rack.png");
}

TEST (SimulatedRackWindowTabs, SteppedKnobsOfThe3190RestOnlyOnTheirSteps)
{
    juce::String error;
    auto rack = RackList::buildRack ("3190:Comp1", error);
    ASSERT_NE (rack, nullptr) << error;
    auto& unit = dynamic_cast<Sim3190&> (*rack->getUnit (0));

    SimulatedRackWindow window (rack);
    auto* page = choose (window, "3190 Comp1");
    ASSERT_NE (page, nullptr);

    for (auto [pot, name] : steppedKnobs)
    {
        SCOPED_TRACE (name);
        auto* knob = findNamed<juce::Slider> (*page, name);
        ASSERT_NE (knob, nullptr);
        const int top = C3190::topStepOf (pot);
        EXPECT_EQ (knob->getRange(), juce::Range<double> (0.0, top));

        // wherever it is let go, the unit reads the middle of one step's window
        for (double at = -1.0; at <= top + 1.0; at += 0.3)
        {
            knob->setValue (at, juce::sendNotificationSync);
            const int step = (int) knob->getValue();
            const int reading = unit.getPotReading (pot);

            EXPECT_EQ (knob->getValue(), juce::jlimit (0.0, (double) top, std::round (at))) << at;
            EXPECT_EQ (reading, C3190::restingReading (pot, step)) << at;
            EXPECT_EQ (decodedStep (pot, reading), step) << at;
        }
    }

    // the attack-time pot has no steps: every reading is a position
    auto* attack = findNamed<juce::Slider> (*page, "ATTACK TIME");
    ASSERT_NE (attack, nullptr);
    EXPECT_EQ (attack->getRange(), juce::Range<double> (0.0, 255.0));
    attack->setValue (101, juce::sendNotificationSync);
    EXPECT_EQ (unit.getPotReading (2), 101);
}

// A pot's box takes a whole number in the pot's range (a stepped knob's also
// with its last step, as the box shows it); anything else leaves the unit as
// it is and the box shows the pot's value again.
TEST (SimulatedRackWindowTabs, APotsBoxRefusesWhatIsNotANumberInItsRange)
{
    juce::String error;
    auto rack = RackList::buildRack ("3190:Comp1,6440P:FaderA", error);
    ASSERT_NE (rack, nullptr) << error;
    auto& comp = dynamic_cast<Sim3190&> (*rack->getUnit (0));
    auto& faders = dynamic_cast<Sim6440&> (*rack->getUnit (1));

    SimulatedRackWindow window (rack);

    struct Case { const char* tab; const char* knob; const char* typed; const char* shown; bool refused; };

    const Case cases[] =
    {
        { "3190 Comp1",    "ATTACK TIME",    "101",         "101", false },
        { "3190 Comp1",    "ATTACK TIME",    "abc",         "101", true },
        { "3190 Comp1",    "ATTACK TIME",    "",            "101", true },
        { "3190 Comp1",    "ATTACK TIME",    "12abc",       "101", true },
        { "3190 Comp1",    "ATTACK TIME",    "-5",          "101", true },
        { "3190 Comp1",    "ATTACK TIME",    "256",         "101", true },
        { "3190 Comp1",    "ATTACK TIME",    "99999999999", "101", true },
        { "3190 Comp1",    "ATTACK TIME",    "00000077",    "77",  false },    // leading zeros change no value
        { "3190 Comp1",    "ATTACK TIME",    "4294967397",  "77",  true },     // 2^32 + 101: out of range, not 101
        { "3190 Comp1",    "ATTACK TIME",    "00000101",    "101", false },
        { "3190 Comp1",    "ATTACK TIME",    " 0 ",         "0",   false },
        { "3190 Comp1",    "COMPRESS RATIO", "2",           "2/4", false },
        { "3190 Comp1",    "COMPRESS RATIO", "3/4",         "3/4", false },
        { "3190 Comp1",    "COMPRESS RATIO", "5",           "3/4", true },
        { "3190 Comp1",    "COMPRESS RATIO", "x/4",         "3/4", true },
        { "3190 Comp1",    "COMPRESS RATIO", "1/2",         "3/4", true },
        { "6440 P FaderA", "Fader 1",        "200",         "200", false },
        { "6440 P FaderA", "Fader 1",        "21",          "200", true },     // below the fader's travel
        { "6440 P FaderA", "Fader 1",        "2.5e2",       "200", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.knob) + " given \"" + c.typed + "\"");
        auto* page = choose (window, c.tab);
        ASSERT_NE (page, nullptr);
        auto* knob = findNamed<juce::Slider> (*page, c.knob);
        ASSERT_NE (knob, nullptr);

        std::vector<juce::Label*> boxes;
        for (auto* child : knob->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                boxes.push_back (label);
        ASSERT_EQ (boxes.size(), 1u);

        const auto readingsBefore = std::pair { comp.getPotReading (2), comp.getPotReading (3) };
        const auto fadersBefore = faders.getPanel().channels[0].fader;
        // as Enter in the box hands the text to the knob
        boxes[0]->setText (c.typed, juce::sendNotificationSync);

        EXPECT_EQ (boxes[0]->getText(), juce::String (c.shown));
        EXPECT_EQ (knob->getTextFromValue (knob->getValue()), juce::String (c.shown));

        if (c.refused)
        {
            EXPECT_EQ (std::pair (comp.getPotReading (2), comp.getPotReading (3)), readingsBefore);
            EXPECT_EQ (faders.getPanel().channels[0].fader, fadersBefore);
        }
    }

    EXPECT_EQ (comp.getPotReading (2), 0);
    EXPECT_EQ (decodedStep (3, comp.getPotReading (3)), 3);
    EXPECT_EQ (faders.getPanel().channels[0].fader, 200);
}

// A 6430 named "Old" beside a 3190, in the window, for the renames below.
class RackWindowRename : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::String error;
        rack = RackList::buildRack ("6430:Old,3190:Kit", error);
        ASSERT_NE (rack, nullptr) << error;
        window = std::make_unique<SimulatedRackWindow> (rack);
        tab = tabsOf (*window).at (0);
    }

    std::shared_ptr<SimulatedRack> rack;
    std::unique_ptr<SimulatedRackWindow> window;
    juce::TextButton* tab = nullptr;
};

// A unit renamed to a name wider than the tab column: the column widens to
// show all of it beside the pages, and the unit's page goes by the new name.
TEST_F (RackWindowRename, ARenamedUnitsTabShowsItsWholeNameAndItsPageFollows)
{
    ASSERT_EQ (tab->getButtonText(), "6430 Old");
    const juce::String renamed = "6430 WWWWWWWW";
    ASSERT_GT (RackTabColumn::Tab::getFont().getStringWidthFloat ("WWWWWWWW") + 4.0f, (float) tab->getWidth())
        << "no wider than the column";

    rack->getUnit (0)->setName ("WWWWWWWW");
    ASSERT_TRUE (pumpUntil ([&] { return tab->getButtonText() == renamed; })) << tab->getButtonText();
    EXPECT_EQ (linesOf (*tab), juce::StringArray ({ "6430", "WWWWWWWW" }));
    EXPECT_TRUE (pumpUntil ([&] { return cutOff (*tab).isEmpty(); })) << cutOff (*tab);

    auto* page = choose (*window, renamed);
    ASSERT_NE (page, nullptr) << "no page by the new name";
    EXPECT_TRUE (page->isShowing());
    EXPECT_EQ (findNamed<juce::Viewport> (*window, "6430 Old"), nullptr);
    EXPECT_GE (page->getScreenX(), tab->getScreenBounds().getRight()) << "the page covers the tab";
    EXPECT_TRUE (window->getContentComponent()->getScreenBounds().contains (tab->getScreenBounds()));
}

// A long name widens the tab column only while a unit holds it: renamed back,
// the column narrows and the pages take their columns back.
TEST_F (RackWindowRename, TheTabColumnNarrowsAgainWhenNoNameNeedsTheRoom)
{
    auto* page = choose (*window, "6430 Old");
    ASSERT_NE (page, nullptr);
    ASSERT_TRUE (messagesDelivered());

    const int tabWidth = tab->getWidth(), pageX = page->getX(), columns = knobsInFirstRow (*page);
    ASSERT_GT (columns, 1);

    rack->getUnit (0)->setName ("WWWWWWWW");
    ASSERT_TRUE (pumpUntil ([&] { return tab->getWidth() > tabWidth; })) << "the column did not widen";
    page = choose (*window, "6430 WWWWWWWW");
    ASSERT_NE (page, nullptr);
    EXPECT_GE (page->getX(), tab->getRight());

    struct Case { const char* name; const char* tab; };
    const Case back[] = { { "Old", "6430 Old" }, { "", "6430" } };     // its old name, and none at all

    for (const auto& c : back)
    {
        SCOPED_TRACE (juce::String ("renamed to \"") + c.name + "\"");
        rack->getUnit (0)->setName (c.name);
        ASSERT_TRUE (pumpUntil ([&] { return tab->getButtonText() == c.tab; })) << tab->getButtonText();
        EXPECT_TRUE (pumpUntil ([&] { return tab->getWidth() == tabWidth; })) << tab->getWidth() << " wide, was " << tabWidth;

        page = choose (*window, c.tab);
        ASSERT_NE (page, nullptr);
        EXPECT_EQ (page->getX(), pageX);
        EXPECT_EQ (knobsInFirstRow (*page), columns) << "the page did not take its columns back";
    }
}

// The fader unit's switches read down the page, one channel a row (its Cut,
// Solo, Post Fader and Post Cut side by side, under the faders), at the
// window's own width and at its narrowest; every control can be scrolled
// into sight.
TEST (SimulatedRackWindowTabs, The6440TabListsEachChannelsCutSoloAndDirectOutputSideBySide)
{
    juce::String error;
    auto rack = RackList::buildRack ("6440P:FaderA", error);
    ASSERT_NE (rack, nullptr) << error;

    SimulatedRackWindow window (rack);
    auto* page = choose (window, "6440 P FaderA");
    ASSERT_NE (page, nullptr);

    for (int width : { window.getWidth(), window.getNarrowestWidth() })
    {
        SCOPED_TRACE ("window " + juce::String (width) + " wide");
        window.setSize (width, 620);
        ASSERT_TRUE (pumpUntil ([&] { return page->getWidth() == window.getContentComponent()->getWidth() - page->getX()
                                             && page->getViewedComponent()->getWidth() <= page->getMaximumVisibleWidth(); }));

        std::vector<juce::Rectangle<int>> first;
        juce::Rectangle<int> above;
        int lowestFader = 0;

        for (int f = 1; f <= 16; ++f)
            if (auto* fader = findNamed<juce::Slider> (*page, "Fader " + juce::String (f)))
                lowestFader = juce::jmax (lowestFader, fader->getBottom());

        for (int ch = 1; ch <= 16; ++ch)
        {
            SCOPED_TRACE ("channel " + juce::String (ch));
            std::vector<juce::Rectangle<int>> row;

            for (auto* name : { "Cut ", "Solo ", "Post Fader ", "Post Cut " })
            {
                auto* toggle = findNamed<juce::ToggleButton> (*page, name + juce::String (ch));
                ASSERT_NE (toggle, nullptr) << name;
                row.push_back (toggle->getBounds());
            }

            for (size_t i = 1; i < row.size(); ++i)
            {
                EXPECT_EQ (row[i].getY(), row[0].getY());
                EXPECT_LE (row[i - 1].getRight(), row[i].getX());
            }

            if (ch == 1)
            {
                first = row;
                EXPECT_GE (row[0].getY(), lowestFader) << "the switches come before the faders";
            }
            else
            {
                for (size_t i = 0; i < row.size(); ++i)
                    EXPECT_EQ (row[i].getX(), first[i].getX());

                EXPECT_GE (row[0].getY(), above.getBottom());
            }

            above = row[0];
        }

        // scrolled to, each control lies wholly in sight
        for (auto* control : page->getViewedComponent()->getChildren())
        {
            if (! control->isVisible())
                continue;

            page->setViewPosition (control->getPosition());
            EXPECT_TRUE (page->getViewArea().contains (control->getBounds()))
                << control->getName() << " at " << control->getBounds().toString();
        }

        page->setViewPosition (0, 0);
    }
}

// What the unit's direct outputs are shows on its page, and a tick there
// sets them on the unit: the routing a settings packet sets, or the page.
TEST (SimulatedRackWindowTabs, The6440PageShowsAndSetsItsDirectOutputs)
{
    juce::String error;
    auto rack = RackList::buildRack ("6440P:FaderA", error);
    ASSERT_NE (rack, nullptr) << error;
    auto* unit = dynamic_cast<Sim6440*> (rack->getUnit (0));
    ASSERT_NE (unit, nullptr);

    SimulatedRackWindow window (rack);
    auto* page = choose (window, "6440 P FaderA");
    ASSERT_NE (page, nullptr);

    auto toggle = [page] (const char* name, int ch) { return findNamed<juce::ToggleButton> (*page, name + juce::String (ch)); };

    for (int ch = 1; ch <= 16; ++ch)
    {
        ASSERT_NE (toggle ("Post Fader ", ch), nullptr) << "channel " << ch;
        ASSERT_NE (toggle ("Post Cut ", ch), nullptr) << "channel " << ch;
    }

    unit->updatePanel ([] (Sim6440::Panel& p) { p.channels[4].postFader = true; p.channels[15].postCut = true; });
    ASSERT_TRUE (pumpUntil ([&] { return toggle ("Post Fader ", 5)->getToggleState() && toggle ("Post Cut ", 16)->getToggleState(); }));

    for (int ch = 1; ch <= 16; ++ch)
    {
        EXPECT_EQ (toggle ("Post Fader ", ch)->getToggleState(), ch == 5) << "channel " << ch;
        EXPECT_EQ (toggle ("Post Cut ", ch)->getToggleState(), ch == 16) << "channel " << ch;
    }

    toggle ("Post Cut ", 5)->setToggleState (true, juce::sendNotificationSync);
    toggle ("Post Fader ", 5)->setToggleState (false, juce::sendNotificationSync);
    const auto p = unit->getPanel();
    EXPECT_FALSE (p.channels[4].postFader);
    EXPECT_TRUE (p.channels[4].postCut);
    EXPECT_TRUE (p.channels[15].postCut);
}

// Placed by the main window on screens from 1600 to 2560 pixels wide, the
// rack window is never narrower than its widest row: no page scrolls
// sideways, the 6460's (a channel's LEVEL, PAN, Cue, Cut and Solo) and the
// 6440's (a channel's Cut, Solo and direct output) among them, with the
// default names and after every unit is renamed to the widest name a unit
// can hold or to a long everyday one; nor does a rename take a column from
// the 6430's page, nor cut off a tab's text. It sits beside the main window,
// frames apart (as openbox frames them), where both fit, 1912 pixels and up,
// else over its right-hand tiles against the screen's right edge; every tab
// is in sight in the window's height, the column unscrolled.
TEST (SimulatedRackWindowTabs, NoPageScrollsSidewaysWhereverTheWindowIsPlacedWhateverTheNames)
{
    juce::String error;
    auto rack = RackList::buildRack (RackList::defaultUnits, error);
    ASSERT_NE (rack, nullptr) << error;

    juce::StringArray defaultNames;
    for (int i = 0; i < rack->getNumUnits(); ++i)
        defaultNames.add (rack->getUnit (i)->getName());

    SimulatedRackWindow window (rack);
    const int narrowest = window.getNarrowestWidth();
    const juce::BorderSize<int> mainFrame (20, 1, 1, 1), rackFrame (20, 1, 5, 1);     // openbox's
    const juce::Point<int> ownSize (window.getWidth() + rackFrame.getLeftAndRight(),
                                    window.getHeight() + rackFrame.getTopAndBottom());

    struct Case { int width, height; bool beside; };
    const Case cases[] = { { 1600, 1000, false }, { 1776, 1000, false }, { 1800, 1000, false }, { 1912, 1080, true },
                           { 1920, 1080, true }, { 2560, 1440, true } };

    for (auto [width, height, beside] : cases)
    {
        const juce::Rectangle<int> screen (width, height);
        const auto main = mainFrame.addedTo (juce::Rectangle<int> (1334, 666).withCentre (screen.getCentre()));
        const auto placed = RackPlacement::place (screen, main, ownSize, narrowest + rackFrame.getLeftAndRight(), mainFrame);
        const auto rackBounds = rackFrame.subtractedFrom (placed.rack);
        SCOPED_TRACE (juce::String (width) + " x " + juce::String (height) + ": rack's frame " + placed.rack.toString()
                      + ", main's " + placed.main.toString() + ", narrowest " + juce::String (narrowest));

        EXPECT_GE (rackBounds.getWidth(), narrowest);
        EXPECT_TRUE (screen.contains (placed.rack));
        EXPECT_TRUE (screen.contains (placed.main));

        if (beside)
        {
            EXPECT_FALSE (placed.rack.intersects (placed.main)) << "there was room beside the main window";
        }
        else
        {
            EXPECT_EQ (placed.rack.getRight(), screen.getRight());
            EXPECT_TRUE (placed.rack.intersects (placed.main));
        }

        window.setBounds (rackBounds);
        int eqColumns = 0;

        for (auto* name : { "", "WWWWWWWW", "Faders12" })
        {
            SCOPED_TRACE (*name == 0 ? juce::String ("the default names") : juce::String ("renamed ") + name);

            for (int i = 0; i < rack->getNumUnits(); ++i)
                rack->getUnit (i)->setName (*name == 0 ? defaultNames[i] : juce::String (name));

            ASSERT_TRUE (pumpUntil ([&]
            {
                const auto tabs = tabsOf (window);

                for (size_t i = 0; i < tabs.size(); ++i)
                    if (! tabs[i]->getButtonText().endsWith (" " + rack->getUnit ((int) i)->getName()))
                        return false;

                return (int) tabs.size() == rack->getNumUnits();
            }));

            for (auto* tab : tabsOf (window))
            {
                SCOPED_TRACE (tab->getName());
                EXPECT_EQ (cutOff (*tab), "");
                EXPECT_TRUE (window.getContentComponent()->getScreenBounds().contains (tab->getScreenBounds()))
                    << "the tab column scrolls: tab at " << tab->getScreenBounds().toString();

                auto* page = choose (window, tab->getName());
                ASSERT_NE (page, nullptr);
                ASSERT_TRUE (pumpUntil ([&] { return page->getX() >= tab->getRight()
                                                     && page->getWidth() == window.getContentComponent()->getWidth() - page->getX(); }));

                EXPECT_LE (page->getViewedComponent()->getWidth(), page->getMaximumVisibleWidth()) << "the page scrolls sideways";
                EXPECT_FALSE (page->getHorizontalScrollBar().isVisible());

                if (tab->getName().startsWith ("6430"))
                {
                    if (eqColumns == 0)
                        eqColumns = knobsInFirstRow (*page);

                    EXPECT_EQ (knobsInFirstRow (*page), eqColumns) << "the rename took a column from the page";
                }
            }
        }

        EXPECT_EQ (window.getBounds(), rackBounds) << "a rename moved the window or changed its size";

        for (int i = 0; i < rack->getNumUnits(); ++i)
            rack->getUnit (i)->setName (defaultNames[i]);
    }
}

// More units than the window's height has room for: the tab column scrolls,
// each tab can be scrolled into sight, and no tab's text is cut off by the
// scroll bar beside the tabs, the widest names' neither, at the window's
// narrowest width.
TEST (SimulatedRackWindowTabs, ATabColumnTallerThanTheWindowScrollsAndCutsOffNoTab)
{
    juce::StringArray units;

    for (int i = 0; i < 8; ++i)
        units.addArray ({ "6460S:WWWWWWWW", "3190:Comp" + juce::String (i) });

    auto rack = rackOf (units.joinIntoString (","));
    ASSERT_NE (rack, nullptr);
    SimulatedRackWindow window (rack);
    window.setSize (window.getNarrowestWidth(), 620);

    auto* column = findNamed<juce::Component> (window, "unit tabs");
    ASSERT_NE (column, nullptr);
    auto* view = column->findParentComponentOfClass<juce::Viewport>();
    ASSERT_NE (view, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return view->getHeight() == window.getContentComponent()->getHeight(); }));

    EXPECT_GT (column->getHeight(), view->getHeight());
    EXPECT_TRUE (view->getVerticalScrollBar().isVisible()) << "the column does not scroll";

    const auto tabs = tabsOf (window);
    ASSERT_EQ ((int) tabs.size(), units.size());

    for (auto* tab : tabs)
    {
        SCOPED_TRACE (tab->getName());
        view->setViewPosition (0, tab->getY());
        EXPECT_TRUE (view->getViewArea().contains (tab->getBounds())) << "not to be scrolled into sight";
        EXPECT_LE (tab->getRight(), view->getMaximumVisibleWidth()) << "under the scroll bar";
        EXPECT_EQ (cutOff (*tab), "");
    }
}

// The mixer unit's page reads a channel a row: LEVEL n, PAN n and the
// channel's Cue, Cut and Solo side by side, channel n + 1 under channel n,
// then the master pots and the monitor choice. So at the window's narrowest
// width (all in sight there), at a wider one, and at one so narrow that the
// page must scroll sideways.
TEST (SimulatedRackWindowTabs, The6460PageShowsEachChannelAsARow)
{
    juce::String error;
    auto rack = RackList::buildRack (RackList::defaultUnits, error);
    ASSERT_NE (rack, nullptr) << error;

    SimulatedRackWindow window (rack);
    auto* page = choose (window, "6460 P MixA");
    ASSERT_NE (page, nullptr);
    auto& panel = *page->getViewedComponent();

    struct Case { int width; bool allInSight; };
    const Case cases[] = { { window.getNarrowestWidth(), true }, { 1000, true }, { 400, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("window " + juce::String (c.width) + " wide");
        window.setSize (c.width, 620);
        ASSERT_TRUE (pumpUntil ([&] { return page->getWidth() == window.getContentComponent()->getWidth() - page->getX(); }));
        ASSERT_TRUE (messagesDelivered());

        if (c.allInSight)
        {
            EXPECT_LE (panel.getWidth(), page->getMaximumVisibleWidth()) << "a row is wider than the page";
        }

        int aboveBottom = 0, firstLevelX = -1;

        for (int ch = 0; ch < 16; ++ch)
        {
            SCOPED_TRACE ("channel " + juce::String (ch + 1));
            const auto n = juce::String (ch + 1);
            auto* level = findNamed<juce::Slider> (panel, Vesk6460Edit::potLegendText (C6460::firstLevelPot + ch));
            auto* pan = findNamed<juce::Slider> (panel, Vesk6460Edit::potLegendText (C6460::firstPanPot + ch));
            ASSERT_NE (level, nullptr);
            ASSERT_NE (pan, nullptr);
            ASSERT_EQ (level->getName(), "LEVEL " + n);
            ASSERT_EQ (pan->getName(), "PAN " + n);

            std::vector<juce::Component*> row { level, pan };
            for (auto* name : { "Cue ", "Cut ", "Solo " })
            {
                row.push_back (findNamed<juce::ToggleButton> (panel, name + n));
                ASSERT_NE (row.back(), nullptr) << name;
            }

            // side by side, left to right, each within the knobs' height
            const auto knob = inPanel (*page, *level);
            int top = knob.getY(), bottom = knob.getBottom();

            for (size_t i = 1; i < row.size(); ++i)
            {
                const auto b = inPanel (*page, *row[i]), before = inPanel (*page, *row[i - 1]);
                EXPECT_GE (b.getX(), before.getRight()) << row[i]->getName() << " not right of " << row[i - 1]->getName();
                EXPECT_TRUE (b.getCentreY() > knob.getY() && b.getCentreY() < knob.getBottom())
                    << row[i]->getName() << " at " << b.toString() << ", LEVEL at " << knob.toString();
                top = juce::jmin (top, b.getY());
                bottom = juce::jmax (bottom, b.getBottom());
            }

            // under the channel before, its columns in line
            EXPECT_GE (top, aboveBottom);

            if (firstLevelX < 0)
                firstLevelX = knob.getX();

            EXPECT_EQ (knob.getX(), firstLevelX);
            aboveBottom = bottom;
        }

        for (int i = 0; i < 7; ++i)
        {
            auto* master = findNamed<juce::Slider> (panel, Vesk6460Edit::potLegendText (C6460::firstMasterPot + i));
            ASSERT_NE (master, nullptr);
            EXPECT_GE (inPanel (*page, *master).getY(), aboveBottom) << master->getName() << " before a channel";
        }

        auto* monitor = findNamed<juce::ComboBox> (panel, "Monitor");
        ASSERT_NE (monitor, nullptr);
        EXPECT_GE (inPanel (*page, *monitor).getY(), aboveBottom);
    }
}

// On every page a knob's name sits on its own knob, well apart from the box
// of any knob above it.
TEST (SimulatedRackWindowTabs, AKnobsNameIsNearerItsKnobThanTheBoxAbove)
{
    juce::String error;
    auto rack = RackList::buildRack (RackList::defaultUnits, error);
    ASSERT_NE (rack, nullptr) << error;

    SimulatedRackWindow window (rack);

    for (auto* tab : tabsOf (window))
    {
        const auto tabName = tab->getName();
        SCOPED_TRACE (tabName);
        auto* page = choose (window, tabName);
        ASSERT_NE (page, nullptr);
        ASSERT_TRUE (messagesDelivered());

        const auto knobs = allOf<juce::Slider> (*page);
        const auto names = allOf<juce::Label> (*page);

        for (auto* knob : knobs)
        {
            SCOPED_TRACE (knob->getName());
            juce::Label* name = nullptr;

            for (auto* l : names)
                if (l->getParentComponent() == page->getViewedComponent() && l->getText() == knob->getName())
                    name = l;

            ASSERT_NE (name, nullptr);
            const auto n = inPanel (*page, *name), k = inPanel (*page, *knob);

            const int toOwnKnob = k.getY() - n.getBottom();
            EXPECT_GE (toOwnKnob, 0) << "over its knob";
            int toBoxAbove = std::numeric_limits<int>::max();

            for (auto* other : knobs)
            {
                if (auto* box = boxOf (*other); other != knob && box != nullptr)
                {
                    const auto b = inPanel (*page, *box);

                    if (b.getBottom() <= n.getY() && b.getX() < n.getRight() && n.getX() < b.getRight())
                        toBoxAbove = juce::jmin (toBoxAbove, n.getY() - b.getBottom());
                }
            }

            // clearly apart: the gap above at least twice the one below and more
            EXPECT_GE (toBoxAbove, 2 * toOwnKnob + 10) << "name at " << n.toString() << ", knob at " << k.toString();
        }
    }
}
