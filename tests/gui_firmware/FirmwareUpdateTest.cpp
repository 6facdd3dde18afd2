/*
 * Drives the firmware update from the button press to the last box, against a simulated unit, and
 * compares three things: the dialogs in order, the reports the unit received, and the image it
 * holds at the end. The usual path is to put a unit on the simulated rack, start the program with
 * or without a scan, choose a generated hex file, press the button and then read the unit's state.
 * Unit delays, restart times and answers to boxes have to be set before the press, since the flow
 * has run by the time it returns. The remaining cases check how the type and version are read from
 * the path, and which folder the file chooser starts in.
 */
#include "FirmwareFixture.h"

#include "app/FirmwareFileName.h"
#include "app/StoreChooser.h"
#include "app/UnitEntry.h"
#include "AssembledFirmware.h"
#include "units/Utf8Text.h"

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace firmwaretest;

namespace firmwaretest
{
    // Writes one Intel HEX line: byte count, address high byte first, record type, data, then a
    // checksum that makes the whole line sum to zero modulo 256. For type 0, address 0x1100 and
    // data 1 2 3 4 the bytes are 04 11 00 00 01 02 03 04. They sum to 0x1F, so the checksum is
    // 0xE1 and the line is ":0411000001020304E1". The count has one byte, so at most 255 data
    // bytes fit, and the address keeps its low 16 bits.
    std::string hexRecord (int type, int address, const std::vector<int>& bytes)
    {
        // The four header bytes come first because they count towards the checksum just as the
        // data does.
        std::vector<int> all { (int) bytes.size(), (address >> 8) & 0xFF, address & 0xFF, type };
        all.insert (all.end(), bytes.begin(), bytes.end());

        // May grow past a byte: only its low eight bits matter once the checksum is masked.
        int sum = 0;
        juce::String line (":");

        for (auto b : all)
        {
            // Padding to two digits keeps each byte at a fixed width; without it 0x04 would print
            // as "4" and shift the rest of the line.
            line << juce::String::toHexString (b & 0xFF).paddedLeft ('0', 2).toUpperCase();
            sum += b;
        }

        // The two's complement of the sum. A sum of 0x25 gives 0xDB, the ending of the segment
        // record written out by hand further down.
        line << juce::String::toHexString ((-sum) & 0xFF).paddedLeft ('0', 2).toUpperCase();
        return line.toStdString();
    }

    // Data record r starts at 0x1100 + 16 * r, so 12 records fill 0x1100 to 0x11BF without a gap
    // and 130 end at 0x191F. With the boot record in front and the end record behind, the result
    // has count + 2 lines.
    std::vector<std::string> imageLines (int count)
    {
        std::vector<std::string> lines;
        // Lies below 0x1100, so a program that sent it would change both the number of data
        // reports and the written image that the tests compare.
        lines.push_back (hexRecord (0, 0x0000, { 0xEF, 0x08, 0xF0, 0x00 }));   // the boot area: never sent

        for (int r = 0; r < count; ++r)
        {
            std::vector<int> bytes;
            // The step of 31 from record to record makes neighbours differ: record 0 starts 03 0A
            // 11, record 1 starts 22 29 30. A record swapped with its neighbour or written at its
            // address therefore shows up in the image.
            for (int i = 0; i < 16; ++i)
                bytes.push_back ((r * 31 + i * 7 + 3) & 0xFF);

            lines.push_back (hexRecord (0, 0x1100 + 16 * r, bytes));
        }

        // The end-of-file record. A file without it is refused as ending early, which one of the
        // rows of the early-end table checks.
        lines.push_back (":00000001FF");
        return lines;
    }
}

namespace
{
    // These texts are compared whole with what the boxes say, so a change of wording in the
    // program has to be made here too. They must stay above the list that follows: objects at
    // namespace scope are initialised in the order they are defined in a file, and the list is
    // built from them.
    const juce::String areYouSure = "Are you sure you want to update rack firmware?";
    const juce::String bricking = "INSTALLING THE WRONG FIRMWARE CAN BRICK YOUR HARDWARE";
    const juce::String reconnect = "Power Off and Disconnect/ Reconnect The Unit";
    const juce::String cancelled = "Update Cancelled";

    // every box and progress window of a good update of a running 3190 to version 5
    const juce::StringArray wholeUpdateOf3190 {
        "Firmware Update|" + areYouSure,
        "Firmware Update|Filename Indicates 3190 Version 5 Firmware Selected",
        "Firmware Update|" + bricking,
        "progress|Putting Unit Into DFU Mode",
        "progress|Erasing Flash",
        "progress|Updating Firmware",
        "Firmware Update|" + reconnect };

    // Looks at byte 1 of each packet, which holds the command, for the three firmware commands.
    // Packets of an ordinary scan do not count, so the answer is right even when the unit has been
    // scanned first; packets shorter than two bytes are skipped before byte 1 is read.
    bool sentAnyFirmwareReport (const SimulatedUnit& u)
    {
        for (auto& p : u.getReceivedPackets())
            if (p.size() > 1 && (p[1] == (juce::uint8) UnitCommand::dfuControl
                                 || p[1] == (juce::uint8) UnitCommand::dfuWriteRecord
                                 || p[1] == (juce::uint8) UnitCommand::dfuFinish))
                return true;

        return false;
    }
}

//==============================================================================
TEST (FirmwareFileName, ReadsTypeAndVersionFromTheWholePath)
{
    // What reading one path should give. The last three fields count only for an accepted path; in
    // the refused rows they are fillers and are not compared.
    struct Case { const char* path; FirmwareFileName::Verdict verdict; int type; const char* question; const char* version; };

    // The version is the single character after the second "_" of the whole path, folders
    // included. So "_12" gives "1", a folder called my_files moves the second "_" in front of 6460
    // and gives "6", and a path with one "_" gives no version. The ending is compared with its
    // case and at the end of the path, so ".HEX" and a folder called fw.hex do not pass.
    const Case cases[] =
    {
        { "/fw/down_6460_12.hex",          FirmwareFileName::accepted, 1, "AN 6460", "1" },
        { "/fw/down_3190_4.hex",           FirmwareFileName::accepted, 2, "A 3190",  "4" },
        { "/fw/down_6440_3.hex",           FirmwareFileName::accepted, 3, "AN 6440", "3" },
        { "/fw/down_6420_5.hex",           FirmwareFileName::accepted, 4, "AN 6420", "5" },
        { "/fw/down_6430_9.hex",           FirmwareFileName::accepted, 5, "AN 6430", "9" },
        { "/my_files/down_6460_7.hex",     FirmwareFileName::accepted, 1, "AN 6460", "6" },   // the path's second "_"
        { "/fw/down_6430_down_6460_2.hex", FirmwareFileName::accepted, 1, "AN 6460", "d" },   // the table's order
        { "/fw/down_6460.hex",             FirmwareFileName::accepted, 1, "AN 6460", "" },
        { "/fw/firmware.hex",              FirmwareFileName::unexpectedFilename, 0, "", "" },
        { "/fw/down_6460_7.txt",           FirmwareFileName::notFirmwareFile, 0, "", "" },
        { "/fw/DOWN_6460_7.HEX",           FirmwareFileName::notFirmwareFile, 0, "", "" },
        { "/fw.hex/down_6460_7",           FirmwareFileName::notFirmwareFile, 0, "", "" },
        { "/download/firmware.hex",        FirmwareFileName::noModel, 0, "", "" },
    };

    for (auto& c : cases)
    {
        // Takes the path as text; none of these files exists on disk.
        const auto name = FirmwareFileName::read (c.path);
        EXPECT_EQ (name.verdict, c.verdict) << c.path;

        if (c.verdict == FirmwareFileName::accepted)
        {
            EXPECT_EQ (name.unitType, c.type) << c.path;
            EXPECT_EQ (name.questionPart, juce::String (c.question)) << c.path;
            EXPECT_EQ (name.version, juce::String (c.version)) << c.path;
            // Only the ending is checked: the box text goes on with "Version" right after the
            // model, as in "3190 Version 5", and needs the space between them.
            EXPECT_TRUE (name.modelPart.endsWithChar (' ')) << c.path;
        }
    }
}

