#include "SimRackTest.h"
#include "Assertions.h"
#include "SimPackets.h"
#include "sim/Sim6420.h"
#include "sim/Sim6440.h"
#include "sim/Sim6460.h"

#include <atomic>
#include <future>
#include <thread>

//==============================================================================
class UnitChangeTest : public SimRackTest
{
protected:
    template <typename Unit>
    Unit& add()
    {
        return static_cast<Unit&> (rack->addUnit (std::make_unique<Unit>()));
    }

    std::unique_ptr<hid::Connection> connect (const SimulatedUnit& unit)
    {
        return hid::getBackend().open (unit.getPath());
    }

    static bool send (hid::Connection& connection, UnitCommand command, std::vector<juce::uint8> args = {})
    {
        return simpackets::send (connection, command, std::move (args));
    }

    /** Counts what the unit tells. */
    struct Recorder : SimulatedUnit::Listener
    {
        void unitIdentityChanged (SimulatedUnit&) override                  { ++identity; }
        void unitIdentifyStarted (SimulatedUnit& u, int ms) override        { ++identify; durationMs = ms; identifyingWhenTold = u.isIdentifying(); }
        void unitStateChanged (SimulatedUnit&) override                     { ++state; }

        std::atomic<int> identity { 0 }, identify { 0 }, state { 0 }, durationMs { -1 };
        std::atomic<bool> identifyingWhenTold { false };
    };
};

