/*
 * Plays the receiving side of a firmware upload for a simulated unit and judges how well the
 * sender kept to the protocol. An erase opens a range, empties the image and restarts the
 * counters, and the data reports that follow are checked against that state before their bytes are
 * stored. Objections collect as text in errors and don't stop the session, so one run can show
 * several mistakes.
 */
#include "sim/SimFirmwareMode.h"
#include "units/HexFile.h"
#include "units/UnitProtocol.h"

namespace
{
    constexpr int reportSize = HexFile::reportSize;
    constexpr int eraseBlockSize = 64;
    constexpr int maxDataBytes = 16;

    juce::String hex (juce::uint32 value)
    {
        return "0x" + juce::String::toHexString ((int) value).toUpperCase();
    }
}

void SimFirmwareMode::reset()
{
    *this = {};
}

std::vector<juce::uint8> SimFirmwareMode::handleReport (const juce::uint8* report, int length)
{
    if (length < reportSize)
    {
        errors.add ("a report of " + juce::String (length) + " bytes");
        return {};
    }

    switch ((UnitCommand) report[1])
    {
        case UnitCommand::dfuControl:
            if (report[3] != 0x80)
                return {};   // the entry request again: already here

            erase (report);
            return { report[1], 0x00, report[5], report[7], report[8] };

        case UnitCommand::dfuWriteRecord:
            writeRecord (report);
            return { report[1], report[2], report[3], report[5], 0x00 };

        case UnitCommand::dfuFinish:
            finished = true;
            return {};

        default:
            errors.add ("an unexpected command " + juce::String (report[1]));
            return {};
    }
}

void SimFirmwareMode::erase (const juce::uint8* report)
{
    ++numEraseRequests;

    const auto blocks = (juce::uint32) report[5];
    // Addresses come low byte first: bytes 7 and 8 holding 0x00 and 0x11 give 0x1100.
    const auto start = (juce::uint32) (report[7] | (report[8] << 8));

    if (start < bootAreaEnd)
        errors.add ("an erase from " + hex (start) + " reaching into the boot area");

    erasedStart = start;
    // The end is cut off at 64K: 255 blocks from 0xF000 would reach 0x12FC0, so the range ends at
    // 0x10000.
    erasedEnd = juce::jmin ((juce::uint32) 0x10000, start + blocks * (juce::uint32) eraseBlockSize);
    written.clear();

    // each upload numbers its reports afresh
    nextCounterA = 0x00;
    nextCounterB = 0x80;
}

void SimFirmwareMode::writeRecord (const juce::uint8* report)
{
    ++numDataReports;
    const auto where = "the data report at " + hex ((juce::uint32) (report[7] | (report[8] << 8)));

    if (report[2] != nextCounterA || report[3] != nextCounterB)
        errors.add (where + " has counters " + hex (report[2]) + "/" + hex (report[3])
                      + " instead of " + hex (nextCounterA) + "/" + hex (nextCounterB));

    // Counts on from what came, not from what was expected, so one skipped report gives one error
    // instead of one for each report after it. The cast wraps 0xFF to 0x00.
    nextCounterA = (juce::uint8) (report[2] + 1);
    nextCounterB = (juce::uint8) (report[3] + 1);

    if (erasedEnd == 0)
    {
        errors.add (where + " came before any erase");
        return;
    }

    const int count = report[5];

    // Must come before the sum: 16 data bytes fill 10 to 25, and byte 26 holds the sum itself.
    if (count > maxDataBytes)
    {
        errors.add (where + " declares " + juce::String (count) + " data bytes");
        return;
    }

    juce::uint8 sum = 0;

    for (int i = 0; i < count; ++i)
        sum = (juce::uint8) (sum + report[10 + i]);

    if (sum != report[26])
    {
        errors.add (where + " has a wrong sum");
        return;
    }

    const auto address = (juce::uint32) (report[7] | (report[8] << 8));

    // The end is worked out in 32 bits, so a record near 0xFFFF can't wrap round and pass as a low
    // address.
    if (address < erasedStart || address + (juce::uint32) count > erasedEnd)
    {
        errors.add (where + " lies outside the erased range");
        return;
    }

    for (int i = 0; i < count; ++i)
    {
        const auto at = (juce::uint16) (address + (juce::uint32) i);

        // flash takes one write per erase
        if (! written.emplace (at, report[10 + i]).second)
            errors.add (where + " writes " + hex (at) + " a second time");
    }
}
