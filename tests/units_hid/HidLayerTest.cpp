/*
 * Checks the HID code in layers: pure functions on device info, descriptor bytes and hidapi's
 * device list, then the bounded writer alone, then devices opened through slots on a simulated
 * rack, and last the start of a backend. The writer tests hold a transfer open with a condition
 * variable, and the slot tests hold a simulated unit's write open, so what is in flight depends on
 * the test and hardly on the machine's speed. A write that gives up leaves a state behind, and the
 * later await call reads and updates that same state. Tests that install their own backend put a
 * null one back before they end.
 */
#include "SimRackTest.h"
#include "units/BoundedWriter.h"
#include "units/HidApiBackend.h"
#include "units/HidPlatform.h"
#include "units/UnitProtocol.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

//==============================================================================
TEST (HidPlatform, UnitDevicesAreFoundByVendorAndByVendorNamingPaths)
{
    struct Case { juce::uint16 vendor; const char* path; bool isUnit; };

    // Both conditions have to hold: the vendor ID is 0x04D8, and a path that names a vendor names
    // the same one in lower case. A path without any vendor in it, even an empty one, leaves the
    // decision to the ID. The sixth row shows that a matching path does not make up for a wrong
    // ID.
    const Case cases[] =
    {
        { 0x04D8, "/dev/hidraw3",                                          true  },  // Linux: the vendor ID decides
        { 0x04D8, "\\\\?\\hid#vid_04d8&pid_0001#7&1a2b&0&0000#{4d1e55b2}", true  },
        { 0x04D8, "\\\\?\\HID#VID_04D8&PID_0001#7&1a2b&0&0000#{4d1e55b2}", false },  // other letter case
        { 0x04D8, "\\\\?\\hid#vid_046d&pid_c52b#7&1a2b&0&0000",            false },  // path names another vendor
        { 0x046D, "/dev/hidraw1",                                          false },
        { 0x046D, "\\\\?\\hid#vid_04d8&pid_0001",                          false },
        { 0x04D8, "sim:hidraw0",                                           true  },
        { 0x04D8, "",                                                      true  },
    };

    for (auto& c : cases)
    {
        DeviceInfo d;
        d.vendorId = c.vendor;
        d.path = c.path;
        EXPECT_EQ (hid::platform::isUnitDevice (d), c.isUnit) << c.path << " vendor " << c.vendor;
    }
}

//==============================================================================
TEST (HidReportDescriptor, OutputReportLengthIncludesTheReportNumber)
{
    using Bytes = std::vector<juce::uint8>;

    struct Case { const char* what; Bytes descriptor; size_t expected; };

    // The expected length is the longest output report in whole bytes plus one for the report
    // number, or 0 if no output report is found. In the first row 0x95 0x40 gives 64 fields of 8
    // bits, so 64 + 1 = 65. In the third, 5 fields of 1 bit and 1 field of 3 bits share a report:
    // 8 bits, 1 byte, so 2. In the fourth, the pop brings the size back from 16 to 8 bits, so 4
    // fields give 5 and not 9.
    const Case cases[] =
    {
        { "vendor page, 64 in / 64 out, no report IDs",
          { 0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,
            0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x40, 0x09, 0x01, 0x81, 0x02,
            0x95, 0x40, 0x09, 0x01, 0x91, 0x02, 0xC0 }, 65 },
        { "two output reports by ID: the longer counts",
          { 0x85, 0x01, 0x75, 0x08, 0x95, 0x08, 0x91, 0x02,
            0x85, 0x02, 0x95, 0x20, 0x91, 0x02 }, 33 },
        { "bits round up to whole bytes",
          { 0x75, 0x01, 0x95, 0x05, 0x91, 0x02, 0x75, 0x03, 0x95, 0x01, 0x91, 0x01 }, 2 },
        { "push and pop restore the report size",
          { 0x75, 0x08, 0xA4, 0x75, 0x10, 0xB4, 0x95, 0x04, 0x91, 0x02 }, 5 },
        { "four-byte item data",
          { 0x77, 0x08, 0x00, 0x00, 0x00, 0x97, 0x10, 0x00, 0x00, 0x00, 0x91, 0x02 }, 17 },
        { "input only", { 0x75, 0x08, 0x95, 0x40, 0x81, 0x02 }, 0 },
        { "long item skipped", { 0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x75, 0x08, 0x95, 0x02, 0x91, 0x02 }, 3 },
        { "item cut off", { 0x75, 0x08, 0x96, 0x40 }, 0 },
        { "empty", {}, 0 },
    };

    // The empty row passes a length of 0, with a data pointer that may be null, so the parser has
    // to look at the length before it reads a byte.
    for (auto& c : cases)
        EXPECT_EQ (hid::outputReportLengthFromDescriptor (c.descriptor.data(), c.descriptor.size()), c.expected) << c.what;
}

