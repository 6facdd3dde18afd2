#include "SimRackTest.h"
#include "units/Readers.h"

#include <array>
#include <thread>

namespace
{
    using ReaderFactory = std::function<std::unique_ptr<PacketReader> (juce::String, juce::Array<DeviceInfo>)>;

    template <typename ReaderClass>
    ReaderFactory factory()
    {
        return [] (juce::String path, juce::Array<DeviceInfo> devices)
        {
            return std::make_unique<ReaderClass> (std::move (path), std::move (devices), "TestReader");
        };
    }

    struct ReaderKind
    {
        const char* name;
        ReaderFactory make;
        hid::DeviceSlotId slot;
        int bytesWritten;
        bool twoReports;
    };

    const ReaderKind readerKinds[] =
    {
        { "Reader3190",  factory<Reader3190>(),  hid::sharedSlot,        15, false },
        { "Reader6420",  factory<Reader6420>(),  hid::sharedSlot,        15, false },
        { "Reader6430",  factory<Reader6430>(),  hid::sharedSlot,        15, false },
        { "Reader6440",  factory<Reader6440>(),  hid::primary6440Slot,   15, false },
        { "Reader6440S", factory<Reader6440S>(), hid::secondary6440Slot, 15, false },
        { "Reader6440D", factory<Reader6440D>(), hid::sharedSlot,        15, false },
        { "Reader6460",  factory<Reader6460>(),  hid::primary6460Slot,   19, true  },
        { "Reader6460S", factory<Reader6460S>(), hid::secondary6460Slot, 19, true  },
        { "Reader6460D", factory<Reader6460D>(), hid::sharedSlot,        19, true  },
    };

    void PrintTo (const ReaderKind& kind, std::ostream* os)     { *os << kind.name; }
}

//==============================================================================
class PacketReaderTest : public SimRackTest
{
protected:
    std::unique_ptr<PacketReader> startReader (const ReaderKind& kind, SimulatedUnit& unit)
    {
        auto reader = kind.make (unit.getPath(), devices());
        reader->startThread();
        return reader;
    }

    std::unique_ptr<PacketReader> startReader3190 (SimulatedUnit& unit)    { return startReader (readerKinds[0], unit); }
    std::unique_ptr<PacketReader> startReader6460 (SimulatedUnit& unit)    { return startReader (readerKinds[6], unit); }

    static bool drained (PacketReader& reader)
    {
        return testutil::waitFor ([&] { return reader.getQueuedPacketCount() == 0; });
    }
};

TEST_F (PacketReaderTest, EachClassUsesItsSlotAndWritesItsByteCountInQueueOrder)
{
    for (auto& kind : readerKinds)
    {
        SCOPED_TRACE (kind.name);
        auto& unit = addUnit (kind.twoReports ? unitprotocol::type6460 : unitprotocol::type3190);
        unit.setSilent (true);
        auto reader = kind.make (unit.getPath(), devices());

        EXPECT_EQ (reader->getSlot(), kind.slot);
        EXPECT_TRUE (hid::isDeviceSlotOpen (kind.slot));

        // one queued before the thread runs, two at once after the start, as creators do
        juce::uint8 packet[24];
        for (int p = 0; p < 3; ++p)
        {
            for (int i = 0; i < 24; ++i)
                packet[i] = (juce::uint8) (i == 0 ? 0 : 10 * (p + 1) + i);
            reader->queuePacket (19, packet);

            if (p == 0)
                reader->startThread();
        }

        ASSERT_TRUE (drained (*reader));
        const auto received = unit.getReceivedPackets();
        ASSERT_EQ (received.size(), 3u);

        for (int p = 0; p < 3; ++p)
        {
            ASSERT_EQ (received[(size_t) p].size(), (size_t) SimulatedUnit::outputReportLength);

            for (int i = 1; i < SimulatedUnit::outputReportLength; ++i)
                EXPECT_EQ (received[(size_t) p][(size_t) i], i < kind.bytesWritten ? 10 * (p + 1) + i : 0) << "packet " << p << " byte " << i;
        }

        reader.reset();
        EXPECT_FALSE (hid::isDeviceSlotOpen (kind.slot));
    }
}

TEST_F (PacketReaderTest, AShortPacketToA19ByteReaderCarriesThePreviousPacketsTail)
{
    auto& unit = addUnit (unitprotocol::type6460, 7, 2);
    auto reader = startReader6460 (unit);

    // nothing queued before: bytes 16 to 18 are 0
    juce::uint8 rename[16] = { 0, 15, 1, 4, 'A', 'B' };
    reader->queuePacket (16, rename);

    juce::uint8 full[19] = {};
    for (int i = 1; i < 19; ++i)
        full[i] = (juce::uint8) (0x40 + i);
    reader->queuePacket (19, full);
    reader->queuePacket (16, rename);

    ASSERT_TRUE (drained (*reader));
    const auto received = unit.getReceivedPackets();
    ASSERT_EQ (received.size(), 3u);

    for (int i = 16; i < 19; ++i)
    {
        EXPECT_EQ (received[0][(size_t) i], 0);
        EXPECT_EQ (received[1][(size_t) i], 0x40 + i);
        EXPECT_EQ (received[2][(size_t) i], 0x40 + i);   // left in the staging packet
    }

    EXPECT_EQ (received[2][4], 'A');
    EXPECT_EQ (received[2][15], 0);                      // byte 15 is the rename's own
}

