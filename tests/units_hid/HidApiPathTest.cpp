// The hidapi back-end's reads, on the two paths real units take: through
// hidapi itself, and through the reads' own descriptor of the hidraw node,
// woken by an eventfd.

#include "HidApiOnRack.h"
#include "sim/SimUnitFactory.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>

namespace
{
    using Clock = std::chrono::steady_clock;

    /** One unit of the rack, opened through the hidapi back-end. */
    struct HidApiPath  : ::testing::Test
    {
        void open (std::function<int (const juce::String&)> openReadDescriptor = {})
        {
            rack = std::make_shared<SimulatedRack>();
            unit = &rack->addUnit (createSimulatedUnit (unitprotocol::type6440));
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
