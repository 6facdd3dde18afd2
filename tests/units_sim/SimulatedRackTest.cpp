/*
 * Drives simulated units through the HID backend at the level of bytes: commands go out as padded
 * packets on a connection, and the answers are read back as raw reports. The fixture's helpers
 * stack up, with command() building a packet for send(), and reportsWithin() and firstReports()
 * both looping over nextReport(). A test sets a unit up through its own setters, opens a
 * connection, then checks either the bytes that arrive or what the unit recorded. Reports go to
 * the connections open at the time, so a test connects before it sends the command whose answer it
 * wants.
 */
#include "SimRackTest.h"

#include <thread>

//==============================================================================
class SimulatedRackTest : public SimRackTest
{
protected:
    /** A connection straight to the unit, as the HID layer's slots hold one. */
    std::unique_ptr<hid::Connection> connect (const SimulatedUnit& unit)
    {
        // Gives null while the unit is unplugged, which the unplugging test checks.
        return hid::getBackend().open (unit.getPath());
    }

    // The packet is taken by value so that it can be padded with zeros to the full output length,
    // which is also the count a complete write returns. It returns void because ASSERT_ needs
    // that, and a failed one leaves only this helper, not the test that called it.
    static void send (hid::Connection& connection, std::vector<juce::uint8> packet)
    {
        packet.resize ((size_t) SimulatedUnit::outputReportLength, 0);
        auto state = hid::WriteState::notSent;
        ASSERT_EQ (connection.write (packet.data(), packet.size(), hid::ioTimeoutMs, state), SimulatedUnit::outputReportLength);
        ASSERT_EQ (state, hid::WriteState::written);
    }

    // The command code lands in byte 1 and the arguments start at byte 3. With arguments 0x11,
    // 0x22, 0x33 the unit sees 0x11 in byte 3 and 0x33 in byte 5, the offsets the tests below look
    // at.
    static void command (hid::Connection& connection, UnitCommand c, std::vector<juce::uint8> args = {})
    {
        std::vector<juce::uint8> packet { 0, (juce::uint8) c, 1 };
        packet.insert (packet.end(), args.begin(), args.end());
        send (connection, std::move (packet));
    }

    /** The next report, or an empty one when none comes within timeoutMs. */
    static std::vector<juce::uint8> nextReport (hid::Connection& connection, int timeoutMs = hid::ioTimeoutMs)
    {
        std::vector<juce::uint8> report (64);
        const auto n = connection.read (report.data(), (size_t) unitprotocol::inputReportSize, timeoutMs);
        // A failed read returns -1, which is raised to 0 here, so a timeout, a wake and an error
        // all look like an empty report. Tests that must tell them apart call read() themselves.
        report.resize ((size_t) juce::jmax (0, n));
        return report;
    }

    /** Every report that comes within the time, and at least every one
        already waiting however late the caller got to run. */
    static std::vector<std::vector<juce::uint8>> reportsWithin (hid::Connection& connection, int ms)
    {
        std::vector<std::vector<juce::uint8>> reports;
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

        for (;;)
        {
            // Once the time is up the difference is negative and becomes a wait of 0, so the loop
            // goes on taking what is queued and stops only at an empty read. Subtracting first and
            // then casting to int keeps the sum right when the millisecond counter wraps round.
            auto r = nextReport (connection, juce::jmax (0, (int) (end - juce::Time::getMillisecondCounter())));

            if (! r.empty())
                reports.push_back (std::move (r));
            else if ((int) (end - juce::Time::getMillisecondCounter()) <= 0)
                break;
        }

        return reports;
    }

    /** The first count reports that come, waiting as long as it takes
        within a generous bound. */
    static std::vector<std::vector<juce::uint8>> firstReports (hid::Connection& connection, size_t count)
    {
        std::vector<std::vector<juce::uint8>> reports;
        const auto giveUpAt = juce::Time::getMillisecondCounter() + 10000;

        // Reads in slices of 100 ms so that the deadline is looked at again between them. The
        // result can be shorter than count when time runs out, so callers assert its size before
        // they index it.
        while (reports.size() < count && juce::Time::getMillisecondCounter() < giveUpAt)
            if (auto r = nextReport (connection, 100); ! r.empty())
                reports.push_back (std::move (r));

        return reports;
    }
};