//==============================================================================
/** A transfer that blocks like a kernel write to a device that takes nothing. */
class BlockingTransfer
{
public:
    // Records the packet as started before it can block and as delivered only after it is let go,
    // so a test can tell a transfer that hangs from one that never began. The bytes are copied at
    // the start, and the result is the full length, as for a complete write.
    int operator() (const juce::uint8* data, size_t length)
    {
        std::unique_lock<std::mutex> lock (mutex);
        started.push_back (std::vector<juce::uint8> (data, data + length));
        changed.notify_all();
        // The wait gives up the mutex while it sleeps; without that, setBlocked and the two
        // counters would hang along with the transfer. The predicate makes an unblocked call pass
        // straight through.
        changed.wait (lock, [this] { return ! blocked; });
        // This takes the newest started packet for this call's own, which holds only while calls
        // come one at a time. A second call starting during the wait would put its packet at the
        // back.
        delivered.push_back (started.back());
        return (int) length;
    }

    // Unblocking wakes a transfer that is already waiting; blocking holds only those that have not
    // yet passed their wait.
    void setBlocked (bool b)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        blocked = b;
        changed.notify_all();
    }

    size_t numStarted()    { const std::lock_guard<std::mutex> lock (mutex); return started.size(); }
    size_t numDelivered()  { const std::lock_guard<std::mutex> lock (mutex); return delivered.size(); }

    // Guards the flag and both lists, which the thread running the transfer and the test's thread
    // share.
    std::mutex mutex;
    std::condition_variable changed;
    bool blocked = false;
    std::vector<std::vector<juce::uint8>> started, delivered;
};

/** A write's bound long enough for the writer's worker to begin the transfer
    on a machine at a load of several times its cores: a write given it to a
    transfer that hangs is left in flight, never withdrawn. */
constexpr int beginsWithinMs = 2000;

// The writer has a worker make the transfer while the caller waits no longer than its bound. What
// is left at the bound depends on whether the worker has begun: a begun transfer can't be taken
// back and is reported in flight, one still waiting is withdrawn.
TEST (BoundedWriter, AWriteThatTimesOutBeforeItBeginsIsNeverSentAndOneInFlightIsToldSo)
{
    using Outcome = hid::BoundedWriter::Outcome;
    auto transfer = std::make_shared<BlockingTransfer>();
    hid::BoundedWriter writer ([transfer] (const juce::uint8* d, size_t n) { return (*transfer) (d, n); });
    const juce::uint8 first[] = { 0, 1 }, second[] = { 0, 2 }, third[] = { 0, 3 };
    auto outcome = Outcome::withdrawn;

    EXPECT_EQ (writer.write (first, 2, 100, outcome), 2);
    EXPECT_EQ (outcome, Outcome::ended);

    // the device stops taking reports: the write in flight hangs, the next one
    // waits behind it; both calls give up at their bound
    transfer->setBlocked (true);

    struct Case { const juce::uint8* packet; int timeoutMs; Outcome expected; };

    // The bounds differ on purpose. The second packet needs time for the worker to pick it up, or
    // it would be withdrawn instead of left in flight. The third can have a short bound, because
    // the worker is stuck in the second and can't begin it.
    for (auto c : { Case { second, beginsWithinMs, Outcome::inFlight }, Case { third, 100, Outcome::withdrawn } })
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (writer.write (c.packet, 2, c.timeoutMs, outcome), -1);
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        EXPECT_EQ (outcome, c.expected) << "packet " << (int) c.packet[1];
        // The 10 ms allow for clocks and timers that do not quite agree; the call must still have
        // waited out its bound.
        EXPECT_GE (elapsed, c.timeoutMs - 10.0);
        EXPECT_LT (elapsed, c.timeoutMs + 2000.0);   // loosely: a busy machine is late
    }

    transfer->setBlocked (false);
    // The two are the very first write and the second packet, which finishes although its caller
    // has long given up.
    ASSERT_TRUE (waitUntil ([&] { return transfer->numDelivered() == 2; }, "the transfer left in flight to end"));

    // the second was already with the "operating system"; the third never
    // began, and a write after it is the next the transfer sees
    EXPECT_EQ (writer.write (first, 2, beginsWithinMs, outcome), 2);
    EXPECT_EQ (outcome, Outcome::ended);
    // The starts are first, second and first again. Had the withdrawn third packet been sent after
    // all, there would be four.
    EXPECT_EQ (transfer->numStarted(), 3u);
    EXPECT_EQ (transfer->delivered[1][1], 2);
    EXPECT_EQ (transfer->delivered.back()[1], 1);
}