//==============================================================================
TEST_F (FirmwareFixture, WholeUpdateOfARunningUnit)
{
    // Starts at version 4 and is told to come back as 5, so the version read after the rescan
    // proves that the new firmware was picked up and not the old entry kept.
    auto& unit = addUnit (unitprotocol::type3190, "FW3190", 4);
    unit.setVersionAfterUpgrade (5);
    start();
    // Must hold before the update, or the empty unit list expected afterwards would prove nothing.
    ASSERT_EQ (main->unitList.size(), 1u);

    FirmwareFile file ("down_3190_5.hex", imageLines (12));
    chooseFile (file.file);
    // Drops what the first scan sent, so that the packets counted below belong to the update
    // alone.
    unit.clearReceivedPackets();

    pressFirmwareUpdate();

    EXPECT_EQ (dialogs.journal(), wholeUpdateOf3190);

    const auto state = unit.getFirmwareState();
    EXPECT_TRUE (state.getErrors().isEmpty()) << state.getErrors().joinIntoString ("; ");
    // The expected image is read back from the file itself, address by address, so a missing,
    // extra or misplaced byte makes the two maps differ.
    EXPECT_EQ (state.getWrittenImage(), file.image());
    EXPECT_TRUE (state.isFinished());

    // the entry request went out once, while the unit ran its own firmware
    const auto control = packetsWith (unit, UnitCommand::dfuControl);
    // Fatal if the count is off, since the next two lines index both packets. The first is the
    // entry request, marked by 0xFF in byte 4, and the second is the erase request, marked by 0x80
    // in byte 3.
    ASSERT_EQ (control.size(), 2u);
    EXPECT_EQ (control[0][4], 0xFF);
    EXPECT_EQ (control[1][3], 0x80);

    // the program is left with nothing that points at the old unit
    EXPECT_TRUE (main->unitList.empty());
    // With no unit in the list, a tile or reader left behind would still refer to a unit that has
    // restarted with other firmware.
    EXPECT_EQ (visibleTiles(), 0);
    EXPECT_FALSE (anyReader());
    EXPECT_FALSE (hid::isDeviceSlotOpen (hid::sharedSlot));
    EXPECT_EQ (main->appMode, appModeMainView);
    // The unit comes back by itself after its restart; with the scan timer stopped it is the
    // rescan below that puts it in the list.
    EXPECT_FALSE (main->isTimerRunning (VeskRecall::scanTimerId));

    // after Rescan the unit is back with its new firmware
    ASSERT_TRUE (pumpUntil ([&] { return unit.isOnBus() && ! unit.isInFirmwareUpgradeMode(); }));
    // Called only once the unit is on the bus in its own firmware, as a rescan during the restart
    // could miss it.
    main->rescan();
    ASSERT_TRUE (pumpUntil ([&] { return main->unitList.size() == 1; }));
    EXPECT_EQ (main->unitList[0].firmwareVersion, 5);
}

// The unit already waits in upgrade mode and no scan has run, so the flow has to skip the entry
// request and the "Putting Unit Into DFU Mode" window and begin with the erase.
TEST_F (FirmwareFixture, UnitFoundInFirmwareUpgradeModeIsWrittenWithoutTheEntryRequest)
{
    auto& unit = addUnit (unitprotocol::type6460, "FW6460", 6);
    unit.startInFirmwareUpgradeMode();
    // No scan: the unit is not running its own firmware, and the update has to find it without an
    // entry in the unit list.
    start (false);

    // 130 records: the 129th report carries the counters 0x80 and 0x00
    FirmwareFile file ("down_6460_7.hex", imageLines (130));
    chooseFile (file.file);

    pressFirmwareUpdate();

    EXPECT_EQ (dialogs.journal(), (juce::StringArray {
        "Firmware Update|" + areYouSure,
        "Firmware Update|Filename Indicates 6460 Version 7 Firmware Selected",
        "Firmware Update|" + bricking,
        "progress|Erasing Flash",
        "progress|Updating Firmware",
        "Firmware Update|" + reconnect }));

    const auto state = unit.getFirmwareState();
    EXPECT_TRUE (state.getErrors().isEmpty()) << state.getErrors().joinIntoString ("; ");
    EXPECT_EQ (state.getWrittenImage(), file.image());

    const auto control = packetsWith (unit, UnitCommand::dfuControl);
    // An entry request sent by mistake would make this two and put the erase request at index 1.
    ASSERT_EQ (control.size(), 1u);   // the erase only
    EXPECT_EQ (control[0][3], 0x80);

    const auto data = packetsWith (unit, UnitCommand::dfuWriteRecord);
    // Fatal, because index 128 is read below. Byte 2 counts reports from 0x00 and byte 3 from
    // 0x80, both modulo 256: at index 128 they are 0x80 and 0x80 + 0x80 = 0x100, which is stored
    // as 0x00.
    ASSERT_EQ (data.size(), 130u);
    EXPECT_EQ (data[0][2], 0x00);
    EXPECT_EQ (data[0][3], 0x80);
    EXPECT_EQ (data[128][2], 0x80);
    EXPECT_EQ (data[128][3], 0x00);
    EXPECT_EQ (packetsWith (unit, UnitCommand::dfuFinish).size(), 1u);
}