//==============================================================================
// The program's settings packets set one set of controls while the rack
// changes others on another thread: after each packet the unit holds what
// it set, and the rack's last change holds at the end.
TEST_F (UnitChangeTest, ARackChangeLosesNoSettingsPacketTakenMeanwhile)
{
    struct Case
    {
        const char* type;
        std::function<SimulatedUnit& ()> add;
        std::function<std::vector<juce::uint8> (juce::uint8 v)> packetArgs;   // from byte 3
        std::function<juce::int64 (SimulatedUnit&)> packetPart;               // what the packet set, and the rack leaves alone
        std::function<juce::int64 (juce::uint8 v)> expectedPacketPart;
        std::function<void (SimulatedUnit&, int k)> rackChange;
        std::function<int (SimulatedUnit&)> rackPart;
        std::function<int (int k)> expectedRackPart;
    };

    auto bytesAt = [] (std::initializer_list<std::pair<size_t, juce::uint8>> bytes)
    {
        std::vector<juce::uint8> args (20, 0);
        for (auto [packetByte, value] : bytes)
            args[packetByte - 3] = value;
        return args;
    };

    auto channelBits = [] (const auto& channels, auto flag)
    {
        juce::int64 bits = 0;
        for (size_t n = 0; n < channels.size(); ++n)
            if (channels[n].*flag)
                bits |= juce::int64 (1) << n;
        return bits;
    };

    // both groups of 8 channels from the same byte
    auto twice = [] (int byte) { return juce::int64 (byte | byte << 8); };

    const Case cases[] =
    {
        { "6440 cut and solo, faders from the rack",
          [this]() -> SimulatedUnit& { return add<Sim6440>(); },
          [&] (juce::uint8 v) { return bytesAt ({ { 6, v }, { 7, v }, { 8, v }, { 9, v }, { 10, 1 } }); },
          [&] (SimulatedUnit& u)
          {
              const auto p = static_cast<Sim6440&> (u).getPanel();
              return channelBits (p.channels, &Sim6440::Channel::solo) | channelBits (p.channels, &Sim6440::Channel::cut) << 16
                      | juce::int64 (p.cutSoloIn ? 1 : 0) << 32;
          },
          [&] (juce::uint8 v) { return twice (v) | twice (v) << 16 | juce::int64 (1) << 32; },
          [] (SimulatedUnit& u, int k)
          {
              static_cast<Sim6440&> (u).updatePanel ([k] (Sim6440::Panel& p)
              {
                  p.channels[(size_t) (k % 16)].fader = (juce::uint8) (22 + k % 200);
                  std::this_thread::yield();    // a change that takes a moment
                  p.mainMixL = (juce::uint8) k;
              });
          },
          [] (SimulatedUnit& u) { return (int) static_cast<Sim6440&> (u).getPanel().mainMixL; },
          [] (int k) { return k & 0xff; } },

        { "6460 cue, solo, cut and switches, the monitor and a pot from the rack",
          [this]() -> SimulatedUnit& { return add<Sim6460>(); },
          [&] (juce::uint8 v) { return bytesAt ({ { 9, v }, { 10, v }, { 11, v }, { 12, v }, { 13, v }, { 14, v }, { 15, v } }); },
          [&] (SimulatedUnit& u)
          {
              const auto p = static_cast<Sim6460&> (u).getPanel();
              return channelBits (p.channels, &Sim6460::Channel::cue) | channelBits (p.channels, &Sim6460::Channel::solo) << 16
                      | channelBits (p.channels, &Sim6460::Channel::cut) << 32
                      | juce::int64 (p.altSpeaker ? 1 : 0) << 48 | juce::int64 (p.summing ? 1 : 0) << 49;
          },
          [&] (juce::uint8 v)
          {
              int reversed = 0;    // the unit's bit 7 is a group's first channel
              for (int i = 0; i < 8; ++i)
                  if ((v >> i) & 1)
                      reversed |= 1 << (7 - i);
              return twice (reversed) | twice (reversed) << 16 | twice (reversed) << 32
                      | juce::int64 ((v >> 7) & 1) << 48 | juce::int64 (v & 1) << 49;
          },
          [] (SimulatedUnit& u, int k)
          {
              static_cast<Sim6460&> (u).updatePanel ([k] (Sim6460::Panel& p)
              {
                  p.monitor = (Sim6460::MonitorSource) (k % 4);
                  std::this_thread::yield();
                  p.masterPots[0] = (juce::uint8) k;
              });
          },
          [] (SimulatedUnit& u) { return (int) static_cast<Sim6460&> (u).getPanel().masterPots[0]; },
          [] (int k) { return k & 0xff; } },

        { "6420 switch bytes, bit 0 of byte A from the rack",
          [this]() -> SimulatedUnit& { return add<Sim6420>(); },
          [&] (juce::uint8 v) { return bytesAt ({ { 6, v }, { 7, v }, { 8, v }, { 11, 4 }, { 12, 3 }, { 13, 5 } }); },
          [] (SimulatedUnit& u)
          {
              auto& s = static_cast<Sim6420&> (u);
              return juce::int64 ((s.getSwitchByte (0) & 0xfa) | s.getSwitchByte (1) << 8 | s.getSwitchByte (2) << 16);
          },
          [] (juce::uint8 v) { return juce::int64 ((v & 0xfa) | v << 8 | (v & 0xfb) << 16); },
          [] (SimulatedUnit& u, int k) { static_cast<Sim6420&> (u).setSwitchBits (0, 0x01, (k & 1) != 0); },
          [] (SimulatedUnit& u) { return static_cast<Sim6420&> (u).getSwitchByte (0) & 0x01; },
          [] (int k) { return k & 1; } },
    };

    constexpr int numPackets = 3000;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        auto& unit = c.add();
        auto connection = connect (unit);
        ASSERT_NE (connection, nullptr);

        // listeners come and go meanwhile, as views of the unit open and close
        Recorder recorder;
        std::atomic<bool> done { false };
        std::thread views ([&]
        {
            while (! done)
            {
                unit.addListener (&recorder);
                std::this_thread::yield();
                unit.removeListener (&recorder);
            }
        });

        std::atomic<int> rackChanges { 0 };
        std::thread rackSide ([&]
        {
            for (int k = 1; ! done; ++k)
            {
                c.rackChange (unit, k);
                rackChanges = k;
            }
        });

        // the rack is changing before the first packet goes
        ASSERT_TRUE (testutil::waitFor ([&] { return rackChanges.load() > 0; }));

        int lost = 0;
        juce::String firstLost;

        for (int k = 1; k <= numPackets; ++k)
        {
            const auto v = (juce::uint8) (k * 37);
            ASSERT_TRUE (send (*connection, UnitCommand::setSwitches, c.packetArgs (v)));

            if (const auto held = c.packetPart (unit); held != c.expectedPacketPart (v) && lost++ == 0)
                firstLost = "packet " + juce::String (k) + " set " + juce::String::toHexString (c.expectedPacketPart (v))
                              + ", the unit holds " + juce::String::toHexString (held);
        }

        done = true;
        rackSide.join();
        views.join();

        EXPECT_EQ (lost, 0) << firstLost;

        // the rack's last change holds too
        ASSERT_TRUE (send (*connection, UnitCommand::setSwitches, c.packetArgs (0x5A)));
        const int last = rackChanges + 1;
        c.rackChange (unit, last);
        EXPECT_EQ (c.packetPart (unit), c.expectedPacketPart (0x5A));
        EXPECT_EQ (c.rackPart (unit), c.expectedRackPart (last));
    }
}