//==============================================================================
TEST_F (SimulatedRackTest, TheIdentityReportCarriesVersionRoleAndNameWhereEachTypeKeepsThem)
{
    // nameOffset is the byte where the name starts, and roleByte is what byte 4 must hold. That is
    // 1 only for a secondary 6460 or 6440; the other types are set to non-primary here too and
    // still report 0.
    struct Case { juce::uint16 type; bool primary; int nameOffset; int roleByte; };

    const Case cases[] =
    {
        { unitprotocol::type6460, true,  5, 0 },
        { unitprotocol::type6460, false, 5, 1 },
        { unitprotocol::type6440, false, 5, 1 },
        { unitprotocol::type6420, false, 5, 0 },
        { unitprotocol::type3190, false, 6, 0 },
        { unitprotocol::type6430, false, 9, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        // Each pass adds one more unit to the same rack, and the connection goes by that unit's
        // path. The 8 is the firmware version expected back in byte 2.
        auto& unit = addUnit (c.type, 8);
        unit.setPrimary (c.primary);
        unit.setName ("Rack 12");
        auto connection = connect (unit);
        ASSERT_NE (connection, nullptr);

        command (*connection, UnitCommand::requestIdentity);
        const auto identity = nextReport (*connection);

        ASSERT_EQ (identity.size(), 23u);
        EXPECT_EQ (identity[0], (juce::uint8) ReportType::identityReport);
        EXPECT_EQ (identity[2], 8);
        EXPECT_EQ (identity[4], c.roleByte);
        // "Rack 12" has 7 characters, so the byte after them must be the terminating 0: for a 6430
        // the name fills bytes 9 to 15 and byte 16 is 0.
        EXPECT_EQ (juce::String ((const char*) identity.data() + c.nameOffset, 7), "Rack 12");
        EXPECT_EQ (identity[(size_t) c.nameOffset + 7], 0);
    }
}

// A 6460 splits its state over two reports, with id 3 for the first part and id 4 for the second.
// The second part is filled with the fill value plus one, so 0x41 shows up as 0x42 there and the
// parts cannot be mistaken for each other.
TEST_F (SimulatedRackTest, StateRequestsAnswerWithTheTypesReports)
{
    auto& single = addUnit (unitprotocol::type6420);
    auto& mixer = addUnit (unitprotocol::type6460, 7, 2);
    single.setFill (0x31);
    mixer.setFill (0x41);
    auto toSingle = connect (single);
    auto toMixer = connect (mixer);

    const std::vector<juce::uint8> args { 1, 0 };
    command (*toSingle, UnitCommand::requestState, args);
    command (*toSingle, UnitCommand::requestStatePart2, args);   // not a 6460: no answer
    command (*toMixer, UnitCommand::requestState, args);
    command (*toMixer, UnitCommand::requestStatePart2, args);

    // Collects for a fixed time instead of reading one report, so that a wrong answer to the
    // second request would be counted.
    const auto fromSingle = reportsWithin (*toSingle, 60);
    ASSERT_EQ (fromSingle.size(), 1u);
    EXPECT_EQ (fromSingle[0].size(), (size_t) unitprotocol::inputReportSize);
    EXPECT_EQ (fromSingle[0][0], 3);
    EXPECT_EQ (fromSingle[0][2], 0x31);
    EXPECT_EQ (fromSingle[0][61], 0x31);

    const auto fromMixer = reportsWithin (*toMixer, 60);
    ASSERT_EQ (fromMixer.size(), 2u);
    EXPECT_EQ (fromMixer[0][0], 3);
    EXPECT_EQ (fromMixer[0][2], 0x41);
    EXPECT_EQ (fromMixer[1][0], 4);
    EXPECT_EQ (fromMixer[1][2], 0x42);
}

TEST_F (SimulatedRackTest, AStreamingUnitSendsWholeStatesUntilStopped)
{
    auto& mixer = addUnit (unitprotocol::type6460, 7, 2);
    auto connection = connect (mixer);

    command (*connection, UnitCommand::startStreaming);
    EXPECT_TRUE (mixer.isStreaming());
    const auto streamed = firstReports (*connection, 8);

    ASSERT_GE (streamed.size(), 8u);
    // Reports are taken in pairs, 0 and 1, 2 and 3 and so on: each id 3 must be followed directly
    // by its id 4, so eight reports make four whole states.
    for (size_t i = 0; i + 1 < streamed.size(); i += 2)
    {
        EXPECT_EQ (streamed[i][0], 3);
        EXPECT_EQ (streamed[i + 1][0], 4);
    }

    command (*connection, UnitCommand::stopStreaming);
    EXPECT_FALSE (mixer.isStreaming());
    reportsWithin (*connection, 5);   // what was already on its way
    EXPECT_TRUE (reportsWithin (*connection, 100).empty());
}

TEST_F (SimulatedRackTest, SetupCodesRenameIdentifyAndPrepare)
{
    auto& unit = addUnit (unitprotocol::type6420);
    unit.setName ("OLDNAME1");
    auto connection = connect (unit);

    command (*connection, UnitCommand::unitSetup, { (juce::uint8) SetupCode::prepareRequest, 1 });
    command (*connection, UnitCommand::unitSetup, { (juce::uint8) SetupCode::identify, 0 });
    // The name field is eight bytes: 'A', 'B' and six zeros, with 0xEE just past it. The name must
    // end at the first zero, leaving no tail of "OLDNAME1", and the 0xEE must not be taken in.
    command (*connection, UnitCommand::unitSetup, { (juce::uint8) SetupCode::unitRename, 'A', 'B', 0, 0, 0, 0, 0, 0, 0xEE });
    EXPECT_EQ (unit.getPrepareRequestCount(), 1);
    EXPECT_EQ (unit.getIdentifyCount(), 1);
    EXPECT_EQ (unit.getName(), "AB");

    command (*connection, UnitCommand::unitSetup, { (juce::uint8) SetupCode::unitRename, 'L', 'O', 'N', 'G', 'N', 'A', 'M', 'E', 'X' });
    EXPECT_EQ (unit.getName(), "LONGNAME");   // eight characters at most

    command (*connection, UnitCommand::requestIdentity);
    const auto identity = nextReport (*connection);
    ASSERT_EQ (identity.size(), 23u);
    EXPECT_EQ (juce::String ((const char*) identity.data() + 5, 8), "LONGNAME");

    // nothing of these is answered
    EXPECT_TRUE (reportsWithin (*connection, 30).empty());
}

TEST_F (SimulatedRackTest, SettingsAndTypeCommandsReachTheSubclass)
{
    auto& unit = addUnit (unitprotocol::type6440);
    auto connection = connect (unit);

    command (*connection, UnitCommand::setSwitches, { 0x11, 0x22, 0x33 });
    // A copy, compared again at the end to show that the later setup command did not replace the
    // stored switch packet.
    const auto switches = unit.getLastSwitchPacket();
    ASSERT_EQ (switches.size(), (size_t) SimulatedUnit::outputReportLength);
    EXPECT_EQ (switches[1], 1);
    EXPECT_EQ (switches[3], 0x11);
    EXPECT_EQ (switches[5], 0x33);

    // The setup code is the first argument and so sits in byte 3; the four data bytes follow in 4
    // to 7, which puts 0x55 in byte 7.
    command (*connection, UnitCommand::unitSetup, { (juce::uint8) SetupCode::directOutputs, 0xF0, 0x0F, 0xAA, 0x55 });
    const auto direct = unit.getLastTypeCommand();
    ASSERT_FALSE (direct.empty());
    EXPECT_EQ (direct[3], (juce::uint8) SetupCode::directOutputs);
    EXPECT_EQ (direct[7], 0x55);

    EXPECT_TRUE (unit.getLastSwitchPacket() == switches);   // the base kept it apart
}

//==============================================================================
TEST_F (SimulatedRackTest, InjectedFaultsShowOnTheWire)
{
    auto& unit = addUnit (unitprotocol::type3190);
    auto connection = connect (unit);
    const std::vector<juce::uint8> args { 1, 0 };

    unit.setSilent (true);
    command (*connection, UnitCommand::requestIdentity);
    // The request made while silent is dropped, not put off: the next report read below is the
    // one-byte state, not a late identity.
    EXPECT_TRUE (nextReport (*connection).empty());
    unit.setSilent (false);

    unit.setReportTruncation (1);
    command (*connection, UnitCommand::requestState, args);
    EXPECT_EQ (nextReport (*connection).size(), 1u);
    unit.setReportTruncation (0);

    // One byte more than the usual 23, to give a report of the wrong length that is too long
    // rather than cut short.
    unit.setIdentityReportLength (24);
    command (*connection, UnitCommand::requestIdentity);
    EXPECT_EQ (nextReport (*connection).size(), 24u);

    const juce::uint8 garbage[] = { 0xEE, 0x01, 0x02 };
    // Needs no command: the bytes arrive as they were given, with no padding to the usual report
    // size.
    unit.injectReport (garbage, 3);
    EXPECT_EQ (nextReport (*connection), (std::vector<juce::uint8> { 0xEE, 0x01, 0x02 }));
}

// A write the unit leaves in flight returns at once with its transfer on its
// way; it reaches the unit just before that connection's next write, or as
// the connection awaits its end. Only the one write it picks is left so.
TEST_F (SimulatedRackTest, AWriteLeftInFlightLandsBeforeTheNextWriteOrWhenAwaited)
{
    auto& unit = addUnit (unitprotocol::type3190);
    auto connection = connect (unit);
    constexpr auto length = SimulatedUnit::outputReportLength;
    auto state = hid::WriteState::notSent;

    // Calls the connection directly because send() asserts a complete write, while here the return
    // value and the state are what is being tested.
    auto write = [&] (UnitCommand c)
    {
        std::vector<juce::uint8> packet ((size_t) length, 0);
        packet[1] = (juce::uint8) c;
        return connection->write (packet.data(), packet.size(), hid::ioTimeoutMs, state);
    };

    // Reduces the unit's packets to their command codes in order of arrival, so that a comparison
    // shows both what landed and when.
    auto received = [&]
    {
        std::vector<UnitCommand> commands;
        for (auto& p : unit.getReceivedPackets())
            commands.push_back ((UnitCommand) p[1]);
        return commands;
    };

    const auto stop = UnitCommand::stopStreaming, identity = UnitCommand::requestIdentity, state3 = UnitCommand::requestState;
    const auto isStop = [] (const juce::uint8* p, size_t n) { return n > 1 && p[1] == (juce::uint8) UnitCommand::stopStreaming; };

    unit.leaveWriteInFlight (isStop);
    EXPECT_EQ (write (identity), length);       // not the one it picks
    EXPECT_EQ (state, hid::WriteState::written);
    // The -1 alone would look like a failure; the inFlight state is what says that the transfer is
    // still under way. The unit has not received the packet yet, as the list below shows.
    EXPECT_EQ (write (stop), -1);
    EXPECT_EQ (state, hid::WriteState::inFlight);
    EXPECT_EQ (received(), (std::vector<UnitCommand> { identity }));

    // This write first lands the pending stop, then its own packet, so the unit sees the two in
    // the order they were written.
    EXPECT_EQ (write (state3), length);
    EXPECT_EQ (state, hid::WriteState::written);
    EXPECT_EQ (received(), (std::vector<UnitCommand> { identity, stop, state3 }));

    unit.clearReceivedPackets();
    // The first pick is used up, so it is armed again for the second way a write can end, which is
    // being awaited.
    unit.leaveWriteInFlight (isStop);
    EXPECT_EQ (write (stop), -1);
    EXPECT_EQ (state, hid::WriteState::inFlight);
    EXPECT_TRUE (received().empty());
    EXPECT_EQ (connection->awaitWrite (hid::ioTimeoutMs, state), length);
    EXPECT_EQ (state, hid::WriteState::written);
    EXPECT_EQ (received(), (std::vector<UnitCommand> { stop }));

    // one write only: the next that it would pick goes through
    EXPECT_EQ (write (stop), length);
    EXPECT_EQ (received(), (std::vector<UnitCommand> { stop, stop }));
}

TEST_F (SimulatedRackTest, AnUnpluggedUnitIsGoneUntilPluggedInAgain)
{
    auto& unit = addUnit (unitprotocol::type6430);
    auto old = connect (unit);
    command (*old, UnitCommand::startStreaming);

    unit.setPluggedIn (false);
    EXPECT_FALSE (unit.isStreaming());
    EXPECT_TRUE (devices().isEmpty());
    EXPECT_EQ (connect (unit), nullptr);

    juce::uint8 buffer[64];
    // A lost unit gives -1, where a read that merely times out gives 0.
    EXPECT_EQ (old->read (buffer, 62, 100), -1);
    EXPECT_TRUE (old->getLastError().isNotEmpty());

    unit.setPluggedIn (true);
    EXPECT_EQ (devices().size(), 1);
    // Plugging the unit in again does not revive a connection opened before; only a new one hears
    // it.
    EXPECT_EQ (old->read (buffer, 62, 10), -1);
    auto fresh = connect (unit);
    ASSERT_NE (fresh, nullptr);
    command (*fresh, UnitCommand::requestIdentity);
    EXPECT_FALSE (nextReport (*fresh).empty());
}

TEST_F (SimulatedRackTest, EveryOpenConnectionHearsTheUnit)
{
    auto& unit = addUnit (unitprotocol::type6440);
    auto first = connect (unit);
    auto second = connect (unit);

    command (*first, UnitCommand::requestIdentity);
    EXPECT_EQ (nextReport (*first).size(), 23u);
    // Only the first connection asked, yet the answer is also queued for the second.
    EXPECT_EQ (nextReport (*second).size(), 23u);

    // Closing one connection must leave delivery to the other working.
    second.reset();
    command (*first, UnitCommand::requestIdentity);
    EXPECT_EQ (nextReport (*first).size(), 23u);
}

// One thread keeps changing the fill while the unit streams. A report put together from two fills
// would hold two different values, which is what the check at the end looks for.
TEST_F (SimulatedRackTest, ReportsStayWholeWhilePotsMoveOnAnotherThread)
{
    auto& unit = addUnit (unitprotocol::type6460, 7, 2);
    auto connection = connect (unit);
    command (*connection, UnitCommand::startStreaming);

    std::atomic<bool> stop { false };
    std::thread gui ([&]
    {
        for (juce::uint8 fill = 0; ! stop; ++fill)
        {
            unit.setFill (fill);
            unit.setName (juce::String (fill));
            std::this_thread::yield();
        }
    });

    const auto reports = firstReports (*connection, 10);
    stop = true;
    // Joined before the assertion below: a failed ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the whole program.
    gui.join();

    ASSERT_GE (reports.size(), 10u);

    // Bytes 0 and 1 are left out, as the id in byte 0 differs between the two parts. The rest is
    // compared with the report's own byte 2, because the reader cannot know which fill was
    // current.
    for (auto& r : reports)
        EXPECT_TRUE (std::all_of (r.begin() + 2, r.end(), [&r] (juce::uint8 b) { return b == r[2]; }));
}

// A reader thread waits in a read while the unit says nothing; another thread
// that has queued a packet for it wakes it, so the packet need not wait out
// the read.
TEST_F (SimulatedRackTest, AWakeEndsTheWaitingReadOrTheNextButIsNotKeptPastAReport)
{
    constexpr int longRead = 20000;   // far beyond any wait below
    auto& unit = addUnit();
    auto connection = connect (unit);

    // a read that is waiting
    std::atomic<int> result { 1 };
    std::atomic<bool> reading { false };
    // The flag is set just before the read begins, so the wake may come slightly too early. That
    // does no harm, since a wake with no read waiting ends the next one. The result starts at 1
    // because a woken read returns 0.
    std::thread reader ([&] { reading = true; std::vector<juce::uint8> r (64); result = connection->read (r.data(), 62, longRead); });
    ASSERT_TRUE (testutil::waitFor ([&] { return reading.load(); }));
    connection->wakeRead();
    EXPECT_TRUE (testutil::waitFor ([&] { return result.load() == 0; }));
    reader.join();

    // no read waiting: the next one ends at once
    connection->wakeRead();
    // The limit of 5 seconds is loose enough for a slow machine and still far below the 20 seconds
    // an unwoken read would take.
    EXPECT_LT (testutil::timeMs ([&] { EXPECT_TRUE (nextReport (*connection, longRead).empty()); }), 5000.0);

    // a read that returns a report takes the wake with it: the next one waits
    connection->wakeRead();
    command (*connection, UnitCommand::requestIdentity);
    EXPECT_EQ (nextReport (*connection).size(), 23u);
    // Had the wake been kept, this read would end at once. The bound is 140 and not 150 to allow
    // for the coarseness of timers.
    EXPECT_GE (testutil::timeMs ([&] { EXPECT_TRUE (nextReport (*connection, 150).empty()); }), 140.0);
}