TEST_F (FirmwareFixture, UnitThatStopsAnsweringMidUploadIsReportedAndTheProgramGoesOn)
{
    // Eight records, of which the unit answers three. The fourth is sent and received but gets no
    // answer, so four data reports are expected and the remaining four records must stay unsent.
    auto& unit = prepare3190 (imageLines (8), Found::running);
    unit.stopAnsweringAfterDataReports (3);

    pressFirmwareUpdate();

    expectLastTexts ({ "Unit Not Responding, Power Cycle And Retry", reconnect });

    // the upload stopped at the unanswered report, without the finish report
    EXPECT_EQ (packetsWith (unit, UnitCommand::dfuWriteRecord).size(), 4u);
    EXPECT_TRUE (packetsWith (unit, UnitCommand::dfuFinish).empty());
    // The unit was erased and partly written, so it stays in upgrade mode, where a retry can find
    // it.
    EXPECT_TRUE (unit.isInFirmwareUpgradeMode());
    EXPECT_TRUE (main->unitList.empty());

    // Save and Load find no unit rather than a unit without its reader
    dialogs.clear();
    // Both handlers run against the empty list left by the failed update, and each has to stop at
    // its own "No Racks Found" box.
    main->handleSaveButton();
    main->handleLoadButton();
    EXPECT_EQ (dialogs.texts(), (juce::StringArray { "No Racks Found", "No Racks Found" }));
}

TEST_F (FirmwareFixture, ClosingTheWindowDuringTheUploadWaitsForItsEnd)
{
    // Found in upgrade mode, so the flow goes straight to the erase and the upload, without a
    // restart in between.
    auto& unit = prepare3190 (imageLines (10), Found::inUpgradeMode);

    int quitsDuringUpload = 0;
    dialogs.onProgress = [&] (const juce::String& title)
    {
        if (title == "Updating Firmware")
        {
            // The close is asked for while the upload window is up, and the quit count is read in
            // the same callback. Later calls for the same window overwrite the value, so a quit
            // that happened during the upload is seen by the next one.
            closeRequested = true;
            quitsDuringUpload = quitCount;
        }
    };

    pressFirmwareUpdate();
    // The callback refers to locals of this test, and the message loop runs again further down, so
    // it is removed as soon as the flow is over.
    dialogs.onProgress = nullptr;

    EXPECT_EQ (quitsDuringUpload, 0);
    // The close request must not have cut the upload short: the whole image and one finish report
    // have arrived.
    EXPECT_EQ (unit.getFirmwareState().getWrittenImage(), firmware->image());
    EXPECT_EQ (packetsWith (unit, UnitCommand::dfuFinish).size(), 1u);

    // once the flow is over, the close goes ahead
    EXPECT_TRUE (pumpUntil ([&] { return quitCount > 0; }, 10000));
}

//==============================================================================
// Every record reaches the unit once, however slowly the unit takes its reports

namespace
{
    /** The data reports the unit took are the file's records, each once, in
        file order, numbered from 0x00 / 0x80. */
    void expectEachRecordOnceInOrder (const SimulatedUnit& unit, const FirmwareFile& file)
    {
        // Parsed by the program's own reader, so the comparison shows that the reports match the
        // records as parsed. Whether the parsing is right is checked elsewhere, against images
        // written out by hand.
        HexFile hex (file.file.getFullPathName().toStdString());
        std::vector<std::vector<juce::uint8>> data;

        for (auto& p : unit.getReceivedPackets())
            if (p.size() > 1 && p[1] == (juce::uint8) UnitCommand::dfuWriteRecord)
                data.push_back (p);

        // A report sent twice or left out already fails here. Being fatal, it also keeps the loop
        // from indexing past the end of the records; it leaves this helper only, and the calling
        // test goes on.
        ASSERT_EQ (data.size(), hex.records.size());

        for (size_t i = 0; i < data.size(); ++i)
        {
            // The address travels low byte first: for the record at 0x1110, byte 7 is 0x10 and
            // byte 8 is 0x11.
            EXPECT_EQ (data[i][7] | (data[i][8] << 8), hex.records[i].address) << "report " << i;
            EXPECT_EQ (data[i][2], (juce::uint8) i) << "report " << i;
            // The casts wrap as the byte counters do, so the check also holds past 128 records for
            // byte 3 and past 256 for byte 2.
            EXPECT_EQ (data[i][3], (juce::uint8) (0x80 + i)) << "report " << i;
        }
    }

    // Splits an existing file into lines without their line ends, the form FirmwareFile takes; its
    // constructor puts "\r\n" back after each one.
    std::vector<std::string> linesOf (const juce::File& f)
    {
        juce::StringArray lines;
        lines.addLines (f.loadFileAsString());
        std::vector<std::string> result;

        for (auto& l : lines)
            result.push_back (l.toStdString());

        return result;
    }
}

// One pace of a slow unit. An everyNthWrite of 1 slows every write, 3 slows one write in three.
struct SlowUnit
{
    const char* what;
    int writeDelayMs, everyNthWrite;

    // GoogleTest finds this by the argument's type and prints the description instead of the raw
    // bytes of the struct when a case fails.
    friend void PrintTo (const SlowUnit& c, std::ostream* os)   { *os << c.what; }
};

// Joins the rack fixture with a parameter, as TEST_P needs both from one class.
class FirmwareSlowUnit : public FirmwareFixture,
                         public ::testing::WithParamInterface<SlowUnit> {};

// A write that overruns its bound has still been handed to the unit. If the program took it for
// lost and sent it again, the unit would see the record twice, so the reports are counted as well
// as the image compared: a repeated record would leave the same image.
TEST_P (FirmwareSlowUnit, GetsEachRecordOnceInOrderAndTheWholeImage)
{
    const auto& c = GetParam();
    // Scanned at normal speed; the delay is set afterwards and so applies to the update alone.
    auto& unit = prepare3190 (imageLines (12), Found::running);
    unit.clearReceivedPackets();

    // each write (or one now and then) takes longer than its 100 ms bound
    unit.setWriteDelay (c.writeDelayMs, c.everyNthWrite);

    pressFirmwareUpdate();

    EXPECT_EQ (dialogs.journal(), wholeUpdateOf3190) << c.what;

    const auto state = unit.getFirmwareState();
    EXPECT_TRUE (state.getErrors().isEmpty()) << c.what << ": " << state.getErrors().joinIntoString ("; ");
    EXPECT_EQ (state.getWrittenImage(), firmware->image()) << c.what;
    EXPECT_TRUE (state.isFinished()) << c.what;
    expectEachRecordOnceInOrder (unit, *firmware);

    // the entry and the erase request once each
    const auto control = packetsWith (unit, UnitCommand::dfuControl);
    // Repeating a slow entry or erase request would raise this count, even if the update then
    // ended well.
    ASSERT_EQ (control.size(), 2u) << c.what;
    EXPECT_EQ (control[0][4], 0xFF);
    EXPECT_EQ (control[1][3], 0x80);
    EXPECT_EQ (packetsWith (unit, UnitCommand::dfuFinish).size(), 1u) << c.what;
}

// Cases are named by index because GoogleTest allows only letters, digits and underscores in these
// names, and the descriptions hold spaces.
INSTANTIATE_TEST_SUITE_P (Cases, FirmwareSlowUnit, ::testing::Values (
    SlowUnit { "every write takes 150 ms", 150, 1 },
    SlowUnit { "every third write takes 150 ms", 150, 3 }),
    [] (const auto& info) { return "case" + std::to_string (info.index); });