TEST_F (PacketReaderTest, ATwoReportReaderCountsAStateOnlyWhenItsSecondHalfArrives)
{
    auto& unit = addUnit (unitprotocol::type6460, 7, 2);
    unit.setFill (0x20);
    auto reader = startReader6460 (unit);

    reader->queueStateRequest();
    ASSERT_TRUE (drained (*reader));
    ASSERT_TRUE (testutil::waitFor ([&] { return reader->getReplyData()[0] == 0x20; }));

    // a report after the first half: once it is read, the reader is done with the half
    std::vector<juce::uint8> marker ((size_t) unitprotocol::inputReportSize, 0x7E);
    marker[0] = (juce::uint8) ReportType::identityReport;
    unit.injectReport (marker.data(), (int) marker.size());
    ASSERT_TRUE (waitUntil ([&] { return reader->getIdentityReply()[1] == 0x7E; }, "the report after the first half read"));
    EXPECT_EQ (reader->getReplyCounter(), 0);

    auto data = reader->getReplyData();
    EXPECT_EQ (data[59], 0x20);
    EXPECT_EQ (data[60], 0);

    reader->startCommand (UnitCommand::requestStatePart2);
    reader->queuePacket (19, reader->commandBuffer);
    ASSERT_TRUE (testutil::waitFor ([&] { return reader->getReplyCounter() == 1; }));

    data = reader->getReplyData();
    EXPECT_EQ (data[0], 0x20);
    EXPECT_EQ (data[60], 0x21);
    EXPECT_EQ (data[119], 0x21);
}

// What the device held before a request, and a state whose first half came
// before it, tell an older state: neither answers the request.
TEST_F (PacketReaderTest, AFreshRequestIsAnsweredOnlyByAStateReadWhollyAfterItsWrite)
{
    for (const auto* kind : { &readerKinds[0], &readerKinds[6] })
    {
        SCOPED_TRACE (kind->name);
        auto& unit = addUnit (kind->twoReports ? unitprotocol::type6460 : unitprotocol::type3190, 7, 2);
        auto reader = startReader (*kind, unit);

        const auto inject = [&unit] (ReportType type, juce::uint8 fill)
        {
            std::vector<juce::uint8> report ((size_t) unitprotocol::inputReportSize, fill);
            report[0] = (juce::uint8) type;
            unit.injectReport (report.data(), (int) report.size());
        };

        // buffered while the reader pauses, then the request: a prepare the unit does not answer
        reader->setReplyInterval (60000);
        juce::Thread::sleep (20);
        inject (ReportType::stateReport, 0x11);
        inject (ReportType::stateReportPart2, 0x12);
        reader->startCommand (UnitCommand::unitSetup);
        reader->commandBuffer[3] = (juce::uint8) SetupCode::prepareRequest;
        const auto request = reader->queueFreshRequest (unitprotocol::commandPacketLength, reader->commandBuffer);
        EXPECT_EQ (request, 1);
        ASSERT_TRUE (drained (*reader));
        ASSERT_TRUE (testutil::waitFor ([&] { return reader->getReplyData()[0] == 0x11; }));
        EXPECT_EQ (reader->getReplyCounter(), 1) << "the buffered reports still count as replies";
        EXPECT_EQ (reader->getAnsweredRequest(), 0);

        if (kind->twoReports)
        {
            // a second half alone, after the request, completes a state begun before it
            const auto replies = reader->getReplyCounter();
            inject (ReportType::stateReportPart2, 0x13);
            ASSERT_TRUE (testutil::waitFor ([&] { return reader->getReplyCounter() > replies; }));
            EXPECT_EQ (reader->getAnsweredRequest(), 0);
            inject (ReportType::stateReport, 0x14);
        }

        inject (kind->twoReports ? ReportType::stateReportPart2 : ReportType::stateReport, 0x15);
        ASSERT_TRUE (testutil::waitFor ([&] { return reader->getAnsweredRequest() == request; }));
    }
}

// Requests queued from several threads at once go out in the order of the
// numbers they were given: each packet carries its sender and its count, and
// the numbers read off the unit in arrival order only ever rise.
TEST_F (PacketReaderTest, FreshRequestsFromSeveralThreadsGoOutInTheOrderOfTheirNumbers)
{
    auto& unit = addUnit();
    unit.setSilent (true);
    auto reader = startReader3190 (unit);

    // rounds of senders starting together: the order is most at stake as they start
    constexpr int senders = 4, rounds = 12, perRound = 200, perSender = rounds * perRound;
    std::vector<std::array<int, perSender>> numbers ((size_t) senders);

    for (int round = 0; round < rounds; ++round)
    {
        std::vector<std::thread> threads;
        std::atomic<int> ready { 0 };

        for (int t = 0; t < senders; ++t)
            threads.emplace_back ([&, t]
            {
                for (++ready; ready < senders;)
                    std::this_thread::yield();

                for (int i = round * perRound; i < (round + 1) * perRound; ++i)
                {
                    const juce::uint8 packet[] = { 0, (juce::uint8) (t + 1), (juce::uint8) (i >> 8), (juce::uint8) (i & 0xff) };
                    numbers[(size_t) t][(size_t) i] = reader->queueFreshRequest ((int) sizeof (packet), packet);
                }
            });

        for (auto& thread : threads)
            thread.join();
    }

    ASSERT_TRUE (drained (*reader));
    const auto received = unit.getReceivedPackets();
    ASSERT_EQ (received.size(), (size_t) (senders * perSender));

    int previous = 0;

    for (size_t p = 0; p < received.size(); ++p)
    {
        const auto sender = received[p][1] - 1;
        const auto count = received[p][2] * 256 + received[p][3];
        ASSERT_TRUE (sender >= 0 && sender < senders && count < perSender) << "packet " << p;
        const auto number = numbers[(size_t) sender][(size_t) count];
        ASSERT_GT (number, previous) << "packet " << p << " went out after a request numbered later";
        previous = number;
    }
}

