/*
 * Plays a firmware upgrade against a simulated unit, report by report: the request that restarts
 * it into upgrade mode, the range command, the numbered data packets and the finish that restarts
 * it again. The tests check what the unit stored or objected to and how it is listed afterwards.
 * They share one device slot, which has to be opened again once the unit has restarted.
 */
#include "HexTestSupport.h"

#include "sim/Sim3190.h"
#include "sim/SimulatedRack.h"
#include "units/HidDevice.h"
#include "units/HidPlatform.h"
#include "WaitUntil.h"

using namespace hextest;

namespace
{
    /** One simulated 3190 behind the HID layer, talked to on the shared slot
        the way the firmware update does. */
    class SimFirmwareFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            rack = std::make_shared<SimulatedRack>();
            // The rack takes ownership, so the plain pointer is good only as long as the rack is.
            // The 4 is the firmware version, which a rejected upgrade must leave unchanged.
            unit = &rack->addUnit (std::make_unique<Sim3190> ("FW-1", 4));
            unit->setRestartTime (restartMs);
            hid::setBackend (rack->createBackend());
        }

        void TearDown() override
        {
            // The slots were opened through the rack's backend, so they are closed while it is
            // still installed.
            hid::closeAllDeviceSlots();
            hid::setBackend (nullptr);
        }

        /** The product ID of the one listed unit, -1 when none is listed. */
        int listedProductId() const
        {
            for (auto& d : hid::enumerateHidDevices())
                if (hid::platform::isUnitDevice (d))
                    return d.productId;

            return -1;
        }

        bool open()
        {
            // The device info is fetched anew on each call, so the same helper serves before and
            // after a restart. Success is judged by the state of the slot.
            hid::openDeviceSlot (hid::sharedSlot, unit->getDeviceInfo());
            return hid::isDeviceSlotOpen (hid::sharedSlot);
        }

        bool write (const juce::uint8* report)
        {
            return hid::currentDeviceSlot (hid::sharedSlot).writeReport (report, HexFile::reportSize).wasOk();
        }

        bool answered()
        {
            juce::uint8 reply[5] {};
            // The content of the reply is dropped, only its arrival counts. Each call reads one
            // reply, so calling it once per written report keeps the two in step.
            return hid::currentDeviceSlot (hid::sharedSlot).readShortReply (reply).wasOk();
        }

        /** The unit left the bus at the report that restarts it: waits
            until it is listed again. */
        void waitForRestart()
        {
            // Any listed product ID ends the wait, so callers check separately which mode the unit
            // came back in. A timeout is recorded as a failure but doesn't stop the test.
            EXPECT_TRUE (waitUntil ([this] { return listedProductId() != -1; }, "the unit back on the bus after its restart"));
        }

        // Long enough for a test to see the unit missing right after the report that restarts it,
        // short enough to wait out.
        static constexpr int restartMs = 60;
        std::shared_ptr<SimulatedRack> rack;
        SimulatedUnit* unit = nullptr;
    };

    std::map<juce::uint16, juce::uint8> imageOf (const HexFile& hex)
    {
        // Keyed by byte address, so the comparison doesn't depend on how the data was cut into
        // records: byte 3 of the record at 0x1110 lands at 0x1113.
        std::map<juce::uint16, juce::uint8> image;

        for (auto& r : hex.records)
            for (size_t i = 0; i < r.data.size(); ++i)
                image[(juce::uint16) (r.address + i)] = r.data[i];

        return image;
    }
}

TEST_F (SimFirmwareFixture, WholeUpgradeLeavesTheFileInTheUnitAndANewVersion)
{
    HexFixtureFile f (imageLines (0x1100, 0x11F0));
    HexFile hex (f.path());
    ASSERT_EQ (hex.records.size(), 16u) << hex.getProblem();
    unit->setVersionAfterUpgrade (9);

    juce::uint8 report[HexFile::reportSize];

    ASSERT_TRUE (open());
    HexFile::buildDfuRequest (report);
    ASSERT_TRUE (write (report));

    // the unit has left the bus, and comes back waiting for its firmware
    EXPECT_EQ (listedProductId(), -1);
    // The slot opened before the restart no longer reaches the unit, which is why it is opened
    // again before the range command.
    EXPECT_FALSE (write (report));
    waitForRestart();
    EXPECT_EQ (listedProductId(), (int) unitprotocol::typeFirmwareUpgrade);
    EXPECT_TRUE (unit->isInFirmwareUpgradeMode());

    ASSERT_TRUE (open());
    hex.buildRangeCommand (report);
    ASSERT_TRUE (write (report));
    EXPECT_TRUE (answered());

    // The two counters step together, one packet at a time: the 16 records here run from 0x00/0x80
    // to 0x0F/0x8F.
    juce::uint8 a = 0x00, b = 0x80;

    for (size_t i = 0; i < hex.records.size(); ++i)
    {
        HexFile::buildWritePacket (hex.nextHexRecord(), a++, b++, report);
        ASSERT_TRUE (write (report));
        EXPECT_TRUE (answered());
    }

    // The buffer still holds the last data packet, so it is cleared before the command goes into
    // byte 1.
    std::fill_n (report, HexFile::reportSize, (juce::uint8) 0);
    report[1] = (juce::uint8) UnitCommand::dfuFinish;
    ASSERT_TRUE (write (report));

    const auto state = unit->getFirmwareState();
    EXPECT_TRUE (state.getErrors().isEmpty()) << state.getErrors().joinIntoString ("; ");
    EXPECT_EQ (state.getWrittenImage(), imageOf (hex));
    EXPECT_EQ (state.getErasedStart(), 0x1100u);
    // The image fills 0x1100 to 0x11FF, four blocks of 64 bytes, and the erase is expected to
    // reach one block further, to 0x1240.
    EXPECT_EQ (state.getErasedEnd(), 0x1100u + 5 * 64);

    waitForRestart();
    EXPECT_EQ (listedProductId(), (int) unitprotocol::type3190);
    EXPECT_FALSE (unit->isInFirmwareUpgradeMode());
    EXPECT_EQ (unit->getFirmwareVersion(), 9);
}

