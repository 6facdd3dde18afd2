// The "Simulated rack" window beside a program that talks to its units: what
// the program sends lands on the unit and stays there whatever the rack
// changes meanwhile, the rack shows it because the unit tells it, a tab
// flashes only while its unit identifies, and the mouse wheel scrolls a page
// without turning the knob under the pointer.

#include "WaitUntil.h"
#include "app/rack/RackContent.h"
#include "app/rack/RackList.h"
#include "sim/Sim6420.h"
#include "sim/Sim6440.h"
#include "sim/Sim6460.h"
#include "sim/SimulatedRack.h"
#include "RackWindowSearch.h"
#include "SimPackets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace rackwindow;
using messageloop::pump;
using messageloop::pumpUntil;
using simpackets::send;

namespace
{
    /** Counts the ticks of a timer of this period while the loop runs, as
        the window's own timers tick, however busy the machine. */
    struct TickCounter  : private juce::Timer
    {
        explicit TickCounter (int periodMs)     { startTimer (periodMs); }
        ~TickCounter() override                 { stopTimer(); }
        void timerCallback() override           { ++ticks; }
        int ticks = 0;
    };

    juce::String flags (std::initializer_list<bool> bits)
    {
        juce::String s;
        for (auto b : bits)
            s << (b ? '1' : '0');
        return s;
    }
}

