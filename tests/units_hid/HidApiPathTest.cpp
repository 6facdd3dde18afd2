// The hidapi back-end's reads, on the two paths real units take: through
// hidapi itself, and through the reads' own descriptor of the hidraw node,
// woken by an eventfd.

#include "HidApiOnRack.h"
#include "SimRackTest.h"
#include "sim/Sim3190.h"
#include "sim/Sim6440.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace
{
    using Clock = std::chrono::steady_clock;

    /** One unit of the rack, opened through the hidapi back-end. */
    struct HidApiPath  : ::testing::Test
    {
        void open (std::function<int (const juce::String&)> openReadDescriptor = {})
        {
            rack = std::make_shared<SimulatedRack>();
            unit = &rack->addUnit (std::make_unique<Sim6440>());
            backend = hid::createHidApiBackend (hidapionrack::callsFor (rack, std::move (openReadDescriptor)));
            ASSERT_TRUE (backend->initialise());
            connection = backend->open (unit->getPath());
            ASSERT_NE (connection, nullptr);
        }

        void TearDown() override
        {
            connection.reset();

            if (backend != nullptr)
                backend->shutdown();
        }

        std::shared_ptr<SimulatedRack> rack;
        SimulatedUnit* unit = nullptr;
        std::unique_ptr<hid::Backend> backend;
        std::unique_ptr<hid::Connection> connection;
    };

    const juce::uint8 someReport[] = { 0x03, 0x00, 0x11, 0x22, 0x33 };
}

//==============================================================================
TEST_F (HidApiPath, AReadThroughHidapiWithNoTimeToWaitTakesAReportAlreadyThere)
{
    open();
    juce::uint8 buffer[64] = {};

    // nothing there: nothing read, and at once
    EXPECT_EQ (connection->read (buffer, sizeof (buffer), 0), 0);

    for (const bool woken : { false, true })
    {
        SCOPED_TRACE (woken ? "a wake-up pending" : "no wake-up");

        if (woken)
            connection->wakeRead();

        unit->injectReport (someReport, (int) sizeof (someReport));
        ASSERT_EQ (connection->read (buffer, sizeof (buffer), 0), (int) sizeof (someReport));
        EXPECT_EQ (buffer[4], 0x33);
        EXPECT_EQ (connection->read (buffer, sizeof (buffer), 0), 0);
    }
}

//==============================================================================
/** The reads' own descriptor is one end of a socket pair that keeps report
    boundaries, as a hidraw node does; the test writes the unit's reports
    into the other end. */