// Checks both halves of the rule: the upload ends at the hanging write, and the record caught in
// it reaches the unit once, when the write at last gets through.
TEST_F (FirmwareFixture, AWriteThatNeverEndsEndsTheUploadAndIsNeverSentTwice)
{
    // Starting in upgrade mode matters for the count below: an entry request would be one write
    // more, and the fourth write would then be the second record instead of the third.
    auto& unit = prepare3190 (imageLines (8), Found::inUpgradeMode);

    // the erase, the first two records, then the third never ends
    unit.setWriteDelay (SimulatedUnit::writeNeverEnds, 4);

    pressFirmwareUpdate();

    expectLastTexts ({ "Unit Not Responding, Power Cycle And Retry", reconnect });

    // The third record is still on its way, so the unit has seen two.
    EXPECT_EQ (packetsWith (unit, UnitCommand::dfuWriteRecord).size(), 2u);
    EXPECT_TRUE (packetsWith (unit, UnitCommand::dfuFinish).empty());

    // when the hanging write does end, its report arrives: the one copy
    unit.setWriteDelay (0);
    // Lifting the delay lets the hanging write finish. Its packet arrives some time later, so the
    // count is waited for and not read at once.
    ASSERT_TRUE (pumpUntil ([&] { return packetsWith (unit, UnitCommand::dfuWriteRecord).size() == 3; }));
    ASSERT_TRUE (delivered());    // the upload is over: the write left hanging was its last

    // Read again after everything has been delivered, so that a second copy following the first
    // would be counted. The numbers 0, 1, 2 show that the late packet is the third record and not
    // a repeat of an earlier one.
    const auto data = packetsWith (unit, UnitCommand::dfuWriteRecord);
    ASSERT_EQ (data.size(), 3u);
    for (size_t i = 0; i < data.size(); ++i)
        EXPECT_EQ (data[i][2], (juce::uint8) i);

    EXPECT_EQ (packetsWith (unit, UnitCommand::dfuControl).size(), 1u);
    const auto state = unit.getFirmwareState();
    EXPECT_TRUE (state.getErrors().isEmpty()) << state.getErrors().joinIntoString ("; ");
    EXPECT_TRUE (releaseRack()) << "the write that hung still holds the rack";
}

TEST_F (FirmwareFixture, AnEraseRequestThatNeverEndsIsNotRepeated)
{
    auto& unit = prepare3190 (imageLines (4), Found::inUpgradeMode);
    // With no second argument even the first write hangs, and for a unit in upgrade mode that is
    // the erase request.
    unit.setWriteDelay (SimulatedUnit::writeNeverEnds);

    pressFirmwareUpdate();

    EXPECT_TRUE (dialogs.texts().contains ("Unit Didn't Respond To Erase Requests, Power Cycle And Retry"));
    // The erase window belongs to an erase that was taken by the unit; here the flow has to end
    // before it opens.
    EXPECT_FALSE (dialogs.journal().contains ("progress|Erasing Flash"));

    unit.setWriteDelay (0);
    ASSERT_TRUE (pumpUntil ([&] { return packetsWith (unit, UnitCommand::dfuControl).size() == 1; }));
    ASSERT_TRUE (delivered());    // the upload is over: the write left hanging was its last
    // Counted a second time because the wait above stops at the first copy; a repeat would arrive
    // after it and show only now.
    EXPECT_EQ (packetsWith (unit, UnitCommand::dfuControl).size(), 1u);
    EXPECT_TRUE (packetsWith (unit, UnitCommand::dfuWriteRecord).empty());
    EXPECT_TRUE (releaseRack()) << "the write that hung still holds the rack";
}

TEST_F (FirmwareFixture, TheProgressWindowsShowHowFarTheirWorkHasCome)
{
    auto& unit = prepare3190 (imageLines (12), Found::inUpgradeMode);

    // the highest value each window's bar showed, read on the message thread
    std::map<juce::String, double> highest;
    // Runs while the window is up and keeps the highest value seen for each title. A title without
    // an entry starts at 0.0, so if no bar is found, or one of the lookups gives null, the value
    // stays there and the checks for more than 0.5 fail.
    dialogs.onProgress = [&] (const juce::String& title)
    {
        // The progress window is modal, so it is found among the modal components; its bar is a
        // direct child, read through its accessibility value.
        auto& modal = *juce::ModalComponentManager::getInstance();

        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            for (auto* child : modal.getModalComponent (i)->getChildren())
                if (auto* bar = dynamic_cast<juce::ProgressBar*> (child))
                    if (auto* handler = bar->getAccessibilityHandler())
                        if (auto* value = handler->getValueInterface())
                            highest[title] = juce::jmax (highest[title], value->getCurrentValue());
    };

    pressFirmwareUpdate();
    dialogs.onProgress = nullptr;

    EXPECT_EQ (unit.getFirmwareState().getWrittenImage(), firmware->image());
    // The erase bar has to pass the half while staying short of full. For the upload bar only the
    // lower limit is checked.
    EXPECT_GT (highest["Erasing Flash"], 0.5);
    EXPECT_LT (highest["Erasing Flash"], 1.0);
    EXPECT_GT (highest["Updating Firmware"], 0.5);
}

//==============================================================================
// A unit slow to come back in firmware-upgrade mode is waited for

TEST_F (FirmwareFixture, AUnitBackSixSecondsAfterTheEntryRequestIsUpdated)
{
    auto& unit = prepare3190 (imageLines (6), Found::running);
    // Replaces the 300 ms that addUnit sets. The press has to wait through these six seconds and
    // then carry on with the erase and the upload.
    unit.setRestartTime (6000);

    pressFirmwareUpdate();

    EXPECT_FALSE (dialogs.texts().contains ("Device not responding - Power cycle and re-try"));
    EXPECT_TRUE (dialogs.journal().contains ("progress|Updating Firmware"));
    EXPECT_EQ (unit.getFirmwareState().getWrittenImage(), firmware->image());
    EXPECT_TRUE (unit.getFirmwareState().isFinished());
}

TEST_F (FirmwareFixture, AUnitThatDoesNotComeBackIsReportedAfterTheBound)
{
    auto& unit = prepare3190 (imageLines (6), Found::running);
    // Far longer than the program waits, so the flow gives up with the unit still away.
    unit.setRestartTime (60000);

    const auto started = juce::Time::getMillisecondCounter();
    pressFirmwareUpdate();
    // Unsigned subtraction gives the right span even if the millisecond counter wraps to zero in
    // between.
    const auto elapsed = juce::Time::getMillisecondCounter() - started;

    EXPECT_TRUE (dialogs.texts().contains ("Device not responding - Power cycle and re-try"));
    EXPECT_FALSE (dialogs.journal().contains ("progress|Erasing Flash"));
    // A lower limit only: giving up sooner would fail units that are merely slow, and an upper
    // limit would depend on the speed of the machine.
    EXPECT_GE (elapsed, 14000u);
    EXPECT_TRUE (packetsWith (unit, UnitCommand::dfuWriteRecord).empty());
}