// A packet queued before a fresh request may still be on its way when the
// request is due: what the unit sends as that packet lands is as old as what
// the device held, and only a write that is seen to end counts. Each write
// the unit is told to leave in flight returns at once and reaches the unit
// just before the connection's next write (or while its end is awaited).
class InFlightWriteTest : public PacketReaderTest,
                          public ::testing::WithParamInterface<ReaderKind>
{
protected:
    static void injectState (SimulatedUnit& unit, bool twoReports, juce::uint8 fill)
    {
        for (auto type : { ReportType::stateReport, ReportType::stateReportPart2 })
        {
            if (type == ReportType::stateReportPart2 && ! twoReports)
                break;

            std::vector<juce::uint8> report ((size_t) unitprotocol::inputReportSize, fill);
            report[0] = (juce::uint8) type;
            unit.injectReport (report.data(), (int) report.size());
        }
    }

    static bool isCommand (const juce::uint8* packet, size_t length, UnitCommand command)
    {
        return length > 1 && packet[1] == (juce::uint8) command;
    }

    // a prepare, which the unit takes without answering
    static int queueUnansweredRequest (PacketReader& reader)
    {
        reader.startCommand (UnitCommand::unitSetup);
        reader.commandBuffer[3] = (juce::uint8) SetupCode::prepareRequest;
        return reader.queueFreshRequest (unitprotocol::commandPacketLength, reader.commandBuffer);
    }

    juce::uint16 typeOf (const ReaderKind& kind) const
    {
        return kind.twoReports ? unitprotocol::type6460 : unitprotocol::type3190;
    }
};

TEST_P (InFlightWriteTest, WhatAnEarlierPacketBringsAsItLandsDoesNotAnswerTheRequest)
{
    const auto& kind = GetParam();
    auto& unit = addUnit (typeOf (kind), 7, kind.twoReports ? 2 : 1);
    auto reader = startReader (kind, unit);

    unit.leaveWriteInFlight ([] (const juce::uint8* p, size_t n) { return isCommand (p, n, UnitCommand::stopStreaming); });
    unit.setPacketObserver ([&unit, &kind] (const std::vector<juce::uint8>& packet)
    {
        if (isCommand (packet.data(), packet.size(), UnitCommand::stopStreaming))
            injectState (unit, kind.twoReports, 0x11);
    });

    reader->queueCommand (UnitCommand::stopStreaming);
    const auto request = queueUnansweredRequest (*reader);
    ASSERT_TRUE (drained (*reader));

    // the old state has been read, and answers nothing
    ASSERT_TRUE (testutil::waitFor ([&] { return reader->getReplyCounter() == 1; }));
    EXPECT_EQ (reader->getReplyData()[0], 0x11);
    EXPECT_EQ (reader->getAnsweredRequest(), 0) << "a state sent before the request landed answered it";

    unit.setPacketObserver (nullptr);
    injectState (unit, kind.twoReports, 0x15);
    EXPECT_TRUE (testutil::waitFor ([&] { return reader->getAnsweredRequest() == request; }));
}

TEST_P (InFlightWriteTest, ARequestWhoseOwnWriteWasLeftInFlightCountsOnceItEnds)
{
    const auto& kind = GetParam();
    auto& unit = addUnit (typeOf (kind), 7, kind.twoReports ? 2 : 1);
    auto reader = startReader (kind, unit);

    unit.leaveWriteInFlight ([] (const juce::uint8* p, size_t n) { return isCommand (p, n, UnitCommand::unitSetup); });
    const auto request = queueUnansweredRequest (*reader);
    ASSERT_TRUE (drained (*reader));
    ASSERT_TRUE (testutil::waitFor ([&] { return ! unit.getReceivedPackets().empty(); })) << "the request never landed";

    injectState (unit, kind.twoReports, 0x15);
    EXPECT_TRUE (testutil::waitFor ([&] { return reader->getAnsweredRequest() == request; }));
}

INSTANTIATE_TEST_SUITE_P (PacketReader, InFlightWriteTest, ::testing::ValuesIn (readerKinds),
                          [] (const ::testing::TestParamInfo<ReaderKind>& info) { return std::string (info.param.name); });

// By the time a packet leaves the queue its write's fate is known: one left
// in flight that then lands was written; only one that never reaches the
// unit counts as failed (a transfer still hanging at the bound included).
TEST_F (PacketReaderTest, OnlyAWriteThatNeverReachesTheUnitCountsAsFailed)
{
    struct Case
    {
        const char* what;
        std::function<void (SimulatedUnit&)> fault;
        int failed;
        bool arrived;
    };

    const Case cases[] =
    {
        { "taken at once",            [] (SimulatedUnit&) {},                                                     0, true  },
        { "left in flight, lands",    [] (SimulatedUnit& u) { u.leaveWriteInFlight ([] (const juce::uint8*, size_t) { return true; }); },
                                                                                                                  0, true  },
        { "in flight, never ends",    [] (SimulatedUnit& u) { u.setWriteDelay (SimulatedUnit::writeNeverEnds); }, 1, false },
        { "refused by a stalled unit", [] (SimulatedUnit& u) { u.setStalled (true); },                           1, false },
    };

    for (const auto* kind : { &readerKinds[0], &readerKinds[6] })
    {
        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (kind->name) + ": " + c.what);
            auto& unit = addUnit (kind->twoReports ? unitprotocol::type6460 : unitprotocol::type3190, 7, kind->twoReports ? 2 : 1);
            unit.setSilent (true);
            auto reader = startReader (*kind, unit);

            c.fault (unit);
            reader->queueCommand (UnitCommand::stopStreaming);
            ASSERT_TRUE (drained (*reader));
            EXPECT_EQ (reader->getFailedWriteCount(), c.failed);
            EXPECT_EQ (! unit.getReceivedPackets().empty(), c.arrived);

            unit.setWriteDelay (0);
            unit.setStalled (false);
            reader.reset();
        }
    }
}