// A result of -1 alone is ambiguous here: it stands for nothing in flight, for a transfer still
// hanging at the bound and for one that ended in an error. Only the outcome beside it tells the
// three apart, so each step checks both.
TEST (BoundedWriter, TheEndOfATransferLeftInFlightCanBeAwaited)
{
    using Outcome = hid::BoundedWriter::Outcome;
    auto transfer = std::make_shared<BlockingTransfer>();
    hid::BoundedWriter writer ([transfer] (const juce::uint8* d, size_t n) { return (*transfer) (d, n); });
    const juce::uint8 packet[] = { 0, 9, 9 };
    // Starts at a value the first await must change, so an outcome that was never set would show.
    auto outcome = Outcome::ended;

    // nothing in flight: nothing to wait for
    EXPECT_EQ (writer.awaitInFlight (10, outcome), -1);
    EXPECT_EQ (outcome, Outcome::withdrawn);

    transfer->setBlocked (true);
    EXPECT_EQ (writer.write (packet, 3, beginsWithinMs, outcome), -1);
    ASSERT_EQ (outcome, Outcome::inFlight);

    // still hanging at this bound
    EXPECT_EQ (writer.awaitInFlight (50, outcome), -1);
    EXPECT_EQ (outcome, Outcome::inFlight);

    // a later write withdrawn behind it does not make it forgotten
    EXPECT_EQ (writer.write (packet, 3, 20, outcome), -1);
    ASSERT_EQ (outcome, Outcome::withdrawn);
    EXPECT_EQ (writer.awaitInFlight (10, outcome), -1);
    // The outcome variable said withdrawn just before, so this value comes from the older transfer
    // that the writer still remembers.
    EXPECT_EQ (outcome, Outcome::inFlight);

    // it ends while awaited: its own result, delivered once
    std::thread release ([transfer] { juce::Thread::sleep (50); transfer->setBlocked (false); });
    // The 3 is the length the transfer returned, handed on to the await since the write call
    // itself gave up with -1.
    EXPECT_EQ (writer.awaitInFlight (5000, outcome), 3);
    EXPECT_EQ (outcome, Outcome::ended);
    release.join();
    // Both writes carried the same bytes, so only the count can show that the withdrawn one was
    // not sent.
    EXPECT_EQ (transfer->numDelivered(), 1u);

    // a transfer that ends in an error gives its error
    auto hanging = std::make_shared<BlockingTransfer>();
    hanging->setBlocked (true);
    // Blocks like the other transfer but drops its length and returns -1, which makes a write that
    // first hangs and then fails.
    hid::BoundedWriter failing ([hanging] (const juce::uint8* d, size_t n) { (*hanging) (d, n); return -1; });
    EXPECT_EQ (failing.write (packet, 3, beginsWithinMs, outcome), -1);
    ASSERT_EQ (outcome, Outcome::inFlight);
    hanging->setBlocked (false);
    EXPECT_EQ (failing.awaitInFlight (generousWaitMs, outcome), -1);
    // This -1 is the transfer's own error, as the outcome shows; at a passed bound it would still
    // be in flight.
    EXPECT_EQ (outcome, Outcome::ended);
}

TEST (BoundedWriter, DestroyingItWhileATransferHangsReturnsAtOnce)
{
    // Shared with the writer's callable, because the hanging call goes on using the object after
    // the writer is gone.
    auto transfer = std::make_shared<BlockingTransfer>();
    transfer->setBlocked (true);
    const juce::uint8 packet[] = { 0, 7 };

    auto writer = std::make_unique<hid::BoundedWriter> ([transfer] (const juce::uint8* d, size_t n) { return (*transfer) (d, n); });
    auto outcome = hid::BoundedWriter::Outcome::ended;
    EXPECT_EQ (writer->write (packet, 2, beginsWithinMs, outcome), -1);
    ASSERT_EQ (outcome, hid::BoundedWriter::Outcome::inFlight);

    // destroyed while the transfer still hangs: it is not held by it
    std::atomic<bool> destroyed { false };
    // The destructor runs on a thread of its own, so that one which waits for the transfer fails
    // the check below instead of hanging the test before it can unblock anything.
    std::thread destroyer ([&] { writer.reset(); destroyed = true; });
    // The answer is kept and checked only after the join. An assertion that returned from here
    // would destroy a joinable thread, which ends the process, and would leave the transfer
    // blocked.
    const auto returned = waitUntil ([&] { return destroyed.load(); }, "the writer's destructor to return");
    // Taken before the transfer is let go: a 0 here proves that the destructor returned during the
    // hang and not after it.
    const auto deliveredMeanwhile = transfer->numDelivered();
    transfer->setBlocked (false);
    destroyer.join();
    EXPECT_TRUE (returned);
    EXPECT_EQ (deliveredMeanwhile, 0u);

    ASSERT_TRUE (waitUntil ([&] { return transfer->numDelivered() == 1; }, "the hanging transfer to end on its own"));
}

//==============================================================================
using HidLayer = SimRackTest;