//==============================================================================
// What an assembler writes: configuration words after the program

TEST_F (FirmwareFixture, AnAssembledFileWithConfigurationWordsFlashesItsProgramOnly)
{
    // The assembler's file is written anew under a name that carries the unit's type, since the
    // name is checked before the contents.
    auto& unit = prepare3190 (linesOf (assembledfirmware::hexFile()), Found::inUpgradeMode, "down_3190_6.hex");

    pressFirmwareUpdate();

    EXPECT_FALSE (dialogs.texts().contains ("Firmware File Rejected"));
    const auto state = unit.getFirmwareState();
    EXPECT_TRUE (state.getErrors().isEmpty()) << state.getErrors().joinIntoString ("; ");
    EXPECT_TRUE (state.isFinished());

    // the program's bytes and nothing of the configuration records
    EXPECT_EQ (state.getWrittenImage(), assembledfirmware::expectedImage());
    // The erase has to start at the program's first address; a record at a higher configuration
    // address must not move it.
    EXPECT_EQ (state.getErasedStart(), 0x1100u);
    expectEachRecordOnceInOrder (unit, *firmware);
}

// An extended segment address whose base lies inside 64K puts the records
// after it in program memory: the unit gets them where they belong.
TEST_F (FirmwareFixture, DataUnderASegmentBaseInside64KIsFlashedWithTheRest)
{
    // Three runs at different places. The first comes before the segment record and keeps its
    // plain address; the other two are moved by the base, 0x0120 * 16 = 0x1200, so 0x0000 lands at
    // 0x1200 and 0x0010 at 0x1210.
    const std::vector<int> first { 0x11, 0x22, 0x33, 0x44 }, second { 0x55, 0x66 }, third { 0x77 };
    auto& unit = prepare3190 ({ hexRecord (0, 0x1100, first),
                                ":020000020120DB",   // segment 0x0120: base 0x1200
                                hexRecord (0, 0x0000, second), hexRecord (0, 0x0010, third),
                                ":00000001FF" }, Found::inUpgradeMode);

    pressFirmwareUpdate();

    EXPECT_FALSE (dialogs.texts().contains ("Firmware File Rejected"));
    const auto state = unit.getFirmwareState();
    EXPECT_TRUE (state.getErrors().isEmpty()) << state.getErrors().joinIntoString ("; ");
    EXPECT_TRUE (state.isFinished());

    // Written out by hand and not taken from image(), which uses the same parser as the program
    // and would repeat a mistake in the base.
    const std::map<juce::uint16, juce::uint8> expected { { 0x1100, 0x11 }, { 0x1101, 0x22 }, { 0x1102, 0x33 }, { 0x1103, 0x44 },
                                                         { 0x1200, 0x55 }, { 0x1201, 0x66 }, { 0x1210, 0x77 } };
    EXPECT_EQ (state.getWrittenImage(), expected);
    expectEachRecordOnceInOrder (unit, *firmware);
}

// A file with a DOS end-of-file mark and NUL padding after its end record,
// as older tools and copies leave them, is flashed as its records say.
TEST_F (FirmwareFixture, PaddingAfterTheEndRecordIsFlashedAsTheFileWithoutIt)
{
    const std::vector<int> bytes { 0x11, 0x22, 0x33, 0x44 };
    // The mark and the NULs stand on lines three and four, after the end record. The NULs survive
    // because the file is written from a std::string with its length, not as text that ends at the
    // first zero.
    auto& unit = prepare3190 ({ hexRecord (0, 0x1100, bytes), ":00000001FF", "\x1a", std::string (32, '\0') + "\f" },
                              Found::inUpgradeMode);

    pressFirmwareUpdate();

    EXPECT_FALSE (dialogs.texts().contains ("Firmware File Rejected"));
    const auto state = unit.getFirmwareState();
    EXPECT_TRUE (state.getErrors().isEmpty()) << state.getErrors().joinIntoString ("; ");
    EXPECT_TRUE (state.isFinished());

    const std::map<juce::uint16, juce::uint8> expected { { 0x1100, 0x11 }, { 0x1101, 0x22 }, { 0x1102, 0x33 }, { 0x1103, 0x44 } };
    EXPECT_EQ (state.getWrittenImage(), expected);
}

// NUL padding to an 8 KiB flash block with no line end, longer than any
// record line, is padding all the same.
TEST_F (FirmwareFixture, PaddingLongerThanAnyRecordLineIsFlashedAsTheFileWithoutIt)
{
    const std::vector<int> bytes { 0x11, 0x22, 0x33, 0x44 };
    auto& unit = prepare3190 ({ hexRecord (0, 0x1100, bytes), ":00000001FF" }, Found::inUpgradeMode);
    const std::string padding (8192, '\0');
    // Appended after the file has been written, because FirmwareFile would put a line end after
    // it. The file now ends in 8192 NULs with nothing behind them.
    ASSERT_TRUE (firmware->file.appendData (padding.data(), padding.size()));

    pressFirmwareUpdate();

    EXPECT_FALSE (dialogs.texts().contains ("Firmware File Rejected")) << dialogs.labelTexts().joinIntoString ("\n");
    const auto state = unit.getFirmwareState();
    EXPECT_TRUE (state.getErrors().isEmpty()) << state.getErrors().joinIntoString ("; ");
    EXPECT_TRUE (state.isFinished());

    const std::map<juce::uint16, juce::uint8> expected { { 0x1100, 0x11 }, { 0x1101, 0x22 }, { 0x1102, 0x33 }, { 0x1103, 0x44 } };
    EXPECT_EQ (state.getWrittenImage(), expected);
}

// A FIFO chosen as the firmware file is refused at once; nothing reaches the unit.
TEST_F (FirmwareFixture, AFifoChosenAsTheFirmwareFileIsRefusedWithoutWaiting)
{
    auto& unit = prepare3190 (imageLines (2), Found::running);
    // A folder of its own lets the FIFO carry a good firmware name, so the name check passes and
    // the refusal has to come from what the file is. It lies inside the fixture's folder and is
    // removed with it.
    const auto fifo = firmware->folder.getChildFile ("pipe").getChildFile ("down_3190_5.hex");
    ASSERT_TRUE (fifo.getParentDirectory().createDirectory());
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    chooseFile (fifo);
    unit.clearReceivedPackets();

    // should reading it wait for a writer all the same, one comes and goes
    // after a generous bound, so that the test ends and says so
    std::atomic<bool> over { false }, writerCame { false };
    // Waits at most 3000 * 10 ms = 30 seconds, looking every 10 ms whether the update has
    // returned. It runs beside the test because the press would block the calling thread if it did
    // wait on the FIFO.
    std::thread watchdog ([&]
    {
        for (int i = 0; i < 3000 && ! over; ++i)
            juce::Thread::sleep (10);

        if (! over)
        {
            writerCame = true;
            // Opening and closing the write end gives a blocked reader its end of file. With
            // O_NONBLOCK the open fails at once when nobody is reading, so the watchdog cannot
            // hang itself.
            const int fd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);

            if (fd >= 0)
                ::close (fd);
        }
    });

    pressFirmwareUpdate();
    // Has to come before the join, or the join would wait out the watchdog's full bound.
    over = true;
    watchdog.join();

    EXPECT_FALSE (writerCame) << "the firmware update waited for a writer of the FIFO";
    expectLastTexts ({ "Firmware File Rejected", cancelled });
    // The box must name the reason; a refusal for another cause, such as an empty file, would show
    // the same title.
    EXPECT_TRUE (dialogs.labelTexts().joinIntoString ("\n").contains ("not a regular file")) << dialogs.labelTexts().joinIntoString ("\n");
    EXPECT_FALSE (sentAnyFirmwareReport (unit));
}