// An earlier write that never ends: the request is not counted as written,
// so nothing answers it.
TEST_F (PacketReaderTest, ARequestBehindAWriteThatNeverEndsIsNeverAnswered)
{
    auto& unit = addUnit();
    auto reader = startReader3190 (unit);

    unit.setWriteDelay (SimulatedUnit::writeNeverEnds);
    reader->queueCommand (UnitCommand::stopStreaming);
    reader->startCommand (UnitCommand::unitSetup);
    reader->commandBuffer[3] = (juce::uint8) SetupCode::prepareRequest;
    reader->queueFreshRequest (unitprotocol::commandPacketLength, reader->commandBuffer);
    ASSERT_TRUE (drained (*reader));
    EXPECT_EQ (reader->getFailedWriteCount(), 2);

    std::vector<juce::uint8> report ((size_t) unitprotocol::inputReportSize, 0x15);
    report[0] = (juce::uint8) ReportType::stateReport;
    unit.injectReport (report.data(), (int) report.size());
    ASSERT_TRUE (testutil::waitFor ([&] { return reader->getReplyCounter() == 1; }));
    EXPECT_EQ (reader->getAnsweredRequest(), 0);

    unit.setWriteDelay (0);   // the hanging write ends
}

//==============================================================================
TEST_F (PacketReaderTest, ReportsAreKeptByTypeAndClass)
{
    struct Case
    {
        const char* what;
        bool twoReports;
        std::vector<juce::uint8> report;
        int counter, identityLength;
        int replyByte, replyIndex;      // expected replyData[replyIndex]
    };

    auto report = [] (juce::uint8 type, int length, juce::uint8 fill)
    {
        std::vector<juce::uint8> r ((size_t) length, fill);
        r[0] = type;
        return r;
    };

    const Case cases[] =
    {
        { "62-byte state, one-report reader",        false, report (3, 62, 0x55), 1, 0, 0x55, 59 },
        { "state of 10 bytes copies its 8 payload bytes", false, report (3, 10, 0x56), 1, 0, 0x56, 7 },
        { "state of 1 byte copies nothing",          false, report (3, 1, 0x57),  1, 0, 0, 0 },
        { "type 4 to a one-report reader",           false, report (4, 62, 0x58), 0, 0, 0, 0 },
        { "unknown type",                            false, report (9, 62, 0x59), 0, 0, 0, 0 },
        { "type 4 to a two-report reader",           true,  report (4, 62, 0x5A), 1, 0, 0x5A, 60 },
        { "short type 4 takes the cleared buffer",   true,  report (4, 6, 0x5B),  1, 0, 0, 64 },
        { "23-byte identity",                        false, report (5, 23, 0x5C), 0, 23, 0, 0 },
        { "identity to a two-report reader",         true,  report (5, 50, 0x5D), 0, 50, 0, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& unit = addUnit (c.twoReports ? unitprotocol::type6460 : unitprotocol::type3190);
        unit.setSilent (false);
        auto reader = c.twoReports ? startReader6460 (unit) : startReader3190 (unit);

        unit.injectReport (c.report.data(), (int) c.report.size());

        if (c.identityLength > 0)
        {
            ASSERT_TRUE (testutil::waitFor ([&] { return reader->getIdentityReplyLength() == c.identityLength; }));
            const auto identity = reader->getIdentityReply();
            EXPECT_TRUE (std::equal (c.report.begin(), c.report.end(), identity.begin()));
            EXPECT_EQ (identity[(size_t) c.identityLength], 0);
        }
        else
        {
            // a marker report behind it shows the reader has handled the first
            const juce::uint8 marker[23] = { 5, 0, 0x77 };
            unit.injectReport (marker, 23);
            ASSERT_TRUE (testutil::waitFor ([&] { return reader->getIdentityReply()[2] == 0x77; }));
        }

        EXPECT_EQ (reader->getReplyCounter(), c.counter);
        EXPECT_EQ (reader->getReplyData()[(size_t) c.replyIndex], c.replyByte);

        reader.reset();
        hid::closeAllDeviceSlots();
    }
}

TEST_F (PacketReaderTest, AnIdentityReportIsKeptWholeWithItsLength)
{
    auto& unit = addUnit (unitprotocol::type6430, 9);
    unit.setName ("EQ1");
    unit.setIdentityReportLength (23);
    auto reader = startReader (readerKinds[2], unit);
    EXPECT_EQ (reader->getIdentityReplyLength(), 0);

    reader->queueCommand (UnitCommand::requestIdentity);
    ASSERT_TRUE (testutil::waitFor ([&] { return reader->getIdentityReplyLength() != 0; }));

    EXPECT_EQ (reader->getIdentityReplyLength(), 23);
    const auto identity = reader->getIdentityReply();
    EXPECT_EQ (identity[0], 5);
    EXPECT_EQ (identity[2], 9);
    EXPECT_EQ (identity[9], 'E');
    EXPECT_EQ (identity[11], '1');
    EXPECT_EQ (identity[23], 0);
    EXPECT_TRUE (unitprotocol::isAcceptedIdentityLength (reader->getIdentityReplyLength()));
}

TEST (UnitProtocol, OnlyTheFourIdentityLengthsAreAccepted)
{
    for (int length = 0; length <= 64; ++length)
        EXPECT_EQ (unitprotocol::isAcceptedIdentityLength (length), length == 23 || length == 50 || length == 59 || length == 62) << length;
}

//==============================================================================
TEST_F (PacketReaderTest, CommandsCarryRunningSequenceNumbersAndKeepEarlierBytes)
{
    auto& unit = addUnit();
    unit.setSilent (true);
    auto reader = startReader3190 (unit);
    auto& buffer = reader->commandBuffer;

    reader->queuePrepareRequest();
    EXPECT_EQ (buffer[2], 1);   // the first command is number 1

    // requestState right after prepareRequest, arguments not written: 1, 1
    reader->startCommand (UnitCommand::requestState);
    reader->queuePacket (19, buffer);
    reader->queueStateRequest();

    // a two-character rename leaves bytes 12 to 14 as earlier commands left them
    buffer[12] = 0xC1; buffer[13] = 0xC2; buffer[14] = 0xC3;
    reader->startCommand (UnitCommand::unitSetup);
    buffer[3] = (juce::uint8) SetupCode::unitRename;
    const juce::String name ("AB");
    for (int i = 0; i < unitprotocol::unitNameLength; ++i)
        buffer[4 + i] = (juce::uint8) (i < name.length() ? name[i] & 0xFF : 0);
    reader->queuePacket (unitprotocol::renamePacketLength, buffer);

    reader->queueCommand (UnitCommand::stopStreaming);

    ASSERT_TRUE (drained (*reader));
    const auto sent = unit.getReceivedPackets();
    ASSERT_EQ (sent.size(), 5u);

    using Bytes = std::vector<juce::uint8>;
    auto head = [&sent] (size_t p, size_t from, size_t count) { return Bytes (sent[p].begin() + (long) from, sent[p].begin() + (long) (from + count)); };

    EXPECT_EQ (head (0, 0, 5), (Bytes { 0, 15, 1, 1, 1 }));
    EXPECT_EQ (head (1, 0, 5), (Bytes { 0, 3, 2, 1, 1 }));
    EXPECT_EQ (head (2, 0, 5), (Bytes { 0, 3, 3, 1, 0 }));
    EXPECT_EQ (head (3, 0, 15), (Bytes { 0, 15, 4, 4, 'A', 'B', 0, 0, 0, 0, 0, 0, 0xC1, 0xC2, 0xC3 }));
    EXPECT_EQ (head (4, 0, 15), (Bytes { 0, 8, 5, 4, 'A', 'B', 0, 0, 0, 0, 0, 0, 0xC1, 0xC2, 0xC3 }));   // stop carries what was left
}

TEST_F (PacketReaderTest, TheSequenceNumberWrapsFrom255To0)
{
    auto& unit = addUnit();
    auto reader = std::make_unique<Reader3190> (unit.getPath(), devices(), "Reader3190");   // not started: nothing is sent

    for (int i = 0; i < 255; ++i)
        reader->startCommand (UnitCommand::requestState);

    EXPECT_EQ (reader->commandBuffer[2], 255);
    reader->startCommand (UnitCommand::requestState);
    EXPECT_EQ (reader->commandBuffer[2], 0);
    reader->startCommand (UnitCommand::requestState);
    EXPECT_EQ (reader->commandBuffer[2], 1);
}

//==============================================================================
TEST_F (PacketReaderTest, AStopQueuedRightBeforeDeletionIsStillSent)
{
    auto& unit = addUnit();
    unit.setSilent (true);   // every cycle waits the whole read time-out
    auto reader = startReader3190 (unit);
    ASSERT_TRUE (testutil::waitFor ([&] { return unit.getReadsBegun() > 0; })) << "the thread never read";

    reader->queueCommand (UnitCommand::startStreaming);
    reader->queueCommand (UnitCommand::stopStreaming);
    juce::Thread::sleep (50);   // what the program waits before it deletes a reader
    reader.reset();

    const auto sent = unit.getReceivedPackets();
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[1][1], (juce::uint8) UnitCommand::stopStreaming);
}