TEST_F (SimFirmwareFixture, BootLoaderObjectsToReportsOutOfProtocol)
{
    unit->startInFirmwareUpgradeMode();
    ASSERT_TRUE (open());

    const auto record = HexFile::parseHexLine (dataRecord (0x1200, bytesFor (0x1200)));
    juce::uint8 report[HexFile::reportSize];

    HexFile::buildWritePacket (record, 0x00, 0x80, report);
    ASSERT_TRUE (write (report));                          // before any erase

    HexFixtureFile f ({ dataRecord (0x1200, bytesFor (0x1200)), endOfFile });
    HexFile hex (f.path());
    // Gets the erase done, so that the packets after it can only be faulted for their counters or
    // their sum.
    hex.buildRangeCommand (report);
    ASSERT_TRUE (write (report));

    HexFile::buildWritePacket (record, 0x01, 0x81, report);   // counters not from 0x00/0x80
    ASSERT_TRUE (write (report));

    HexFile::buildWritePacket (record, 0x02, 0x82, report);   // in sequence again, but a wrong sum
    report[26] ^= 0xFF;
    ASSERT_TRUE (write (report));

    const auto errors = unit->getFirmwareState().getErrors();
    // Exactly three errors also shows that the unit picks up its count from the packet it objected
    // to: 0x02/0x82 after 0x01/0x81 draws no second complaint about counters.
    ASSERT_EQ (errors.size(), 3) << errors.joinIntoString ("; ");
    EXPECT_TRUE (errors[0].contains ("before any erase"));
    EXPECT_TRUE (errors[1].contains ("counters"));
    EXPECT_TRUE (errors[2].contains ("wrong sum"));

    // a bad image keeps the unit in firmware-upgrade mode after the finish
    std::fill_n (report, HexFile::reportSize, (juce::uint8) 0);
    report[1] = (juce::uint8) UnitCommand::dfuFinish;
    ASSERT_TRUE (write (report));
    waitForRestart();
    EXPECT_EQ (listedProductId(), (int) unitprotocol::typeFirmwareUpgrade);
    EXPECT_EQ (unit->getFirmwareVersion(), 4);
}

TEST_F (SimFirmwareFixture, UnitThatStopsAnsweringStillTakesReports)
{
    unit->startInFirmwareUpgradeMode();
    // The limit counts data reports only: the range command is still answered, and so are the
    // first two packets after it.
    unit->stopAnsweringAfterDataReports (2);
    ASSERT_TRUE (open());

    HexFixtureFile f (imageLines (0x1100, 0x1130));
    HexFile hex (f.path());
    juce::uint8 report[HexFile::reportSize];
    hex.buildRangeCommand (report);
    ASSERT_TRUE (write (report));
    ASSERT_TRUE (answered());

    std::vector<bool> answers;
    juce::uint8 a = 0, b = 0x80;

    for (int i = 0; i < 3; ++i)
    {
        HexFile::buildWritePacket (hex.nextHexRecord(), a++, b++, report);
        ASSERT_TRUE (write (report));
        answers.push_back (answered());
    }

    EXPECT_EQ (answers, (std::vector<bool> { true, true, false }));
    // The third packet got no reply but was counted, so a missing answer doesn't mean that the
    // report was lost.
    EXPECT_EQ (unit->getFirmwareState().getNumDataReports(), 3);
}

TEST_F (SimFirmwareFixture, NormalCommandsAreIgnoredInFirmwareUpgradeMode)
{
    unit->startInFirmwareUpgradeMode();
    ASSERT_TRUE (open());

    juce::uint8 request[19] { 0, (juce::uint8) UnitCommand::requestIdentity, 1 };
    ASSERT_TRUE (hid::currentDeviceSlot (hid::sharedSlot).writeReport (request, sizeof (request)).wasOk());

    juce::uint8 reply[62] {};
    juce::int64 n = 0;
    hid::currentDeviceSlot (hid::sharedSlot).readReport (reply, &n);
    // The write itself succeeds, so the command being ignored shows only in the reply, which
    // brings no bytes.
    EXPECT_EQ (n, 0);
}