//==============================================================================
// Ends before the upload: nothing reaches the unit, and the unit list is
// rebuilt with its readers

struct EarlyEnd
{
    // Put into each failure message, as the cases themselves are named by number.
    const char* what;
    juce::String fileName;
    std::vector<std::string> lines;
    juce::String declinedText;       // the question answered with No or Cancel (empty: none)
    juce::StringArray lastTexts;     // the dialogs that end the flow
    // Has a default so that rows which check only the box titles can leave it out.
    juce::String why = {};           // what a box says of a refused file
};

// Runs one early end for each row on a fresh rack and program, so no row sees what another left
// behind.
class FirmwareEarlyEnd : public FirmwareFixture,
                         public ::testing::WithParamInterface<EarlyEnd> {};

TEST_P (FirmwareEarlyEnd, SendsNothingAndRestoresTheUnitList)
{
    const auto& c = GetParam();
    auto& unit = addUnit (unitprotocol::type6460, "FW6460", 7);
    start();
    ASSERT_EQ (main->unitList.size(), 1u);
    // The reader has to be there beforehand, so that finding one afterwards shows it was restored.
    ASSERT_NE (main->roleReaders[0], nullptr);

    // Declared out here so that the file stays on disk until the end of the test; its destructor
    // deletes the folder.
    std::unique_ptr<FirmwareFile> file;

    if (c.fileName.isEmpty())
    {
        // An empty File stands for a chooser that was closed without a choice.
        main->firmwareFileChooser = [] { return juce::File(); };
    }
    else
    {
        file = std::make_unique<FirmwareFile> (c.fileName, c.lines);
        chooseFile (file->file);
    }

    // Answers -1, for No or Cancel, to the one question named by the row and 1 to the others, so
    // the flow runs on to the point the row is about.
    dialogs.answerFor = [&c] (const juce::String& text) { return text == c.declinedText ? -1 : 1; };

    pressFirmwareUpdate();

    const auto texts = dialogs.texts();
    ASSERT_GE (texts.size(), c.lastTexts.size()) << c.what;
    // Compares from the end backwards: with five texts and two expected, indices 3 and 4 are
    // checked. The questions before them differ from row to row and are left open.
    for (int i = 0; i < c.lastTexts.size(); ++i)
        EXPECT_EQ (texts[texts.size() - c.lastTexts.size() + i], c.lastTexts[i]) << c.what;

    const auto labels = dialogs.labelTexts().joinIntoString ("\n");
    EXPECT_TRUE (labels.contains (c.why)) << c.what << ": " << labels;

    EXPECT_FALSE (sentAnyFirmwareReport (unit)) << c.what;
    EXPECT_FALSE (unit.isInFirmwareUpgradeMode());
    EXPECT_FALSE (hid::isDeviceSlotOpen (hid::sharedSlot));

    // discovery gives the unit back its tile and its reader
    ASSERT_TRUE (pumpUntil ([&] { return main->unitList.size() == 1 && main->roleReaders[0] != nullptr; })) << c.what;
    // One tile again, so the rebuilt list has not added a second one for the same unit.
    EXPECT_EQ (visibleTiles(), 1);
}

INSTANTIATE_TEST_SUITE_P (Cases, FirmwareEarlyEnd, ::testing::Values (
    EarlyEnd { "no file chosen", {}, {}, {}, { cancelled } },
    EarlyEnd { "not a firmware name", "firmware.hex", imageLines (2), {},
               { "Unexpected Filename", cancelled } },
    EarlyEnd { "firmware of another type", "down_3190_5.hex", imageLines (2), {},
               { "Firmware File Does Not Match The Attached Rack", cancelled } },
    EarlyEnd { "model question declined", "down_6460_8.hex", imageLines (2),
               "Filename Indicates 6460 Version 8 Firmware Selected", { cancelled } },
    EarlyEnd { "last question declined", "down_6460_8.hex", imageLines (2), bricking, { cancelled } },
    EarlyEnd { "record with a bad checksum", "down_6460_8.hex",
               { hexRecord (0, 0x1100, { 1, 2, 3, 4 }).substr (0, 17) + "00", ":00000001FF" }, {},
               { "Firmware File Rejected", cancelled } },
    EarlyEnd { "data only under an extended address", "down_6460_8.hex",
               { hexRecord (4, 0, { 0x00, 0x01 }), hexRecord (0, 0x1100, { 1, 2, 3, 4 }), ":00000001FF" }, {},
               { "Firmware File Rejected", cancelled } },
    EarlyEnd { "data record too long for a report", "down_6460_8.hex",
               { hexRecord (0, 0x1100, std::vector<int> (20, 0x5A)), ":00000001FF" }, {},
               { "Firmware File Rejected", cancelled } },
    EarlyEnd { "records that overlap", "down_6460_8.hex",
               { hexRecord (0, 0x1100, { 1, 2, 3, 4 }), hexRecord (0, 0x1102, { 5 }), ":00000001FF" }, {},
               { "Firmware File Rejected", cancelled } },
    EarlyEnd { "file larger than any file of a 64K image", "down_6460_8.hex",
               std::vector<std::string> (80000, hexRecord (0, 0x1100, { 1, 2, 3, 4 })), {},
               { "Firmware File Rejected", cancelled } },
    EarlyEnd { "image too large for one erase", "down_6460_8.hex",
               { hexRecord (0, 0x1100, { 1 }), hexRecord (0, 0xF000, { 2 }), ":00000001FF" }, {},
               { "Firmware File Rejected", cancelled } },
    EarlyEnd { "no end-of-file record (a download cut short)", "down_6460_8.hex",
               { hexRecord (0, 0x1100, { 1, 2, 3, 4 }), hexRecord (0, 0x1104, { 5, 6 }) }, {},
               { "Firmware File Rejected", cancelled }, "The file ends early" },
    EarlyEnd { "program past 0xFFFF under extended linear address 1", "down_6460_8.hex",
               { hexRecord (0, 0x1100, { 1, 2, 3, 4 }), hexRecord (4, 0, { 0x00, 0x01 }), hexRecord (0, 0x0000, { 5, 6 }),
                 ":00000001FF" }, {},
               { "Firmware File Rejected", cancelled }, "Line 3 puts data at 0x010000" },
    EarlyEnd { "a record wrapping past 0xFFFFFFFF to 0x0008", "down_6460_8.hex",
               { ":0411000001020304E1", ":02000004FFFFFC", ":10FFF8000909090909090909090909090909090969", ":00000001FF" }, {},
               { "Firmware File Rejected", cancelled }, "Line 3 runs past address 0xFFFFFFFF" },
    EarlyEnd { "two files joined", "down_6460_8.hex",
               { hexRecord (0, 0x1100, { 1, 2, 3, 4 }), ":00000001FF", hexRecord (0, 0x1200, { 5, 6 }), ":00000001FF" }, {},
               { "Firmware File Rejected", cancelled }, "Line 3 holds data after the end-of-file record" },
    EarlyEnd { "a record after 8,192 NULs of padding", "down_6460_8.hex",
               { hexRecord (0, 0x1100, { 1, 2, 3, 4 }), ":00000001FF", std::string (8192, '\0'), hexRecord (0, 0x1200, { 5, 6 }) }, {},
               { "Firmware File Rejected", cancelled }, "Line 4 holds data after the end-of-file record" }),
    [] (const auto& info) { return "case" + std::to_string (info.index); });