// Each write used to wait for the unit's next report or the read's time-out;
// a silent unit made every packet cost a whole read. Queued packets now go
// out together, in order, whatever the unit sends.
TEST_F (PacketReaderTest, QueuedPacketsGoOutWithoutWaitingOutAReadEach)
{
    constexpr int burst = 100;   // a read time-out each would take 10 s
    auto& unit = addUnit();
    unit.setSilent (true);
    auto reader = startReader3190 (unit);
    ASSERT_TRUE (testutil::waitFor ([&] { return unit.getReadsBegun() > 0; })) << "the thread never read";

    for (int i = 0; i < burst; ++i)
    {
        reader->startCommand (UnitCommand::requestState);
        reader->commandBuffer[3] = (juce::uint8) i;
        reader->queuePacket (unitprotocol::commandPacketLength, reader->commandBuffer);
    }

    ASSERT_TRUE (testutil::waitFor ([&] { return reader->getQueuedPacketCount() == 0; }, 5000));

    const auto sent = unit.getReceivedPackets();
    ASSERT_EQ (sent.size(), (size_t) burst);

    for (int i = 0; i < burst; ++i)
        EXPECT_EQ (sent[(size_t) i][3], (juce::uint8) i);
}

// A role reader of the idle main view pauses between reads; what it keeps is
// still the newest report, and talking to the unit ends the pause at once.
TEST_F (PacketReaderTest, APausingReaderKeepsTheNewestReportAndAQueuedPacketEndsThePause)
{
    auto& unit = addUnit();
    auto reader = startReader3190 (unit);
    reader->queueCommand (UnitCommand::startStreaming);
    ASSERT_TRUE (testutil::waitFor ([&] { return reader->getReplyCounter() > 0; }));

    reader->setReplyInterval (200);
    unit.setFill (0x55);
    EXPECT_TRUE (testutil::waitFor ([&] { return reader->getReplyData()[0] == 0x55; }, 5000));

    reader->setReplyInterval (60000);
    juce::Thread::sleep (50);   // well inside the pause
    reader->queueCommand (UnitCommand::requestIdentity);
    EXPECT_EQ (reader->getReplyInterval(), 0);
    EXPECT_TRUE (testutil::waitFor ([&] { return reader->getIdentityReplyLength() > 0; }, 5000));
}