//==============================================================================
// What the program sends and what is set on the rack are told, each as what
// it changed, until the listener is removed.
TEST_F (UnitChangeTest, TheListenerIsToldOfARenameAnIdentifyAndAStateChangeUntilRemoved)
{
    auto& unit = add<Sim6420>();
    unit.setIdentifyDuration (1234);
    auto connection = connect (unit);
    Recorder told;
    unit.addListener (&told);

    struct Change
    {
        const char* what;
        std::function<void()> make;
        int identity, identify, state;
    };

    const Change changes[] =
    {
        { "a rename packet",   [&] { EXPECT_TRUE (send (*connection, UnitCommand::unitSetup, { (juce::uint8) SetupCode::unitRename, 'V', 'O', 'X' })); }, 1, 0, 0 },
        { "an identify",       [&] { EXPECT_TRUE (send (*connection, UnitCommand::unitSetup, { (juce::uint8) SetupCode::identify, 0 })); }, 0, 1, 0 },
        { "a settings packet", [&] { EXPECT_TRUE (send (*connection, UnitCommand::setSwitches, { 0, 0, 0, 0x11 })); }, 0, 0, 1 },
        { "a state request",   [&] { EXPECT_TRUE (send (*connection, UnitCommand::requestState, { 1, 0 })); }, 0, 0, 0 },
        { "setName",           [&] { unit.setName ("BASS"); }, 1, 0, 0 },
        { "setPot",            [&] { unit.setPot (3, 77); }, 0, 0, 1 },
        { "setSwitchBits",     [&] { unit.setSwitchBits (1, 0x10, true); }, 0, 0, 1 },
        { "setPrimary",        [&] { unit.setPrimary (false); }, 1, 0, 1 },
        { "an injected report", [&] { const juce::uint8 report[] = { (juce::uint8) ReportType::stateReport, 0, 9 }; unit.injectReport (report, 3); }, 0, 0, 1 },
    };

    for (auto& c : changes)
    {
        SCOPED_TRACE (c.what);
        told.identity = told.identify = told.state = 0;
        c.make();

        // told on the thread that made the change, before it returns
        EXPECT_EQ (told.identity.load(), c.identity);
        EXPECT_EQ (told.identify.load(), c.identify);
        EXPECT_EQ (told.state.load(), c.state);
    }

    EXPECT_EQ (told.durationMs.load(), 1234);
    EXPECT_TRUE (told.identifyingWhenTold.load());
    EXPECT_EQ (unit.getName(), "BASS");

    unit.removeListener (&told);
    told.identity = told.identify = told.state = 0;

    for (auto& c : changes)
        c.make();

    EXPECT_EQ (told.identity + told.identify + told.state, 0);
}