TEST_F (FirmwareFixture, TwoUnitsAttachedAsksAgainUntilCancelled)
{
    // Two units of different types, so the update cannot tell which one is meant and must not pick
    // one.
    addUnit (unitprotocol::type3190, "FW1", 4);
    addUnit (unitprotocol::type6430, "FW2", 2);
    start();

    int asked = 0;
    dialogs.answerFor = [&asked] (const juce::String& text)
    {
        if (text != "Multiple racks found")
            return 1;

        // Calls one and two return OK and the third returns Cancel, which gives the three boxes
        // expected below. The rack is unchanged in between, so OK alone must not let the flow
        // pass.
        return ++asked < 3 ? 1 : -1;   // OK twice, changing nothing, then Cancel
    };

    pressFirmwareUpdate();

    EXPECT_EQ (dialogs.texts(), (juce::StringArray { areYouSure, "Multiple racks found",
                                                           "Multiple racks found", "Multiple racks found" }));
    // Looks at both units: a report sent to either would mean that the flow had chosen one.
    for (int i = 0; i < rack->getNumUnits(); ++i)
        EXPECT_FALSE (sentAnyFirmwareReport (*rack->getUnit (i)));
}

TEST_F (FirmwareFixture, DecliningTheFirstQuestionKeepsTheReaders)
{
    addUnit (unitprotocol::type6460, "FW6460", 7);
    start();
    // Declines whatever is asked, so a second question would show up as an extra text.
    dialogs.answerFor = [] (const juce::String&) { return -1; };

    pressFirmwareUpdate();

    EXPECT_EQ (dialogs.texts(), (juce::StringArray { areYouSure }));
    // Checked straight after the press without waiting for discovery: at this point the flow must
    // not have closed the readers yet, so there is nothing to rebuild.
    EXPECT_NE (main->roleReaders[0], nullptr);
    EXPECT_EQ (main->unitList.size(), 1u);
}

//==============================================================================
// The firmware chooser gets a folder that is there, so it starts with an
// empty file name and not with the name of a folder that is missing.

namespace
{
    /** What the chooser of browseForFileToOpen shows for a start folder:
        that folder, with no file name typed in. */
    void expectOpenChooserShows (const juce::File& start, const juce::File& expected, const char* what)
    {
        EXPECT_EQ (start.getFullPathName(), expected.getFullPathName()) << what;

        // Built directly and not shown, which is enough to see which folder it settles on and
        // whether it took part of the path for a file name.
        StoreChooser chooser (StoreChooser::Mode::open, start, "*.hex", {}, {});
        EXPECT_EQ (chooser.getFolder().getFullPathName(), expected.getFullPathName()) << what;
        EXPECT_TRUE (chooser.nameBox.isEmpty()) << what << ": no file name typed in";
    }
}

TEST (FirmwareChooser, FromTheBuildTreeStartsWhereTheStoreChooserFallsBack)
{
    // Has to exist before the documents folder is looked up, so that the lookup lands in the
    // scratch home.
    harness::ScratchHome home;
    const juce::File install (VeskRecall::installFolderPath ({}));
    ASSERT_FALSE (install.exists()) << "the test runs from the build tree, without " << install.getFullPathName();

    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // Guards the recursive delete below: if the lookup gave a folder outside the scratch home, the
    // test stops here and does not wipe it.
    ASSERT_TRUE (documents.isAChildOf (home.folder));

    struct Case { const char* what; bool documentsThere; juce::File expected; };

    // The first case recreates the folder after the delete; the second leaves it missing, so the
    // home folder itself is expected.
    for (const auto& c : { Case { "documents", true, documents }, Case { "home, with no documents folder", false, home.folder } })
    {
        documents.deleteRecursively();

        if (c.documentsThere)
        {
            ASSERT_TRUE (documents.createDirectory());
        }

        expectOpenChooserShows (VeskRecall::firmwareChooserFolder(), c.expected, c.what);
    }
}

// Installed, the chooser starts in the install folder: a copy of this test
// program in a scratch prefix (<prefix>/bin beside <prefix>/share/VeskRecall)
// runs this test again, and there finds the folder.
TEST (FirmwareChooser, InstalledStartsInTheInstallFolder)
{
    const juce::File install (VeskRecall::installFolderPath ({}));

    // True in the copy started below, and in a test program that is installed itself. The return
    // keeps that run from making further copies.
    if (install.isDirectory())
    {
        harness::ScratchHome home;
        expectOpenChooserShows (VeskRecall::firmwareChooserFolder(), install, "the install folder");
        return;
    }

    harness::ScratchFolder prefix ("vesk-prefix");
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto copy = prefix.folder.getChildFile ("bin").getChildFile (self.getFileName());
    ASSERT_TRUE (copy.getParentDirectory().createDirectory());
    ASSERT_TRUE (self.copyFileTo (copy) && copy.setExecutePermission (true));
    // Decides which branch the copy takes: with this folder beside its bin folder it finds the
    // install folder. It has to be in place before the copy starts.
    ASSERT_TRUE (prefix.folder.getChildFile ("share").getChildFile ("VeskRecall").createDirectory());

    juce::ChildProcess run;
    ASSERT_TRUE (run.start (juce::StringArray { copy.getFullPathName(),
                                                "--gtest_filter=FirmwareChooser.InstalledStartsInTheInstallFolder" }));
    // Reads until the copy closes its output, so the copy cannot stall on a full pipe and has
    // ended its run before its exit code is asked for.
    const auto output = run.readAllProcessOutput();

    EXPECT_EQ (run.getExitCode(), 0u) << output;
    // An exit code of 0 is not enough, as a filter that matches no test gives 0 as well; the line
    // shows that one test ran and passed.
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
}