TEST_F (PacketReaderTest, DeletionIsBoundedWhenTheUnitStopsAnswering)
{
    struct Case { const char* what; bool silent, stalled, unplugged; };

    const Case cases[] =
    {
        { "silent",    true,  false, false },
        { "stalled",   true,  true,  false },
        { "unplugged", false, false, true  },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& unit = addUnit();
        auto reader = startReader3190 (unit);
        ASSERT_TRUE (testutil::waitFor ([&] { return unit.getReadsBegun() > 0; })) << "the thread never read";

        unit.setSilent (c.silent);
        unit.setStalled (c.stalled);
        unit.setPluggedIn (! c.unplugged);

        for (int i = 0; i < 5; ++i)
            reader->queueCommand (UnitCommand::requestState);

        juce::Thread::sleep (50);
        const auto elapsed = testutil::timeMs ([&] { reader.reset(); });

        // the drain wait, then the thread ends inside its stop time (never killed)
        EXPECT_LT (elapsed, PacketReader::drainTimeoutMs + PacketReader::stopTimeoutMs);
        EXPECT_FALSE (hid::isDeviceSlotOpen (hid::sharedSlot));

        if (c.stalled)
        {
            // a packet written after the stall ends comes first and alone
            unit.setStalled (false);
            const juce::uint8 marker[15] = { 0, (juce::uint8) UnitCommand::requestIdentity, 77 };
            EXPECT_TRUE (hid::openDeviceSlot (hid::sharedSlot, infoOf (unit)).writeReport (marker, 15).wasOk());
            const auto received = unit.getReceivedPackets();
            ASSERT_EQ (received.size(), 1u);
            EXPECT_EQ (received[0][2], 77);
            hid::closeDeviceSlot (hid::sharedSlot);
        }
    }
}

//==============================================================================
namespace
{
    /** What the test sees of the one device of SlowToStopBackend. */
    struct SlowToStop
    {
        std::atomic<bool> inRead { false }, woken { false }, closedDuringRead { false };
    };

    /** A read that waits for its wake-up and then still takes twice a
        reader's stop time to return: the reader thread of a busy machine,
        not let run for that long after the stop. */
    class SlowToStopConnection final : public hid::Connection
    {
    public:
        explicit SlowToStopConnection (std::shared_ptr<SlowToStop> s) : state (std::move (s)) {}
        ~SlowToStopConnection() override    { state->closedDuringRead = state->inRead.load(); }

        int read (juce::uint8*, size_t, int) override
        {
            state->inRead = true;

            while (! state->woken)
                juce::Thread::sleep (1);

            juce::Thread::sleep (2 * PacketReader::stopTimeoutMs);
            state->inRead = false;
            return 0;
        }

        int write (const juce::uint8*, size_t length, int, hid::WriteState& written) override
        {
            written = hid::WriteState::written;
            return (int) length;
        }

        int awaitWrite (int, hid::WriteState& written) override
        {
            written = hid::WriteState::notSent;
            return -1;
        }

        void wakeRead() override                        { state->woken = true; }
        size_t getOutputReportLength() const override   { return 0; }
        juce::String getLastError() const override      { return {}; }

    private:
        std::shared_ptr<SlowToStop> state;
    };

    class SlowToStopBackend final : public hid::Backend
    {
    public:
        static constexpr const char* path = "slow:0";

        explicit SlowToStopBackend (std::shared_ptr<SlowToStop> s) : state (std::move (s)) {}

        bool initialise() override      { return true; }
        void shutdown() override        {}

        juce::Array<DeviceInfo> enumerate() override
        {
            DeviceInfo device;
            device.path = path;
            device.vendorId = unitprotocol::vendorId;
            device.productId = unitprotocol::type3190;
            return { device };
        }

        std::unique_ptr<hid::Connection> open (const juce::String& p) override
        {
            return p == path ? std::make_unique<SlowToStopConnection> (state) : nullptr;
        }

    private:
        std::shared_ptr<SlowToStop> state;
    };

    class SlowToStopTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            hid::setBackend (std::make_unique<SlowToStopBackend> (state));
            ASSERT_TRUE (hid::initHidApi().wasOk());
        }

        void TearDown() override
        {
            hid::closeAllDeviceSlots();
            hid::exitHidApi();
            hid::setBackend (nullptr);
        }

        std::shared_ptr<SlowToStop> state = std::make_shared<SlowToStop>();
    };
}

// A reader thread still short of seeing the stop when the stop time is up
// is waited for. Killed, as the framework kills such a thread, it aborted the
// program ("FATAL: exception not rethrown") while its slot was closed under it.
TEST_F (SlowToStopTest, DeletionWaitsForAThreadLateToSeeTheStopInsteadOfKillingIt)
{
    auto reader = std::make_unique<Reader3190> (SlowToStopBackend::path, hid::enumerateHidDevices(), "Reader3190");
    ASSERT_TRUE (hid::isDeviceSlotOpen (hid::sharedSlot));
    reader->startThread();
    ASSERT_TRUE (testutil::waitFor ([this] { return state->inRead.load(); }));

    reader.reset();

    EXPECT_TRUE (state->woken);
    EXPECT_FALSE (state->inRead) << "the thread did not leave its read";
    EXPECT_FALSE (state->closedDuringRead) << "the slot was closed while the thread read it";
    EXPECT_FALSE (hid::isDeviceSlotOpen (hid::sharedSlot));
}