// Other vendors' devices stay in the list, in the order they were added; picking out the units is
// a separate step. An unplugged unit drops out, which brings the three entries down to two.
TEST_F (HidLayer, EnumerationListsEveryDeviceOfEveryVendor)
{
    EXPECT_TRUE (devices().isEmpty());

    DeviceInfo keyboard;
    keyboard.vendorId = 0x046D;
    keyboard.productId = 0xC52B;
    keyboard.product = "Keyboard";

    addUnit (unitprotocol::type6460);
    rack->addOtherDevice (keyboard);
    auto& compressor = addUnit (unitprotocol::type3190);

    const auto list = devices();
    ASSERT_EQ (list.size(), 3);
    EXPECT_EQ (list[0].productId, unitprotocol::type6460);
    EXPECT_EQ (list[1].vendorId, 0x046D);
    EXPECT_EQ (list[1].product, "Keyboard");
    EXPECT_EQ (list[2].path, compressor.getPath());
    EXPECT_EQ (list[2].serialNumber, compressor.getSerialNumber());

    compressor.setPluggedIn (false);
    EXPECT_EQ (devices().size(), 2);
}

// A slot's handle and its info live apart: the handle is null whenever the slot is closed, while
// the info stays that of the last successful open, through a close and through a later open that
// fails.
TEST_F (HidLayer, SlotsOpenCloseAndKeepTheirLastInfo)
{
    auto& unit = addUnit();

    const auto failed = hid::openDeviceSlot (hid::sharedSlot, DeviceInfo());
    EXPECT_FALSE (hid::isDeviceSlotOpen (hid::sharedSlot));
    EXPECT_EQ (failed.handle, nullptr);
    EXPECT_EQ (hid::currentDeviceSlot (hid::sharedSlot).handle, nullptr);

    hid::closeDeviceSlot (hid::sharedSlot);   // closing a closed slot changes nothing
    EXPECT_FALSE (hid::isDeviceSlotOpen (hid::sharedSlot));

    const auto opened = hid::openDeviceSlot (hid::sharedSlot, infoOf (unit));
    EXPECT_TRUE (hid::isDeviceSlotOpen (hid::sharedSlot));
    EXPECT_NE (opened.handle, nullptr);
    EXPECT_EQ (opened.info.path, unit.getPath());

    // a failed open leaves the slot closed but keeps the info of the last good one
    DeviceInfo missing;
    missing.path = "sim:hidraw99";
    hid::openDeviceSlot (hid::sharedSlot, missing);
    EXPECT_FALSE (hid::isDeviceSlotOpen (hid::sharedSlot));
    EXPECT_EQ (hid::currentDeviceSlot (hid::sharedSlot).info.path, unit.getPath());

    hid::openDeviceSlot (hid::sharedSlot, infoOf (unit));
    hid::closeDeviceSlot (hid::sharedSlot);
    const auto closed = hid::currentDeviceSlot (hid::sharedSlot);
    EXPECT_EQ (closed.handle, nullptr);
    EXPECT_EQ (closed.info.path, unit.getPath());

    // the slots are independent
    EXPECT_FALSE (hid::isDeviceSlotOpen (hid::primary6460Slot));
}

// A time-out counts as a failure with 0 bytes, unlike a lost or absent device, which gives -1. The
// buffer, the count and the result start at values the call must leave alone or replace, so each
// of them is really tested.
TEST_F (HidLayer, AReadFromASilentUnitGivesNoBytesAfterAbout100ms)
{
    auto& unit = addUnit();
    unit.setSilent (true);
    const auto device = hid::openDeviceSlot (hid::sharedSlot, infoOf (unit));

    juce::uint8 buffer[64];
    std::fill_n (buffer, 64, 0xAA);
    juce::int64 n = 99;
    juce::Result result = juce::Result::ok();

    const auto elapsed = testutil::timeMs ([&] { result = device.readReport (buffer, &n); });

    EXPECT_TRUE (result.failed());
    EXPECT_EQ (result.getErrorMessage(), "no bytes read");
    EXPECT_EQ (n, 0);
    EXPECT_GE (elapsed, 90.0);
    EXPECT_LT (elapsed, 2000.0);   // loosely: a busy machine is late
    EXPECT_EQ (buffer[0], 0xAA);   // untouched
}

// The report has 64 bytes and the read keeps 62, indexes 0 to 61. The fill value at index 62 shows
// that the rest is neither copied nor cleared.
TEST_F (HidLayer, AReadKeepsOnlyTheFirst62BytesAndLeavesTheRestOfTheBuffer)
{
    auto& unit = addUnit();
    const auto device = hid::openDeviceSlot (hid::sharedSlot, infoOf (unit));

    std::vector<juce::uint8> report (64, 0x33);
    report[0] = 3;
    unit.injectReport (report.data(), (int) report.size());

    juce::uint8 buffer[64];
    std::fill_n (buffer, 64, 0xEE);
    juce::int64 n = 0;
    EXPECT_TRUE (device.readReport (buffer, &n).wasOk());
    EXPECT_EQ (n, 62);
    EXPECT_EQ (buffer[0], 3);
    EXPECT_EQ (buffer[61], 0x33);
    EXPECT_EQ (buffer[62], 0xEE);
}