//==============================================================================
// The program sends settings packets from a reader's thread while the user
// changes other controls of the same unit on the rack: every packet's
// switches are still on the unit once the rack's change is done, and the
// rack ends up showing them. A twin unit given the same packets and nothing
// else tells what each packet set.
TEST (SimulatedRackWindowChanges, ARackChangeLosesNothingTheProgramSentMeanwhile)
{
    struct Case
    {
        const char* units;
        const char* tab;
        std::function<std::unique_ptr<SimulatedUnit>()> makeTwin;
        std::function<juce::String (SimulatedUnit&)> packetPart;     // what a packet sets, and the rack leaves alone (parts read
                                                                     // in one step each, apart by spaces)
        std::function<std::function<void (int k)> (juce::Component& page)> rackChanger;   // its widgets found once; none when missing
        std::function<juce::String (SimulatedUnit&)> rackPart;
        std::function<juce::String (int k)> expectedRackPart;
        std::function<bool (juce::Component& page, SimulatedUnit&)> shown;   // the rack shows what the packet set
    };

    auto toggleShows = [] (juce::Component& page, const juce::String& name, bool on)
    {
        auto* toggle = findNamed<juce::ToggleButton> (page, name);
        return toggle != nullptr && toggle->getToggleState() == on;
    };


    const Case cases[] =
    {
        { "6440P:FaderA", "6440 P FaderA",
          [] { return std::make_unique<Sim6440> ("TWIN6440"); },
          [] (SimulatedUnit& u)
          {
              const auto p = static_cast<Sim6440&> (u).getPanel();
              juce::String s;
              for (auto& ch : p.channels)    // channel 1's cut is the rack's
                  s << flags ({ &ch == &p.channels[0] ? false : ch.cut, ch.solo });
              return s << flags ({ p.cutSoloIn });
          },
          [=] (juce::Component& page) -> std::function<void (int)>
          {
              auto* fader = findNamed<juce::Slider> (page, "Fader 1");
              auto* mix = findNamed<juce::Slider> (page, "Main Mix L");
              auto* cut = findNamed<juce::ToggleButton> (page, "Cut 1");

              if (fader == nullptr || mix == nullptr || cut == nullptr)
                  return {};

              return [fader, mix, cut] (int k)
              {
                  fader->setValue (22 + k % 200, juce::sendNotificationSync);
                  mix->setValue (22 + (k * 7) % 200, juce::sendNotificationSync);
                  cut->setToggleState ((k & 1) != 0, juce::sendNotificationSync);
              };
          },
          [] (SimulatedUnit& u)
          {
              const auto p = static_cast<Sim6440&> (u).getPanel();
              return juce::String (p.channels[0].fader) + " " + juce::String (p.mainMixL) + " " + flags ({ p.channels[0].cut });
          },
          [] (int k) { return juce::String (22 + k % 200) + " " + juce::String (22 + (k * 7) % 200) + " " + flags ({ (k & 1) != 0 }); },
          [=] (juce::Component& page, SimulatedUnit& u)
          {
              const auto p = static_cast<Sim6440&> (u).getPanel();
              bool all = toggleShows (page, "Cut/Solo In", p.cutSoloIn);
              for (int ch = 0; ch < Sim6440::numChannels; ++ch)
                  all = all && (ch == 0 || toggleShows (page, "Cut " + juce::String (ch + 1), p.channels[(size_t) ch].cut))
                            && toggleShows (page, "Solo " + juce::String (ch + 1), p.channels[(size_t) ch].solo);
              return all;
          } },

        { "6460P:MixA", "6460 P MixA",
          [] { return std::make_unique<Sim6460> ("TWIN6460"); },
          [] (SimulatedUnit& u)
          {
              const auto p = static_cast<Sim6460&> (u).getPanel();
              juce::String s;
              for (auto& ch : p.channels)
                  s << flags ({ ch.cue, ch.cut, ch.solo });
              return s << flags ({ p.altSpeaker, p.twoTrackMix, p.cutSolo, p.headphoneMonitor, p.insertMix, p.width,
                                   p.twoTrackToCue, p.summing, p.insert, p.insertSumAndDifference });
          },
          [] (juce::Component& page) -> std::function<void (int)>
          {
              auto* monitor = findNamed<juce::ComboBox> (page, "Monitor");

              if (monitor == nullptr)
                  return {};

              return [monitor] (int k) { monitor->setSelectedId (k % 4 + 1, juce::sendNotificationSync); };
          },
          [] (SimulatedUnit& u)
          {
              const auto p = static_cast<Sim6460&> (u).getPanel();
              return juce::String ((int) p.monitor);
          },
          [] (int k) { return juce::String (k % 4); },
          [=] (juce::Component& page, SimulatedUnit& u)
          {
              const auto p = static_cast<Sim6460&> (u).getPanel();
              bool all = toggleShows (page, "Summing", p.summing) && toggleShows (page, "Alt Spk", p.altSpeaker);
              for (int ch = 0; ch < Sim6460::numChannels; ++ch)
              {
                  const auto n = juce::String (ch + 1);
                  const auto& c = p.channels[(size_t) ch];
                  all = all && toggleShows (page, "Cue " + n, c.cue) && toggleShows (page, "Cut " + n, c.cut)
                            && toggleShows (page, "Solo " + n, c.solo);
              }
              return all;
          } },

        { "6420:Strip1", "6420 Strip1",
          [] { return std::make_unique<Sim6420> ("TWIN6420"); },
          [] (SimulatedUnit& u)
          {
              auto& s = static_cast<Sim6420&> (u);
              return juce::String::toHexString (s.getSwitchByte (0) & 0xfe) + " " + juce::String::toHexString (s.getSwitchByte (1))
                      + " " + juce::String::toHexString (s.getSwitchByte (2)) + " " + flags ({ s.getInputToMeter() })
                      + " " + juce::String (s.getInput());
          },
          [] (juce::Component& page) -> std::function<void (int)>
          {
              auto* pad = findNamed<juce::ToggleButton> (page, "-20dB");

              if (pad == nullptr)
                  return {};

              return [pad] (int k) { pad->setToggleState ((k & 1) != 0, juce::sendNotificationSync); };
          },
          [] (SimulatedUnit& u) { return juce::String (static_cast<Sim6420&> (u).getSwitchByte (0) & 1); },
          [] (int k) { return juce::String (k & 1); },
          [=] (juce::Component& page, SimulatedUnit& u)
          {
              auto& s = static_cast<Sim6420&> (u);
              return toggleShows (page, "48V", (s.getSwitchByte (0) & 0x02) != 0)
                      && toggleShows (page, "DYN", (s.getSwitchByte (1) & 0x80) != 0)
                      && toggleShows (page, "INS", (s.getSwitchByte (2) & 0x80) != 0);
          } },
    };

    // the rack's changes, and at most as many packets as the program can
    // send meanwhile
    // The rack's changes are slow beside the program's packets: a few
    // hundred packets go while one change is made, so that some land
    // between what a change reads and what it writes.
    constexpr int numRackChanges = 2000, packetsPerChange = 256;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.units);
        auto rack = rackOf (c.units);
        ASSERT_NE (rack, nullptr);
        auto& unit = *rack->getUnit (0);

        SimulatedRackWindow window (rack);
        auto* page = choose (window, c.tab);
        ASSERT_NE (page, nullptr);
        const auto rackChange = c.rackChanger (*page);
        ASSERT_NE (rackChange, nullptr) << "a control is missing from the page";

        // added once the window is made: no page of its own
        auto& twin = rack->addUnit (c.makeTwin());
        auto backend = rack->createBackend();
        auto toUnit = backend->open (unit.getPath());
        auto toTwin = backend->open (twin.getPath());
        ASSERT_NE (toUnit, nullptr);
        ASSERT_NE (toTwin, nullptr);

        // what each packet sets, as the twin took it: the entry of packet k
        // is written before `prepared` reaches k, and the packet goes to the
        // unit after. A check reads the entries from the packet the unit had
        // taken when it began (`oldestRead`) on; the program writes no entry
        // a ring's length past that, so it can never lap the check, however
        // late either side runs.
        constexpr int ring = 4 * packetsPerChange;
        std::vector<juce::String> sets ((size_t) ring);
        std::atomic<int> prepared { 0 }, taken { 0 }, rackChanges { 0 }, oldestRead { 0 };
        std::atomic<bool> rackDone { false }, sendFailed { false };

        // the program's side, on a thread of its own: one packet after another
        std::thread program ([&]
        {
            for (int k = 1; ! rackDone; ++k)
            {
                while (! rackDone && (k > packetsPerChange * (rackChanges + 1) || k >= oldestRead + ring))
                    std::this_thread::yield();

                if (rackDone)
                    break;

                std::vector<juce::uint8> args (20);
                for (size_t i = 0; i < args.size(); ++i)
                    args[i] = (juce::uint8) (k * 37 + (int) i * 29);

                if (! send (*toTwin, UnitCommand::setSwitches, args))
                    break;

                sets[(size_t) (k % ring)] = c.packetPart (twin);
                prepared = k;

                if (! send (*toUnit, UnitCommand::setSwitches, args))
                    break;

                taken = k;

                if (k % 1000 == 0)
                {
                    unit.clearReceivedPackets();
                    twin.clearReceivedPackets();
                }
            }

            sendFailed = ! rackDone;
        });

        // the user's side, on the message thread, through the panel's own
        // widgets, the unit's news shown meanwhile. Once a change is made,
        // the unit holds what the last packet it took set, or a later one:
        // one older than that was undone by the change.
        // The program's thread may run late beside this one on a loaded
        // machine: the changes go on past their number until more packets
        // than changes came to tell.
        int lost = 0, made = 0;
        juce::String firstLost;
        pumpUntil ([&] { return taken > 0 || sendFailed; });
        const auto enoughPacketsBy = juce::Time::getMillisecondCounter() + (juce::uint32) generousWaitMs;
        const auto goesOn = [&] (int k)
        {
            return k <= numRackChanges
                || (taken <= numRackChanges && juce::Time::getMillisecondCounter() < enoughPacketsBy);
        };

        for (int k = 1; goesOn (k) && ! sendFailed; ++k)
        {
            rackChange (k);
            const int from = taken;
            oldestRead = from;
            const auto held = c.packetPart (unit);
            const int to = prepared;    // the unit may have taken this one too

            // each part read on its own, in one step with itself only
            const auto heldParts = juce::StringArray::fromTokens (held, " ", {});
            bool found = true;

            for (int part = 0; part < heldParts.size() && found; ++part)
            {
                found = false;

                for (int m = from; m <= to && ! found; ++m)
                    found = juce::StringArray::fromTokens (sets[(size_t) (m % ring)], " ", {})[part] == heldParts[part];
            }

            if (! found && lost++ == 0)
                firstLost = "after packet " + juce::String (from) + ", which set " + sets[(size_t) (from % ring)]
                              + ", the unit holds " + held;

            rackChanges = made = k;

            if (k % 32 == 0)
                pump (1);
        }

        rackDone = true;
        program.join();
        ASSERT_FALSE (sendFailed.load()) << "a packet was not taken";
        EXPECT_GT (taken.load(), numRackChanges) << "too few packets came to tell";
        EXPECT_EQ (lost, 0) << firstLost;

        // the rack shows the program's last packet, having been told of it,
        // and the rack's own last change holds too
        std::vector<juce::uint8> last (20, 0x5A);
        ASSERT_TRUE (send (*toTwin, UnitCommand::setSwitches, last));
        ASSERT_TRUE (send (*toUnit, UnitCommand::setSwitches, last));
        EXPECT_TRUE (pumpUntil ([&] { return c.shown (*page, unit); })) << "the rack does not show the last packet";

        const int lastChange = made + 1;
        rackChange (lastChange);
        EXPECT_EQ (c.packetPart (unit), c.packetPart (twin));
        EXPECT_EQ (c.rackPart (unit), c.expectedRackPart (lastChange));
    }
}