// A listener may read the unit back, even through another thread, whatever
// made the change: a packet, a setter, or an observer that changes the unit
// while it takes a packet (told once the packet is taken).
TEST_F (UnitChangeTest, AListenerCanReadTheUnitBackFromAnotherThread)
{
    auto& unit = add<Sim6440>();
    auto connection = connect (unit);

    struct ReadsBack : SimulatedUnit::Listener
    {
        void unitIdentityChanged (SimulatedUnit& u) override   { readBack (u); }
        void unitStateChanged (SimulatedUnit& u) override      { readBack (u); }

        void readBack (SimulatedUnit& u)
        {
            auto asked = std::make_shared<std::promise<juce::String>>();
            auto name = asked->get_future();
            readers.emplace_back ([&u, asked] { asked->set_value (u.getName()); });

            if (name.wait_for (std::chrono::seconds (10)) == std::future_status::ready)
                lastName = name.get();
            else
                ++blocked;

            ++calls;
        }

        /** Once the change is made: a reader that was kept waiting gets through then. */
        void joinReaders()
        {
            for (auto& t : readers)
                t.join();

            readers.clear();
        }

        std::atomic<int> calls { 0 }, blocked { 0 };
        juce::String lastName;              // read on the changing thread only, after the call
        std::vector<std::thread> readers;   // the same
    };

    ReadsBack listener;
    unit.addListener (&listener);

    struct Change
    {
        const char* what;
        std::function<void()> make;
        juce::String name;
    };

    const Change changes[] =
    {
        { "a rename packet", [&] { EXPECT_TRUE (send (*connection, UnitCommand::unitSetup, { (juce::uint8) SetupCode::unitRename, 'K', 'I', 'C', 'K' })); }, "KICK" },
        { "a setter",        [&] { unit.setName ("SNARE"); }, "SNARE" },
        { "updatePanel",     [&] { unit.updatePanel ([] (Sim6440::Panel& p) { p.mainMixR = 99; }); }, "SNARE" },
        { "an observer",     [&]
                             {
                                 unit.setPacketObserver ([&] (const std::vector<juce::uint8>&) { unit.setName ("HATS"); });
                                 EXPECT_TRUE (send (*connection, UnitCommand::requestIdentity));
                                 unit.setPacketObserver (nullptr);
                             }, "HATS" },
    };

    for (auto& c : changes)
    {
        SCOPED_TRACE (c.what);
        listener.calls = listener.blocked = 0;
        c.make();
        listener.joinReaders();
        EXPECT_GE (listener.calls.load(), 1);
        EXPECT_EQ (listener.blocked.load(), 0);
        EXPECT_EQ (listener.lastName, c.name);
    }

    unit.removeListener (&listener);
}

// A view deletes its listener once it removed it: a call under way on another
// thread has ended by then.
TEST_F (UnitChangeTest, RemovingAListenerWaitsForItsCallUnderWay)
{
    auto& unit = add<Sim6420>();

    struct Held : SimulatedUnit::Listener
    {
        void unitStateChanged (SimulatedUnit&) override
        {
            entered = true;
            testutil::waitFor ([this] { return released.load(); });
            ended = true;
        }

        std::atomic<bool> entered { false }, released { false }, ended { false };
    };

    Held listener;
    unit.addListener (&listener);
    std::thread changer ([&] { unit.setPot (0, 1); });
    ASSERT_TRUE (testutil::waitFor ([&] { return listener.entered.load(); }));

    std::atomic<bool> removed { false }, endedWhenRemoved { false };
    std::thread remover ([&]
    {
        unit.removeListener (&listener);
        endedWhenRemoved = listener.ended.load();
        removed = true;
    });

    // a removal that does not wait would be back by now
    testutil::waitFor ([&] { return removed.load(); }, 300);
    listener.released = true;
    remover.join();
    changer.join();

    EXPECT_TRUE (endedWhenRemoved.load());
}