//==============================================================================
// The chosen file's path is read as the UTF-8 it is: a folder named in
// letters beyond ASCII holds a firmware file like any other, and a path that
// is not UTF-8 (the chooser lists any name the system has) is refused with
// the reason before anything reaches the unit.
TEST_F (FirmwareFixture, AFileInAFolderNamedBeyondAsciiIsUpdatedFrom)
{
    auto& unit = addUnit (unitprotocol::type3190, "FW3190", 4);
    unit.setVersionAfterUpgrade (5);
    start();

    FirmwareFile file ("down_3190_5.hex", imageLines (12));
    // Holds a two-byte and a three-byte UTF-8 sequence and a space. CharPointer_UTF8 is needed
    // because a plain char literal is taken as ASCII. The name has no "_", which would change the
    // version read from the path.
    const auto folder = file.folder.getChildFile (juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xe2\x82\xac")));
    ASSERT_TRUE (folder.createDirectory());
    const auto chosen = folder.getChildFile ("down_3190_5.hex");
    // A copy, so the original stays available for comparing the image.
    ASSERT_TRUE (file.file.copyFileTo (chosen));
    chooseFile (chosen);
    unit.clearReceivedPackets();

    pressFirmwareUpdate();

    EXPECT_EQ (dialogs.journal(), wholeUpdateOf3190) << dialogs.labelTexts().joinIntoString ("\n");
    EXPECT_EQ (unit.getFirmwareState().getWrittenImage(), file.image());
}

TEST_F (FirmwareFixture, AChosenPathThatIsNotUtf8IsRefusedWithTheReason)
{
    auto& unit = prepare3190 (imageLines (2), Found::running);

    // Three ways of not being UTF-8: a lead byte with nothing after it, a three-byte sequence cut
    // after two, and a byte that UTF-8 does not use. In the path each is followed by "/", which
    // cannot continue a sequence.
    for (const std::string bad : { "\xe0", "\xe2\x82", "\xff" })
    {
        // a folder of that name holding a good file
        const auto folder = firmware->folder.getFullPathName().toStdString() + "/fw" + bad;
        // Put together as raw bytes and used with system calls, so that the name on disk holds
        // exactly these bytes and has not gone through a juce::String.
        const auto path = folder + "/down_3190_5.hex";
        SCOPED_TRACE (utf8text::escaped (path));
        ASSERT_EQ (::mkdir (folder.c_str(), 0700), 0);
        // A hard link gives the good file a second name under the bad folder. Name and contents
        // are fine, so only the folder's bytes can be the cause of the refusal.
        ASSERT_EQ (::link (firmware->file.getFullPathName().toRawUTF8(), path.c_str()), 0);

        // as the framework's chooser hands such a name back
        chooseFile (juce::File (juce::String (juce::CharPointer_UTF8 (path.data()), juce::CharPointer_UTF8 (path.data() + path.size()))));
        // Both are cleared in each round, so that boxes and packets of the round before cannot
        // satisfy the checks.
        unit.clearReceivedPackets();
        dialogs.clear();

        pressFirmwareUpdate();

        expectLastTexts ({ "Firmware File Rejected", cancelled });
        EXPECT_TRUE (dialogs.labelTexts().joinIntoString ("\n").contains ("\"" + utf8text::escaped (path) + "\" is not valid UTF-8"))
            << dialogs.labelTexts().joinIntoString ("\n");
        EXPECT_FALSE (sentAnyFirmwareReport (unit));

        ::unlink (path.c_str());
        ::rmdir (folder.c_str());
    }
}

// The firmware chooser is the program's own too: a folder whose name is not
// UTF-8 is listed escaped and refused with the reason, never opened as
// another (the framework's chooser also writes past a buffer listing it).
TEST (FirmwareChooser, AFolderWhoseNameIsNotUtf8IsRefused)
{
    harness::ScratchHome home;
    const auto documents = home.folder.getChildFile ("Documents");
    ASSERT_TRUE (documents.createDirectory());
    // The escape ends after E0 because "r" is not a hex digit, so the name is the five bytes s, t,
    // 0xE0, r, e.
    const std::string bad = documents.getFullPathName().toStdString() + "/st\xE0re";
    ASSERT_EQ (::mkdir (bad.c_str(), 0755), 0);

    VeskRecall main (nullptr);
    // Keeps a scan from starting while the message loop runs for the chooser, where its boxes
    // would mix with the ones checked here.
    main.stopTimer (VeskRecall::scanTimerId);

    harness::ModalAnswerer answerer;
    // Remembers which chooser has been driven and turns null when that one is deleted, so it
    // cannot be mistaken for a later component at the same address.
    juce::Component::SafePointer<StoreChooser> driven;
    juce::File folderAfter;

    // Called for each modal component that comes up: the chooser is driven once, and other boxes,
    // such as the refusal, are closed with 1.
    answerer.handle = [&] (juce::Component& modal)
    {
        auto* window = dynamic_cast<juce::DialogWindow*> (&modal);
        auto* chooser = window != nullptr ? dynamic_cast<StoreChooser*> (window->getContentComponent()) : nullptr;

        if (chooser == nullptr)
        {
            modal.exitModalState (1);
            return;
        }

        if (chooser == driven.getComponent())
            return;     // back in front after its box

        driven = chooser;
        // Put off to the message loop, so that this handler returns first. The Return key below
        // may bring up a box, which needs the handler again.
        juce::MessageManager::callAsync ([&, safe = juce::Component::SafePointer<StoreChooser> (chooser)]
        {
            // The chooser can be gone by the time the call runs.
            if (safe == nullptr)
                return;

            const auto& entries = safe->getEntries();

            for (size_t i = 0; i < entries.size(); ++i)
                if (entries[i].bytes == "st\xE0re")
                    safe->list.selectRow ((int) i);

            // Return on the selected row tries to open the folder. The folder is read afterwards,
            // to see that the chooser has not moved, and Cancel then ends the browse.
            safe->list.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            folderAfter = safe->getFolder();
            safe->cancelButton.onClick();
        });
    };

    // Returns once the chooser has been cancelled, so the values filled in by the callbacks can be
    // read from here on.
    EXPECT_EQ (main.browseForFirmwareFile(), juce::File());
    // Still empty if the callback did not run, which means that no StoreChooser came up to be
    // driven.
    ASSERT_NE (folderAfter, juce::File()) << "no chooser of the program's own";
    EXPECT_EQ (folderAfter, documents);

    auto said = answerer.texts();
    // Leaves only the boxes that carry a text, so the comparison below sees the refusal and
    // nothing else.
    said.removeEmptyStrings();
    ASSERT_EQ (said, juce::StringArray ("Firmware File Rejected"));

    const auto labels = answerer.labelTexts().joinIntoString ("|");
    // The name is shown with a backslash and "xE0" as plain characters, hence the doubled
    // backslash here.
    EXPECT_TRUE (labels.contains ("\"st\\xE0re\" cannot be opened: its name is not valid UTF-8")) << labels;
}