//==============================================================================
// A unit told to identify itself: its tab flashes, lit and dark in turn, for
// as long as the unit identifies, and stays steady from then on; no other
// tab flashes at any time. Sampled between every two ticks of the flash.
TEST (SimulatedRackWindowChanges, OnlyTheIdentifyingUnitsTabFlashesAndOnlyWhileItIdentifies)
{
    auto rack = rackOf ("6430:EQ1,3190:Kit,6420:Strip1");
    ASSERT_NE (rack, nullptr);
    auto& unit = *rack->getUnit (1);
    unit.setIdentifyDuration (2000);

    SimulatedRackWindow window (rack);
    ASSERT_TRUE (messagesDelivered());
    const auto tabs = tabsOf (window);
    ASSERT_EQ (tabs.size(), 3u);

    std::vector<juce::Colour> steady;
    for (auto* tab : tabs)
        steady.push_back (tab->findColour (juce::TextButton::buttonColourId));

    auto lit = [&] (size_t i) { return tabs[i]->findColour (juce::TextButton::buttonColourId) != steady[i]; };
    int othersLit = 0;
    auto sampleOthers = [&]
    {
        for (size_t i : { (size_t) 0, (size_t) 2 })
            othersLit += lit (i) ? 1 : 0;
    };

    // nothing flashes before anyone asks
    TickCounter before (RackContent::flashIntervalMs);
    ASSERT_TRUE (pumpUntil ([&] { sampleOthers(); EXPECT_FALSE (lit (1)); return before.ticks >= 3; }));

    auto backend = rack->createBackend();
    auto connection = backend->open (unit.getPath());
    ASSERT_NE (connection, nullptr);
    ASSERT_TRUE (send (*connection, UnitCommand::unitSetup, { (juce::uint8) SetupCode::identify, 0 }));
    ASSERT_TRUE (unit.isIdentifying());

    int litSamples = 0, darkSamples = 0;
    ASSERT_TRUE (pumpUntil ([&]
    {
        sampleOthers();
        const bool isLit = lit (1);

        if (! unit.isIdentifying())
            return true;

        ++(isLit ? litSamples : darkSamples);
        return false;
    }));

    EXPECT_GT (litSamples, 0) << "it never lit while identifying";
    EXPECT_GT (darkSamples, 0) << "it lit and stayed lit";

    // once the unit is done the tab goes dark at the next tick, and stays
    // dark however many ticks follow, an odd count or an even
    EXPECT_TRUE (pumpUntil ([&] { sampleOthers(); return ! lit (1); }));
    TickCounter after (RackContent::flashIntervalMs);
    int litAfter = 0;
    ASSERT_TRUE (pumpUntil ([&]
    {
        sampleOthers();
        litAfter += lit (1) ? 1 : 0;
        return after.ticks >= 5;
    }, 30000));

    EXPECT_EQ (litAfter, 0) << "it flashes on after its unit is done";
    EXPECT_EQ (othersLit, 0) << "a tab whose unit was not asked flashed";
}