// The waits wake as the reader's thread writes and answers: bounds long
// enough to hang the test show a wake that never came.
TEST_F (PacketReaderTest, TheWaitsEndAsTheQueueEmptiesOrTheAnswerComesAndFailAtTheirBound)
{
    constexpr int longBoundMs = 10 * 60 * 1000;
    auto& unit = addUnit();
    auto reader = startReader3190 (unit);

    for (int i = 0; i < 5; ++i)
        reader->queueCommand (UnitCommand::requestIdentity);

    EXPECT_TRUE (reader->waitForEmptyQueue (longBoundMs));
    EXPECT_EQ (reader->getQueuedPacketCount(), 0);

    reader->startCommand (UnitCommand::requestState);
    reader->commandBuffer[3] = 1;
    reader->commandBuffer[4] = 0;
    const auto request = reader->queueFreshRequest (unitprotocol::commandPacketLength, reader->commandBuffer);
    EXPECT_TRUE (reader->waitForAnswer (request, longBoundMs));
    EXPECT_GE (reader->getAnsweredRequest(), request);
    EXPECT_TRUE (reader->waitForStateReply (longBoundMs));
    EXPECT_NE (reader->getReplyCounter(), 0);

    // the next state, and the identity
    const auto replies = reader->getReplyCounter();
    reader->queueStateRequest();
    EXPECT_TRUE (reader->waitForStateReply (longBoundMs, replies));
    EXPECT_NE (reader->getReplyCounter(), replies);
    reader->queueCommand (UnitCommand::requestIdentity);
    EXPECT_TRUE (reader->waitForIdentityReply (longBoundMs));
    EXPECT_NE (reader->getIdentityReplyLength(), 0);

    // a silent unit never answers: the bound ends the wait
    unit.setSilent (true);
    const auto unanswered = reader->queueFreshRequest (unitprotocol::commandPacketLength, reader->commandBuffer);
    EXPECT_FALSE (reader->waitForAnswer (unanswered, 50));
    EXPECT_LT (reader->getAnsweredRequest(), unanswered);

    // a thread that ended with packets queued will write none of them
    auto& gone = addUnit();
    auto listed = devices();
    gone.setPluggedIn (false);
    reader.reset();
    auto dead = std::make_unique<Reader3190> (gone.getPath(), listed, "Reader3190");
    dead->startThread();
    dead->queueCommand (UnitCommand::requestIdentity);
    EXPECT_FALSE (dead->waitForEmptyQueue (longBoundMs));
    EXPECT_EQ (dead->getQueuedPacketCount(), 1);
}

// Nothing more can come once the reader's thread has ended: every wait on
// the reader ends then, long before its bound, whether the thread ended
// before the wait began (a unit gone before its reader opened it) or while
// it ran (stopped from another thread).
TEST_F (PacketReaderTest, EveryWaitEndsWhenTheReadersThreadHasEnded)
{
    constexpr int longBoundMs = 3 * generousWaitMs;

    struct Wait
    {
        const char* what;
        std::function<void (PacketReader&)> prepare;
        std::function<bool (PacketReader&, int)> wait;
    };

    int request = 0;

    const Wait waits[] =
    {
        { "an answer",
          [&request] (PacketReader& r) { r.startCommand (UnitCommand::unitSetup);
                                         request = r.queueFreshRequest (unitprotocol::commandPacketLength, r.commandBuffer); },
          [&request] (PacketReader& r, int ms) { return r.waitForAnswer (request, ms); } },
        { "the identity",    [] (PacketReader&) {}, [] (PacketReader& r, int ms) { return r.waitForIdentityReply (ms); } },
        { "a state reply",   [] (PacketReader&) {}, [] (PacketReader& r, int ms) { return r.waitForStateReply (ms); } },
        { "an empty queue",
          [] (PacketReader& r) { for (int i = 0; i < 100; ++i) r.queueCommand (UnitCommand::requestIdentity); },
          [] (PacketReader& r, int ms) { return r.waitForEmptyQueue (ms); } },
    };

    for (auto& w : waits)
    {
        for (const bool endsDuringTheWait : { false, true })
        {
            SCOPED_TRACE (juce::String (w.what) + (endsDuringTheWait ? ", stopped during the wait" : ", ended before it"));
            auto& unit = addUnit();
            const auto listed = devices();
            std::unique_ptr<PacketReader> r;

            if (endsDuringTheWait)
            {
                // silent, and every write refused until its bound
                unit.setSilent (true);
                unit.setStalled (true);
                r = std::make_unique<Reader3190> (unit.getPath(), listed, "Reader3190");
            }
            else
            {
                unit.setPluggedIn (false);
                r = std::make_unique<Reader3190> (unit.getPath(), listed, "Reader3190");
                EXPECT_TRUE (r->getSlotResult().failed());
            }

            r->startThread();
            w.prepare (*r);
            std::thread stopper;

            if (endsDuringTheWait)
                stopper = std::thread ([&r] { r->signalThreadShouldExit(); });

            bool ended = true;
            const auto elapsed = testutil::timeMs ([&] { ended = w.wait (*r, longBoundMs); });

            if (stopper.joinable())
                stopper.join();

            EXPECT_FALSE (ended);
            EXPECT_LT (elapsed, longBoundMs / 2) << "the wait went on after the thread had ended";

            r.reset();
            unit.setStalled (false);
        }
    }
}