// An observer runs with the unit's lock held, where adding or removing a
// listener would take the unit's locks in the wrong order: the unit tells
// whether the calling thread is inside one (addListener and removeListener
// assert on it), and only for that thread.
TEST_F (UnitChangeTest, TheUnitKnowsWhetherTheCallingThreadRunsInsideAnObserver)
{
    auto& unit = add<Sim6420>();
    auto connection = connect (unit);

    struct Seen
    {
        std::atomic<int> here { -1 }, elsewhere { -1 };

        void look (const SimulatedUnit& u)
        {
            here = u.isCallingOutOnThisThread() ? 1 : 0;
            elsewhere = std::async (std::launch::async, [&u] { return u.isCallingOutOnThisThread(); }).get() ? 1 : 0;
        }
    };

    struct Looks : SimulatedUnit::Listener
    {
        void unitStateChanged (SimulatedUnit& u) override   { seen.look (u); }
        Seen seen;
    };

    Seen inPacketObserver, inReportObserver;
    Looks listener;
    unit.setPacketObserver ([&] (const std::vector<juce::uint8>&) { inPacketObserver.look (unit); });
    unit.setReportObserver ([&] (const std::vector<juce::uint8>&) { inReportObserver.look (unit); });
    unit.addListener (&listener);

    EXPECT_TRUE (send (*connection, UnitCommand::setSwitches, { 0, 0, 0, 0x11 }));
    EXPECT_TRUE (send (*connection, UnitCommand::requestState, { 1, 0 }));

    struct Case { const char* where; const Seen& seen; int here; };

    const Case cases[] =
    {
        { "a packet observer", inPacketObserver, 1 },
        { "a report observer", inReportObserver, 1 },
        { "a listener",        listener.seen,    0 },     // runs with no lock held: it may add listeners
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        EXPECT_EQ (c.seen.here.load(), c.here);
        EXPECT_EQ (c.seen.elsewhere.load(), 0);
    }

    EXPECT_FALSE (unit.isCallingOutOnThisThread());
    unit.removeListener (&listener);
    unit.setPacketObserver (nullptr);
    unit.setReportObserver (nullptr);
}

// A listener that changes the unit is not called again from inside its own
// call: the change it made is told once it has returned, in a call of its own.
TEST_F (UnitChangeTest, AChangeMadeByAListenerIsToldOnceItReturnsNotFromInsideIt)
{
    auto& unit = add<Sim6420>();

    struct ChangesOnce : SimulatedUnit::Listener
    {
        void unitStateChanged (SimulatedUnit& u) override
        {
            deepest = juce::jmax (deepest, ++depth);

            if (++calls == 1)
                static_cast<Sim6420&> (u).setPot (0, 7);

            --depth;
        }

        int depth = 0, deepest = 0, calls = 0;     // on the changing thread only
    };

    ChangesOnce listener;
    unit.addListener (&listener);
    unit.setPot (0, 1);
    unit.removeListener (&listener);

    EXPECT_EQ (listener.deepest, 1) << "told from inside its own call";
    EXPECT_EQ (listener.calls, 2) << "the change it made was not told once";
    EXPECT_EQ (unit.getPot (0), 7);
}

// Where jassert is live, adding or removing a listener from a packet or a
// report observer asserts, on the thread that does it, and then does it.
TEST_F (UnitChangeTest, AddingOrRemovingAListenerInsideAnObserverAsserts)
{
    if (! assertions::areLive())
        GTEST_SKIP() << "jassert is not live in this build";

    auto& unit = add<Sim6420>();
    auto connection = connect (unit);
    Recorder listener;

    struct Case
    {
        const char* what;
        std::function<void()> observe;
        int listenersAfter;
    };

    const Case cases[] =
    {
        { "an add from a packet observer",
          [&] { unit.setPacketObserver ([&] (const std::vector<juce::uint8>&) { unit.addListener (&listener); }); }, 1 },
        { "a removal from a report observer",
          [&] { unit.setReportObserver ([&] (const std::vector<juce::uint8>&) { unit.removeListener (&listener); }); }, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::StringArray fired;

        {
            assertions::Caught caught;
            c.observe();
            EXPECT_TRUE (send (*connection, UnitCommand::requestState, { 1, 0 }));
            unit.setPacketObserver (nullptr);
            unit.setReportObserver (nullptr);
            fired = caught.lines();
        }

        ASSERT_FALSE (fired.isEmpty()) << "nothing asserted";
        EXPECT_TRUE (fired[0].startsWith ("JUCE Assertion failure in SimChangeNotifier.cpp:")) << fired[0];
        EXPECT_EQ (unit.getNumListeners(), c.listenersAfter);
    }
}