TEST_F (HidLayer, AShortWriteIsPaddedWithZerosToTheOutputReportLength)
{
    auto& unit = addUnit();
    const auto device = hid::openDeviceSlot (hid::sharedSlot, infoOf (unit));

    // Byte 0 is the report number 0 and the others run from 0xA1 to 0xAE. They are all different
    // and not zero, so a shifted packet or padding in the wrong place can't pass.
    juce::uint8 packet[15];
    for (int i = 0; i < 15; ++i)
        packet[i] = (juce::uint8) (i == 0 ? 0 : 0xA0 + i);

    juce::int64 written = 0;
    EXPECT_TRUE (device.writeReport (packet, 15, &written).wasOk());
    // The count is what went out with the padding, 65, and not the 15 bytes given, so a caller
    // can't compare it with its packet's length.
    EXPECT_EQ (written, 65);

    const auto received = unit.getReceivedPackets();
    ASSERT_EQ (received.size(), 1u);
    ASSERT_EQ (received[0].size(), 65u);
    EXPECT_TRUE (std::equal (packet, packet + 15, received[0].begin()));
    EXPECT_TRUE (std::all_of (received[0].begin() + 15, received[0].end(), [] (juce::uint8 b) { return b == 0; }));
}

TEST_F (HidLayer, AWriteToADeviceOfUnknownReportLengthGoesOutAsTheLongestReport)
{
    // A declared length of 0 is taken as 65, so 15 and 27 bytes both go out as 65. A known length
    // is used as it is: 15 bytes become 33. Padding only ever adds, so 70 bytes stay 70 and are
    // not cut.
    struct Case { int declared; size_t given; size_t onTheWire; };

    // 0: the report descriptor could not be read
    for (auto c : { Case { 0, 15, 65 }, Case { 0, 27, 65 }, Case { 33, 15, 33 }, Case { 0, 70, 70 } })
    {
        // Each round adds a unit of its own, so the list of received packets starts empty and must
        // hold exactly one.
        auto& unit = addUnit();
        unit.setDeclaredOutputReportLength (c.declared);
        const auto device = hid::openDeviceSlot (hid::sharedSlot, infoOf (unit));

        std::vector<juce::uint8> packet (c.given, 0x5A);
        packet[0] = 0;
        juce::int64 written = 0;
        EXPECT_TRUE (device.writeReport (packet.data(), packet.size(), &written).wasOk());
        EXPECT_EQ (written, (juce::int64) c.onTheWire) << "declared " << c.declared << ", given " << c.given;

        const auto received = unit.getReceivedPackets();
        ASSERT_EQ (received.size(), 1u);
        ASSERT_EQ (received[0].size(), c.onTheWire);
        EXPECT_TRUE (std::equal (packet.begin(), packet.end(), received[0].begin()));
        EXPECT_TRUE (std::all_of (received[0].begin() + (long) c.given, received[0].end(), [] (juce::uint8 b) { return b == 0; }));
        hid::closeDeviceSlot (hid::sharedSlot);
    }
}

// Follows a write past its caller's bound by way of its state: in flight until the unit takes it
// or fails it, then written or not sent. The failed results alone don't say whether the packet may
// still arrive.
TEST_F (HidLayer, AWriteStillInFlightAtItsBoundIsToldAndItsEndTakenWhenAwaited)
{
    // the unit takes no write until the test lets it, so a late caller can't
    // find one already done
    auto& unit = addUnit();
    unit.setWriteDelay (SimulatedUnit::writeNeverEnds);
    const auto device = hid::openDeviceSlot (hid::sharedSlot, infoOf (unit));
    const juce::uint8 packet[15] = { 0, (juce::uint8) UnitCommand::requestIdentity, 1 };

    auto state = hid::WriteState::notSent;
    juce::int64 written = 0;
    auto result = juce::Result::ok();
    testutil::writeUntilBegun (unit, state, [&] { result = device.writeReport (packet, 15, &written, &state); });
    EXPECT_TRUE (result.failed());
    EXPECT_EQ (state, hid::WriteState::inFlight);
    // While the write is in flight no length is known, so the count is -1; the 65 comes only with
    // the await that sees the end.
    EXPECT_EQ (written, -1);

    // still in flight at the wait's bound, and nothing of it arrived
    EXPECT_TRUE (device.awaitWrite (200, &written, &state).failed());
    EXPECT_EQ (state, hid::WriteState::inFlight);
    EXPECT_TRUE (unit.getReceivedPackets().empty());

    // once the unit takes it, its end is taken and it arrived once
    unit.setWriteDelay (0);
    EXPECT_TRUE (device.awaitWrite (generousWaitMs, &written, &state).wasOk());
    EXPECT_EQ (state, hid::WriteState::written);
    EXPECT_EQ (written, 65);
    EXPECT_EQ (unit.getReceivedPackets().size(), 1u);

    // a write that ends in an error was not sent
    unit.setWriteDelay (SimulatedUnit::writeNeverEnds);
    state = hid::WriteState::notSent;
    testutil::writeUntilBegun (unit, state, [&] { result = device.writeReport (packet, 15, nullptr, &state); });
    EXPECT_TRUE (result.failed());
    EXPECT_EQ (state, hid::WriteState::inFlight);
    // Unplugging is what ends the hanging write here, with an error. The await then fails as it
    // does at its bound, but the state becomes not sent, so nothing is left to wait for.
    unit.setPluggedIn (false);
    EXPECT_TRUE (device.awaitWrite (generousWaitMs, nullptr, &state).failed());
    EXPECT_EQ (state, hid::WriteState::notSent);
    // Still the one packet from the first half.
    EXPECT_EQ (unit.getReceivedPackets().size(), 1u);
}