// A unit that is gone fails every read at once. Its reader waits as a
// silent unit's does (a read's time-out a cycle) instead of trying again
// about a thousand times a second, and a packet queued to it still ends the
// wait at once.
TEST_F (PacketReaderTest, AReaderOnAnUnpluggedUnitReadsNoMoreOftenThanOneOnASilentUnit)
{
    auto& gone = addUnit();
    auto& silent = addUnit();
    silent.setSilent (true);

    auto goneReader = startReader3190 (gone);
    auto silentReader = startReader (readerKinds[3], silent);   // another slot
    ASSERT_TRUE (waitUntil ([&] { return gone.getReadsBegun() > 0 && silent.getReadsBegun() > 0; }, "both threads' first reads"));

    gone.setPluggedIn (false);
    const auto unpluggedAt = gone.getReadsBegun();
    ASSERT_TRUE (waitUntil ([&] { return gone.getReadsBegun() > unpluggedAt + 1; }, "a read after the unplug"));

    // the silent reader's reads are the clock: each waits a whole time-out
    const auto goneBefore = gone.getReadsBegun();
    const auto silentBefore = silent.getReadsBegun();
    ASSERT_TRUE (waitUntil ([&] { return silent.getReadsBegun() >= silentBefore + 5; }, "five reads on the silent unit"));
    const auto goneReads = gone.getReadsBegun() - goneBefore;
    const auto silentReads = silent.getReadsBegun() - silentBefore;
    EXPECT_LE (goneReads, 2 * silentReads + 2) << goneReads << " reads on the unplugged unit beside " << silentReads << " on the silent one";

    goneReader->queueCommand (UnitCommand::requestIdentity);
    EXPECT_TRUE (goneReader->waitForEmptyQueue (generousWaitMs));
    EXPECT_EQ (goneReader->getFailedWriteCount(), 1);
}

// A slot serves one reader: a second one on it is refused and touches
// nothing of the first one's device; the slot is free again once the first
// one has gone.
TEST_F (PacketReaderTest, ASecondReaderOnASlotIsRefusedAndLeavesTheFirstOneAlone)
{
   #if JUCE_DEBUG
    GTEST_SKIP() << "the refusal asserts in a debug build";
   #endif

    auto& unit = addUnit();
    auto& other = addUnit (unitprotocol::type6420);
    auto first = startReader3190 (unit);
    ASSERT_TRUE (first->getSlotResult().wasOk());

    auto second = std::make_unique<Reader6420> (other.getPath(), devices(), "Reader6420");
    EXPECT_TRUE (second->getSlotResult().failed());
    EXPECT_EQ (second->getSlotResult().getErrorMessage(), "the device slot is in use by another reader");
    EXPECT_EQ (hid::currentDeviceSlot (hid::sharedSlot).info.path, unit.getPath()) << "the first reader's device was replaced";

    second->startThread();
    second->queueCommand (UnitCommand::requestIdentity);
    EXPECT_TRUE (testutil::waitFor ([&] { return ! second->isThreadRunning(); }));
    second.reset();
    EXPECT_TRUE (hid::isDeviceSlotOpen (hid::sharedSlot)) << "the refused reader closed the first one's slot";
    EXPECT_TRUE (other.getReceivedPackets().empty());

    // the first one still talks to its unit
    first->queueCommand (UnitCommand::requestIdentity);
    EXPECT_TRUE (testutil::waitFor ([&] { return first->getIdentityReplyLength() > 0; }));

    first.reset();
    auto next = std::make_unique<Reader6420> (other.getPath(), devices(), "Reader6420");
    EXPECT_TRUE (next->getSlotResult().wasOk());
    EXPECT_EQ (hid::currentDeviceSlot (hid::sharedSlot).info.path, other.getPath());
}

TEST_F (PacketReaderTest, AReaderWhoseSlotDidNotOpenEndsAtOnce)
{
    auto& unit = addUnit();
    auto listed = devices();
    unit.setPluggedIn (false);   // listed, but gone by the time the reader opens it

    for (auto path : { juce::String ("sim:hidraw42"), unit.getPath() })
    {
        SCOPED_TRACE (path);
        auto reader = std::make_unique<Reader3190> (path, listed, "Reader3190");
        EXPECT_FALSE (hid::isDeviceSlotOpen (hid::sharedSlot));

        reader->startThread();
        reader->queueCommand (UnitCommand::requestIdentity);
        EXPECT_TRUE (testutil::waitFor ([&] { return ! reader->isThreadRunning(); }));
        EXPECT_EQ (reader->getQueuedPacketCount(), 1);   // stays unsent

        EXPECT_LT (testutil::timeMs ([&] { reader.reset(); }), 250.0);   // short of the drain wait
    }
}

TEST_F (PacketReaderTest, TheReplyCopyIsNeverTornWhileReportsPourIn)
{
    auto& unit = addUnit();
    auto reader = startReader3190 (unit);
    std::atomic<bool> stop { false };

    // one full state report after another, each filled with its own number
    std::thread unitSide ([&]
    {
        std::vector<juce::uint8> report (62);
        report[0] = (juce::uint8) ReportType::stateReport;

        for (int k = 1; ! stop; ++k)
        {
            std::fill (report.begin() + 2, report.end(), (juce::uint8) k);
            const auto before = reader->getReplyCounter();
            unit.injectReport (report.data(), (int) report.size());

            while (! stop && reader->getReplyCounter() == before)
                std::this_thread::yield();
        }
    });

    // copies are taken until a good number of reports has come in meanwhile,
    // however long that takes on a busy machine
    constexpr int reportsToSee = 50;
    int torn = 0, copies = 0;
    const auto firstCounter = reader->getReplyCounter();
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 30000;

    while (reader->getReplyCounter() - firstCounter < reportsToSee && juce::Time::getMillisecondCounter() < giveUpAt)
    {
        const auto data = reader->getReplyData();
        torn += std::all_of (data.begin(), data.begin() + 60, [&data] (juce::uint8 b) { return b == data[0]; }) ? 0 : 1;
        ++copies;
    }

    stop = true;
    unitSide.join();
    EXPECT_EQ (torn, 0) << "of " << copies << " copies";
    EXPECT_GE (reader->getReplyCounter() - firstCounter, reportsToSee);   // reports did pour in meanwhile
}