//==============================================================================
// The 6420's page is taller than the window: the wheel scrolls the page
// wherever the pointer rests, on a knob, on a knob's box, on a tick box or on
// a choice, and nothing is changed however many controls pass under the
// pointer; a drag on the knob still turns it, and so does its box.
TEST (SimulatedRackWindowChanges, TheWheelScrollsThePageWhereverThePointerRestsAndChangesNoControl)
{
    auto rack = rackOf ("6420:Strip1");
    ASSERT_NE (rack, nullptr);
    auto& unit = dynamic_cast<Sim6420&> (*rack->getUnit (0));

    SimulatedRackWindow window (rack);
    auto* page = choose (window, "6420 Strip1");
    ASSERT_NE (page, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return page->getVerticalScrollBar().isVisible(); })) << "the page does not scroll";

    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto knobs = allOf<juce::Slider> (*page);
    ASSERT_FALSE (knobs.empty());
    auto* knob = knobs[0];

    auto boxOf = [] (juce::Slider& k) -> juce::Component*
    {
        for (auto* child : k.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;
        return nullptr;
    };

    // what the unit holds and what every control shows
    auto state = [&]
    {
        std::vector<double> values;
        for (int i = 0; i < Sim6420::numPots; ++i)
            values.push_back (unit.getPot (i));
        for (int i = 0; i < 3; ++i)
            values.push_back (unit.getSwitchByte (i));
        values.push_back (unit.getInput());
        for (auto* k : knobs)
            values.push_back (k->getValue());
        for (auto* t : allOf<juce::ToggleButton> (*page))
            values.push_back (t->getToggleState() ? 1.0 : 0.0);
        for (auto* c : allOf<juce::ComboBox> (*page))
            values.push_back (c->getSelectedId());
        return values;
    };

    struct Case { const char* what; juce::Component* under; };
    const Case cases[] =
    {
        { "a knob",         knob },
        { "a knob's box",   boxOf (*knob) },
        { "a tick box",     findNamed<juce::ToggleButton> (*page, "HPF") },
        { "a choice",       findNamed<juce::ComboBox> (*page, "INPUT") },
    };

    auto time = juce::Time::currentTimeMillis();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("the pointer on ") + c.what);
        ASSERT_NE (c.under, nullptr);

        // the control in sight, the page scrolled to it; it goes on down
        // where there is room below, back up otherwise
        const auto inPanel = page->getViewedComponent()->getLocalArea (c.under->getParentComponent(), c.under->getBounds());
        page->setViewPosition (0, juce::jmax (0, inPanel.getY() - 40));
        ASSERT_TRUE (messagesDelivered());
        const int start = page->getViewPositionY();
        const bool down = start < page->getViewedComponent()->getHeight() - page->getViewHeight();
        const float turn = down ? -0.25f : 0.25f;
        auto further = [down] (int a, int b) { return down ? a > b : a < b; };

        const auto over = peer->globalToLocal (c.under->getScreenBounds().getCentre().toFloat());
        auto* hit = peer->getComponent().getComponentAt (over.toInt());
        ASSERT_TRUE (hit == c.under || c.under->isParentOf (hit)) << "something else is under the pointer";

        const auto before = state();

        auto wheel = [&] (float deltaY)
        {
            juce::MouseWheelDetails w;
            w.deltaX = 0.0f;
            w.deltaY = deltaY;
            w.isReversed = false;
            w.isSmooth = false;
            w.isInertial = false;
            peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, over, time += 50, w);
        };

        // a turn, then more with other controls under the pointer, then back
        wheel (turn);
        ASSERT_TRUE (messagesDelivered());
        EXPECT_TRUE (further (page->getViewPositionY(), start)) << "the page did not scroll from " << start;

        for (int i = 0; i < 6; ++i)
            wheel (turn);

        const int scrolledTo = page->getViewPositionY();
        wheel (-turn);
        wheel (-turn);
        ASSERT_TRUE (messagesDelivered());
        EXPECT_TRUE (further (scrolledTo, page->getViewPositionY())) << "the page did not scroll back from " << scrolledTo;
        EXPECT_EQ (state(), before) << "the wheel changed a control";
    }

    // dragged upwards, the knob turns up and the unit's pot with it
    page->setViewPosition (0, 0);
    ASSERT_TRUE (messagesDelivered());
    const auto at = peer->globalToLocal (knob->getScreenBounds().getCentre().toFloat());
    const double start = knob->getValue();
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    auto mouse = [&] (juce::Point<float> where, juce::ModifierKeys mods)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time += 20);
    };

    ASSERT_LT (start, 200.0) << "no room to turn it up";
    mouse (at, left);
    for (int dy = 5; dy <= 40; dy += 5)
        mouse (at.translated (0.0f, (float) -dy), left);
    mouse (at.translated (0.0f, -40.0f), juce::ModifierKeys());
    ASSERT_TRUE (messagesDelivered());

    // the first knob is the unit's first pot
    EXPECT_GT (knob->getValue(), start) << "the drag did not turn it";
    EXPECT_EQ (unit.getPot (0), (int) knob->getValue()) << "the drag did not reach the unit";

    // and its box still takes a value
    std::vector<juce::Label*> boxes;
    for (auto* child : knob->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            boxes.push_back (label);
    ASSERT_EQ (boxes.size(), 1u);
    boxes[0]->setText ("17", juce::sendNotificationSync);
    EXPECT_EQ (knob->getValue(), 17.0);
    EXPECT_EQ (unit.getPot (0), 17);
}