TEST_F (HidLayer, OnlyEveryNthWriteOfASlowUnitIsSlow)
{
    // a slow write here ends only when the test lets it, so it is still in
    // flight however late the caller wakes
    auto& unit = addUnit();
    unit.setWriteDelay (SimulatedUnit::writeNeverEnds, 3);
    const auto device = hid::openDeviceSlot (hid::sharedSlot, infoOf (unit));
    const juce::uint8 packet[15] = {};

    // With every third write slow, writes 3 and 6 hang and 1, 2, 4 and 5 go through.
    for (int i = 1; i <= 6; ++i)
    {
        SCOPED_TRACE ("write " + std::to_string (i));
        auto state = hid::WriteState::notSent;
        testutil::writeUntilBegun (unit, state, [&] { device.writeReport (packet, 15, nullptr, &state); });

        if (i % 3 == 0)
        {
            ASSERT_EQ (state, hid::WriteState::inFlight);
            EXPECT_TRUE (device.awaitWrite (50, nullptr, &state).failed());
            ASSERT_EQ (state, hid::WriteState::inFlight);

            // Taking the delay away lets the hanging write end; the setting below must come back
            // before the next round, or write 6 would not hang.
            unit.setWriteDelay (0);
            EXPECT_TRUE (device.awaitWrite (generousWaitMs, nullptr, &state).wasOk());
            unit.setWriteDelay (SimulatedUnit::writeNeverEnds, 3);
        }
        else if (state == hid::WriteState::inFlight)
        {
            // a busy machine may leave a quick one in flight too, but it ends on its own
            device.awaitWrite (generousWaitMs, nullptr, &state);
        }

        // Slow or not, each write must have ended before the next round begins, which is also why
        // all six arrive in the end.
        ASSERT_EQ (state, hid::WriteState::written);
    }

    EXPECT_EQ (unit.getReceivedPackets().size(), 6u);
}

// A stalled unit takes nothing, and a write that gives up on it must be gone for good. The caller
// may then send again without the unit seeing both packets.
TEST_F (HidLayer, AWriteToAStalledUnitFailsInAbout100msAndIsNeverDeliveredLater)
{
    auto& unit = addUnit();
    const auto device = hid::openDeviceSlot (hid::sharedSlot, infoOf (unit));
    unit.setStalled (true);

    const juce::uint8 packet[15] = { 0, (juce::uint8) UnitCommand::requestIdentity, 1 };
    juce::int64 written = 0;
    juce::Result result = juce::Result::ok();

    const auto elapsed = testutil::timeMs ([&] { result = device.writeReport (packet, 15, &written); });

    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
    EXPECT_EQ (written, -1);
    EXPECT_GE (elapsed, 90.0);
    EXPECT_LT (elapsed, 2000.0);   // loosely: a busy machine is late

    unit.setStalled (false);
    EXPECT_TRUE (unit.getReceivedPackets().empty());

    // the unit takes the next one, first and alone, and answers only that
    juce::uint8 reply[64];
    const juce::uint8 next[15] = { 0, (juce::uint8) UnitCommand::requestIdentity, 2 };
    EXPECT_TRUE (device.writeReport (next, 15).wasOk());
    ASSERT_EQ (unit.getReceivedPackets().size(), 1u);
    // Byte 2 tells the packets apart: 1 was in the one given up, 2 is in this one.
    EXPECT_EQ (unit.getReceivedPackets()[0][2], 2);
    EXPECT_TRUE (device.readReport (reply).wasOk());
    EXPECT_EQ (reply[0], (juce::uint8) ReportType::identityReport);
    // A second reply would mean that the unit had also received the abandoned request.
    EXPECT_TRUE (device.readReport (reply).failed());
}