struct OwnDescriptorPath  : HidApiPath
{
    void SetUp() override
    {
        ASSERT_EQ (::socketpair (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
        open ([this] (const juce::String&) { return std::exchange (ends[0], -1); });   // the back-end owns it now
        ASSERT_EQ (ends[0], -1) << "the back-end did not take the descriptor";
    }

    void TearDown() override
    {
        HidApiPath::TearDown();

        for (auto fd : ends)
            if (fd >= 0)
                ::close (fd);
    }

    void send (std::vector<juce::uint8> report)
    {
        ASSERT_EQ (::write (ends[1], report.data(), report.size()), (ssize_t) report.size());
    }

    int ends[2] = { -1, -1 };
};

TEST_F (OwnDescriptorPath, ReportsAreReadWholeAndInOrder)
{
    const std::vector<std::vector<juce::uint8>> reports = { { 3, 0, 1, 2, 3 }, { 4, 0, 9 }, std::vector<juce::uint8> (62, 7), { 5 } };

    for (auto& r : reports)
        send (r);

    for (auto& r : reports)
    {
        juce::uint8 buffer[64] = {};
        ASSERT_EQ (connection->read (buffer, sizeof (buffer), 1000), (int) r.size());
        EXPECT_TRUE (std::equal (r.begin(), r.end(), buffer));
    }

    // with no time to wait: one already there is taken, none is none
    send ({ 3, 1 });
    juce::uint8 buffer[64] = {};
    EXPECT_EQ (connection->read (buffer, sizeof (buffer), 0), 2);
    EXPECT_EQ (connection->read (buffer, sizeof (buffer), 0), 0);
}

TEST_F (OwnDescriptorPath, AWakeEndsAWaitingReadAtOnce)
{
    auto reading = std::async (std::launch::async, [this]
    {
        juce::uint8 buffer[64] = {};
        const auto start = Clock::now();
        const auto n = connection->read (buffer, sizeof (buffer), 60000);
        return std::make_pair (n, Clock::now() - start);
    });

    // whether the read waits already or not yet, it ends with nothing read
    connection->wakeRead();
    ASSERT_EQ (reading.wait_for (std::chrono::seconds (30)), std::future_status::ready) << "the wake-up was lost";
    const auto [n, took] = reading.get();
    EXPECT_EQ (n, 0);
    EXPECT_LT (took, std::chrono::seconds (30));

    // the wake-up is spent: the next read waits for a report again
    send ({ 3, 0, 5 });
    juce::uint8 buffer[64] = {};
    EXPECT_EQ (connection->read (buffer, sizeof (buffer), 1000), 3);
}

TEST_F (OwnDescriptorPath, AHangUpIsADisconnect)
{
    ::close (std::exchange (ends[1], -1));

    juce::uint8 buffer[64] = {};
    EXPECT_EQ (connection->read (buffer, sizeof (buffer), 1000), -1);
    EXPECT_TRUE (connection->getLastError().contains ("disconnected")) << connection->getLastError();
}

//==============================================================================
// A device is closed on the thread that owns the library and before the
// library ends; a write that hangs puts its device's close off, to the end
// of the library at the latest, and one still hanging then is never closed
// (its device is left open rather than closed after the end, or under the
// write).
TEST (HidApiClose, ADeviceWhoseWriteHangsIsClosedByTheLibrarysOwnerBeforeTheEnd)
{
    struct Log
    {
        std::mutex lock;
        std::vector<std::pair<std::string, std::thread::id>> events;

        void add (std::string what)
        {
            const std::lock_guard<std::mutex> guard (lock);
            events.emplace_back (std::move (what), std::this_thread::get_id());
        }

        std::vector<std::pair<std::string, std::thread::id>> get()
        {
            const std::lock_guard<std::mutex> guard (lock);
            return events;
        }
    };

    const auto owner = std::this_thread::get_id();
    const juce::uint8 packet[15] = { 0, (juce::uint8) UnitCommand::requestIdentity, 1 };

    // 0: the write ends after the close, before the end; 1: it hangs past the end
    for (int hangsPastTheEnd = 0; hangsPastTheEnd < 2; ++hangsPastTheEnd)
    {
        SCOPED_TRACE (hangsPastTheEnd ? "hanging past the end" : "ending before the end");
        auto released = std::make_shared<RackReleased>();
        auto rack = watchedRack (released);
        auto& unit = rack->addUnit (std::make_unique<Sim3190>());
        auto log = std::make_shared<Log>();
        auto calls = hidapionrack::callsFor (rack);
        const auto closeDevice = calls.close;
        auto opened = std::make_shared<hid_device*> (nullptr);
        calls.openPath = [opened, open = calls.openPath] (const char* path) { return *opened = open (path); };
        calls.close = [log, closeDevice] (hid_device* d) { log->add ("close"); closeDevice (d); };
        calls.exit = [log] { log->add ("exit"); };
        auto backend = hid::createHidApiBackend (calls);
        ASSERT_TRUE (backend->initialise());
        auto connection = backend->open (unit.getPath());
        ASSERT_NE (connection, nullptr);

        unit.setWriteDelay (SimulatedUnit::writeNeverEnds);
        auto state = hid::WriteState::notSent;
        auto n = 0;
        testutil::writeUntilBegun (unit, state, [&] { n = connection->write (packet, sizeof (packet), 50, state); });
        EXPECT_LT (n, 0);
        ASSERT_EQ (state, hid::WriteState::inFlight);

        connection.reset();
        EXPECT_TRUE (log->get().empty()) << "closed under a hanging write";

        if (! hangsPastTheEnd)
        {
            // it lands: nobody closes the device on the write's thread
            unit.setWriteDelay (0);
            ASSERT_TRUE (testutil::waitFor ([&] { return unit.getReceivedPackets().size() == 1; }));
        }

        backend->shutdown();

        if (hangsPastTheEnd)
        {
            unit.setWriteDelay (0);
            ASSERT_TRUE (testutil::waitFor ([&] { return unit.getReceivedPackets().size() == 1; }));
        }

        backend.reset();
        calls = {};

        // whatever the write's own thread does as it lets go, it closes
        // nothing: once it has let go of the calls, nothing else can
        ASSERT_TRUE (testutil::waitFor ([&] { return log.use_count() == 1; }, generousWaitMs)) << "the write's thread still holds the calls";
        const auto events = log->get();
        const std::vector<std::string> expected = hangsPastTheEnd ? std::vector<std::string> { "exit" }
                                                                  : std::vector<std::string> { "close", "exit" };
        ASSERT_EQ (events.size(), expected.size());

        for (size_t i = 0; i < events.size(); ++i)
        {
            EXPECT_EQ (events[i].first, expected[i]);
            EXPECT_EQ (events[i].second, owner) << events[i].first << " ran on another thread";
        }

        // the device left open goes with the process; the test's own goes here
        if (hangsPastTheEnd)
            closeDevice (*opened);

        // and the write's thread lets go of the rack
        rack.reset();
        EXPECT_TRUE (released->waitFor (generousWaitMs)) << "the write's thread still holds the rack";
    }
}