TEST_F (HidLayer, AnUnpluggedUnitFailsReadsAndWritesAtOnce)
{
    auto& unit = addUnit();
    const auto device = hid::openDeviceSlot (hid::sharedSlot, infoOf (unit));
    unit.setPluggedIn (false);

    juce::uint8 buffer[64] = {};
    juce::int64 n = 0;
    juce::Result read = juce::Result::ok(), write = juce::Result::ok();

    EXPECT_LT (testutil::timeMs ([&] { read = device.readReport (buffer, &n); }), 90.0);   // short of the read time-out
    EXPECT_TRUE (read.failed());
    // The count is -1 for a lost device and 0 for a time-out, and the message differs too, so
    // callers can tell silence from absence.
    EXPECT_EQ (n, -1);
    EXPECT_NE (read.getErrorMessage(), "no bytes read");

    EXPECT_LT (testutil::timeMs ([&] { write = device.writeReport (buffer, 15); }), 90.0);
    EXPECT_TRUE (write.failed());

    // plugged in again, the old connection stays dead and a new open works
    unit.setPluggedIn (true);
    // The handle belongs to the connection that was lost. The unit's return does not revive it, so
    // the slot has to be closed and opened again.
    EXPECT_TRUE (device.readReport (buffer).failed());
    hid::closeDeviceSlot (hid::sharedSlot);
    EXPECT_NE (hid::openDeviceSlot (hid::sharedSlot, infoOf (unit)).handle, nullptr);
}

TEST_F (HidLayer, ShortRepliesWaitBoundedAndKeepAtMostFiveBytes)
{
    auto& unit = addUnit();
    const auto device = hid::openDeviceSlot (hid::sharedSlot, infoOf (unit));
    // Blocking mode is asked for first to show that the short read keeps its own bound even so;
    // the silent unit below would otherwise hold it without end.
    EXPECT_TRUE (device.setBlocking().wasOk());

    const juce::uint8 reply[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    unit.injectReport (reply, 8);

    juce::uint8 buffer[8] = {};
    juce::int64 n = 0;
    EXPECT_TRUE (device.readShortReply (buffer, &n).wasOk());
    EXPECT_EQ (n, 5);
    EXPECT_EQ (buffer[4], 5);
    // The sixth byte of the report was 6, so a 0 here shows that the read stopped after five.
    EXPECT_EQ (buffer[5], 0);

    unit.setSilent (true);
    juce::Result result = juce::Result::ok();
    const auto elapsed = testutil::timeMs ([&] { result = device.readShortReply (buffer, &n); });
    EXPECT_TRUE (result.failed());
    EXPECT_GE (elapsed, hid::shortReplyTimeoutMs - 10.0);
    EXPECT_LT (elapsed, hid::shortReplyTimeoutMs + 2000.0);   // loosely
}

TEST_F (HidLayer, OperationsOnADeviceWithoutHandleFailWithoutReachingTheBackend)
{
    // A default device has no handle, which is also what a failed open returns. Its calls must
    // fail by themselves, with a count of -1 where one is asked for.
    const hid::Device none;
    juce::uint8 buffer[64] = {};
    juce::int64 n = 0;

    EXPECT_TRUE (none.readReport (buffer, &n).failed());
    EXPECT_EQ (n, -1);
    EXPECT_TRUE (none.readShortReply (buffer).failed());
    EXPECT_TRUE (none.writeReport (buffer, 15, &n).failed());
    EXPECT_EQ (n, -1);
}

//==============================================================================
TEST (HidApiBackend, OpensNothingThatIsNotThere)
{
    // Made without replaced calls, this backend asks the machine's own hidapi. What it lists
    // depends on what is plugged in, so only the paths are checked and an empty list passes.
    auto backend = hid::createHidApiBackend();
    ASSERT_TRUE (backend->initialise());

    for (auto& d : backend->enumerate())
        EXPECT_TRUE (d.path.isNotEmpty());

    EXPECT_EQ (backend->open ({}), nullptr);
    EXPECT_EQ (backend->open ("/dev/hidraw-not-there"), nullptr);
    backend->shutdown();
}

TEST (HidLibrary, AStartThatFailsSaysSo)
{
    struct FailingBackend final : hid::Backend
    {
        bool initialise() override                                      { return false; }
        void shutdown() override                                        {}
        juce::Array<DeviceInfo> enumerate() override                    { return {}; }
        std::unique_ptr<hid::Connection> open (const juce::String&) override { return {}; }
    };

    hid::setBackend (std::make_unique<FailingBackend>());
    const auto result = hid::initHidApi();
    EXPECT_TRUE (result.failed());
    EXPECT_EQ (result.getErrorMessage(), "could not initialize hidapi");
    // The exit succeeds even though the start failed, so a caller may end the library without
    // remembering how its start went.
    EXPECT_TRUE (hid::exitHidApi().wasOk());
    hid::setBackend (nullptr);
}

// hidapi keeps why its start failed as its error without a device: the
// failure carries it, and a start that works later is ok again.
TEST (HidLibrary, AFailedStartOfHidapiCarriesItsReason)
{
    struct Case { const char* what; const wchar_t* reason; const char* message; };

    // The reason is trimmed before it follows the colon: the first row loses its leading space and
    // its newline. With a null reason the colon goes too.
    const Case cases[] =
    {
        { "a reason",    L" the HID module could not be loaded\n", "could not initialize hidapi: the HID module could not be loaded" },
        { "none given",  nullptr,                                 "could not initialize hidapi" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Shared with the copy of the calls that the backend uses, so the test can let the same
        // backend's next start succeed.
        auto startFails = std::make_shared<std::atomic<bool>> (true);
        auto calls = hid::systemHidApiCalls();
        calls.init = [startFails] { return startFails->load() ? -1 : 0; };
        // Answers by handle, so a message that asked about a device instead of the library would
        // carry the wrong text and fail the comparison.
        calls.error = [reason = c.reason] (hid_device* d) -> const wchar_t* { return d == nullptr ? reason : L"a device's error"; };
        hid::setBackend (hid::createHidApiBackend (calls));

        const auto result = hid::initHidApi();
        EXPECT_TRUE (result.failed());
        EXPECT_EQ (result.getErrorMessage(), juce::String (c.message));

        startFails->store (false);
        EXPECT_TRUE (hid::initHidApi().wasOk());
        EXPECT_TRUE (hid::exitHidApi().wasOk());
        hid::setBackend (nullptr);
    }
}

// What hidapi lists comes from the system and the unit's own descriptors:
// the path as bytes, the names as wide text of any values. A path that is
// not UTF-8 leaves its device out; a name that holds no character where it
// should is shown with U+FFFD there.
TEST (HidEnumeration, TextFromTheDeviceListIsCheckedBeforeItIsText)
{
    struct Device { std::string path; std::vector<wchar_t> product; };

    // The bad paths are a lead byte with nothing after it, a three-byte sequence cut after two,
    // and 0xFF, which UTF-8 never uses. The last name mixes good letters with a lone surrogate and
    // a value past the end of Unicode.
    const std::vector<Device> devices
    {
        { "/dev/hidraw0",       { L'6', L'4', L'2', L'0', 0 } },
        { "/dev/hidraw\xe0",    { L'A', 0 } },
        { "/dev/hidraw\xe2\x82", { L'B', 0 } },
        { "/dev/hidraw\xff",    { L'C', 0 } },
        { "/dev/hidraw1",       { L'V', (wchar_t) 0xdc00, L'x', (wchar_t) 0x7fffffff, 0 } },
    };

    // built as hidapi builds its list, each text on the heap in exactly its bytes
    std::vector<std::unique_ptr<char[]>> paths;
    // The list points into the inner vectors' storage. That stays where it is when the outer
    // vector grows, since the inner ones are moved and keep their buffers.
    std::vector<std::vector<wchar_t>> names;
    // Given its full size at once, because the entries point to one another and growing it would
    // leave those links dangling.
    std::vector<hid_device_info> list (devices.size());

    for (size_t i = 0; i < devices.size(); ++i)
    {
        // Just the text and its terminator, so that a read beyond the end leaves the allocation,
        // where a memory checker can notice it.
        paths.emplace_back (new char[devices[i].path.size() + 1]);
        std::memcpy (paths.back().get(), devices[i].path.c_str(), devices[i].path.size() + 1);
        names.push_back (devices[i].product);

        // Clears the fields that are not set below; the null serial number this leaves must come
        // out as an empty string.
        list[i] = {};
        list[i].path = paths.back().get();
        list[i].vendor_id = unitprotocol::vendorId;
        list[i].product_string = names.back().data();
        list[i].next = i + 1 < devices.size() ? &list[i + 1] : nullptr;
    }

    const auto found = hid::devicesOf (list.data());
    // Five entries less the three with bad paths; a skipped entry must not end the walk, as the
    // last one is still wanted.
    ASSERT_EQ (found.size(), 2);
    EXPECT_EQ (found[0].path, "/dev/hidraw0");
    EXPECT_EQ (found[0].product, "6420");
    EXPECT_EQ (found[1].path, "/dev/hidraw1");
    // The bytes EF BF BD are U+FFFD in UTF-8, once for each bad value, with V and x kept in their
    // places.
    EXPECT_EQ (found[1].product.toStdString(), "V\xef\xbf\xbdx\xef\xbf\xbd");
    EXPECT_EQ (found[1].serialNumber, "");
    EXPECT_EQ (hid::devicesOf (nullptr).size(), 0);
}
