/*
 * Checks how HexFile turns an Intel HEX firmware file into records, and records into the reports
 * sent to a unit. Tests write hex lines to a fixture file, construct a HexFile on its path, which
 * reads it at once, and compare the problem, the kept records and the address range. Two
 * parameterised suites carry the reading rules: oddities that are read, and faults that refuse the
 * file whole. Report tests prefill a buffer, let a builder write over it and compare the bytes.
 */
#include "HexTestSupport.h"
#include "AssembledFirmware.h"

#include <array>
#include <atomic>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace hextest;

namespace
{
    using Report = std::array<juce::uint8, HexFile::reportSize>;

    // The value stands in every byte before a builder runs, so a byte the builder leaves unwritten
    // shows up in a comparison; a zeroed buffer would hide it.
    Report filled (juce::uint8 value)
    {
        Report r;
        r.fill (value);
        return r;
    }
}

//==============================================================================
TEST (HexFile, SampleImageGivesItsRangeBlockCountAndEraseRequest)
{
    // The records start at each 16th address, both ends included, so 0x1100 to 0x1FF0 gives 0xEF0
    // / 16 + 1 = 240 of them.
    HexFixtureFile f (imageLines (0x1100, 0x1FF0));
    HexFile hex (f.path());

    ASSERT_TRUE (hex.getProblem().isEmpty()) << hex.getProblem();
    EXPECT_EQ (hex.records.size(), 240u);
    EXPECT_EQ (hex.minAddress, 0x1100);
    // maxAddress is the start of the highest record, not its last byte: this image ends at 0x1FFF.
    EXPECT_EQ (hex.maxAddress, 0x1FF0);
    // Blocks are 64 bytes: (0x1FF0 - 0x1100 + 16) >> 6 is 3840 / 64 = 60, and one is added, so an
    // image that fills 60 blocks exactly still asks for 61.
    EXPECT_EQ (hex.getEraseBlockCount(), 61);

    auto erase = filled (0xAA);   // the builder clears what it doesn't set
    hex.buildRangeCommand (erase.data());

    // All zero to begin with, so the comparison also demands zeros in the bytes not named here.
    // Byte 5 holds the block count, bytes 7 and 8 the start address, low byte first: 0x1100 is
    // 0x00, 0x11.
    Report expected {};
    expected[1] = 0x0B;
    expected[3] = 0x80;
    expected[5] = 61;
    expected[7] = 0x00;
    expected[8] = 0x11;
    EXPECT_EQ (erase, expected);

    // file order, handed out from the first
    for (int i = 0; i < 240; ++i)
        ASSERT_EQ (hex.nextHexRecord().address, 0x1100 + 16 * i);
}

TEST (HexFile, EntryRequestDependsOnNoImage)
{
    // Called on the class with no HexFile made, so the request can be built before any file is
    // read. It shares 0x0B in byte 1 with the erase request.
    auto request = filled (0x55);
    HexFile::buildDfuRequest (request.data());

    Report expected {};
    expected[1] = 0x0B;
    expected[4] = 0xFF;
    EXPECT_EQ (request, expected);
}

TEST (HexFile, BootAreaBelow0x1100IsNotKept)
{
    // Both sides of the boundary are covered: the record at 0x10F0 ends at 0x10FF, and 0x1100 is
    // the first address kept. Boot records are dropped, not refused.
    HexFixtureFile f ({ dataRecord (0x10E0, bytesFor (0x10E0)),
                        dataRecord (0x10F0, bytesFor (0x10F0)),
                        dataRecord (0x1100, bytesFor (0x1100)),
                        dataRecord (0x1110, bytesFor (0x1110)),
                        endOfFile });
    HexFile hex (f.path());

    ASSERT_EQ (hex.records.size(), 2u) << hex.getProblem();
    EXPECT_EQ (hex.records[0].address, 0x1100);
    // The range follows the kept records alone. Were the boot area counted, minAddress would be
    // 0x10E0 and the erase request, which starts at minAddress, would reach into it.
    EXPECT_EQ (hex.minAddress, 0x1100);
    EXPECT_EQ (hex.maxAddress, 0x1110);
}

TEST (HexFile, DataReportCarriesCountersAddressDataAndSum)
{
    std::vector<int> bytes;
    for (int i = 0; i < 16; ++i)
        bytes.push_back (i * 0x11);

    const auto line = dataRecord (0x2340, bytes);
    const auto record = HexFile::parseHexLine (line);

    EXPECT_EQ (record.line, line);
    EXPECT_EQ (record.byteCount, 16);
    EXPECT_EQ (record.address, 0x2340);
    EXPECT_EQ (record.recordType, 0);

    struct Case { juce::uint8 a, b; };

    // The counters go into bytes 2 and 3 as given. All three pairs expect the same sum, so the
    // counters take no part in it.
    for (auto c : { Case { 0x00, 0x80 }, Case { 0x80, 0x00 }, Case { 0xFF, 0x7F } })
    {
        auto report = filled (0xEE);
        HexFile::buildWritePacket (record, c.a, c.b, report.data());

        Report expected {};
        expected[1] = 0x0C;
        expected[2] = c.a;
        expected[3] = c.b;
        expected[5] = 16;
        expected[7] = 0x40;
        expected[8] = 0x23;
        for (int i = 0; i < 16; ++i)
            expected[(size_t) (10 + i)] = (juce::uint8) (i * 0x11);
        // The sum is of the data bytes alone, kept to eight bits: 0x11 * (0 + 1 + ... + 15) = 0x11
        // * 120 = 2040 = 0x7F8, so 0xF8. Adding the length or the address would change it.
        expected[26] = 0xF8;

        EXPECT_EQ (report, expected) << "counters " << (int) c.a << "/" << (int) c.b;
    }
}

TEST (HexFile, ShortRecordLeavesTheRestOfTheReportZero)
{
    const auto record = HexFile::parseHexLine (dataRecord (0x1200, { 0x01, 0x02, 0x03 }));
    // With 0x77 in the buffer beforehand, bytes 13 to 25 read zero only if the builder clears
    // them; otherwise stale bytes would go out with a short record.
    auto report = filled (0x77);
    HexFile::buildWritePacket (record, 1, 2, report.data());

    EXPECT_EQ (report[5], 3);
    EXPECT_EQ (report[10], 1);
    EXPECT_EQ (report[12], 3);
    for (size_t i = 13; i < 26; ++i)
        EXPECT_EQ (report[i], 0) << "byte " << i;
    EXPECT_EQ (report[26], 6);
}

//==============================================================================
// Files that are read as their records say, not refused

struct AcceptedCase
{
    const char* what;
    std::vector<std::string> lines;
    // Empty where the text carries its own line ends, so that the file can stop exactly where the
    // case needs it, with nothing after the padding.
    std::string lineEnd;
    size_t records;
};

class HexFileAccepts : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P (HexFileAccepts, ReadsTheDataRecords)
{
    const auto& c = GetParam();
    HexFixtureFile f (c.lines, c.lineEnd);
    HexFile hex (f.path());

    EXPECT_TRUE (hex.getProblem().isEmpty()) << hex.getProblem();
    // Must be an ASSERT: the checks after it read records[0], which an empty vector does not have.
    // Each case therefore expects at least one record, and its first kept one holds the pattern
    // for 0x1100.
    ASSERT_EQ (hex.records.size(), c.records);
    const auto bytes = bytesFor (0x1100);
    EXPECT_EQ (hex.records[0].data, std::vector<juce::uint8> (bytes.begin(), bytes.end()));
    // Case is ignored so that the lower-case file may keep its own digits. The blank-filled record
    // must match too, so trailing blanks are gone from the stored line.
    EXPECT_TRUE (juce::String (hex.records[0].line).equalsIgnoreCase (juce::String (dataRecord (0x1100, bytesFor (0x1100)))))
        << hex.records[0].line;   // no '\r' kept
}

// Several cases sit on maxLineLength and one past it: a longer line is refused before the end
// record, but padding after it may run to several times that length. Strings with NULs inside are
// built with a count, since a plain literal would stop at the first NUL. Test names may hold no
// blanks, so a case is named by its position from 0: case2 is the lower-case file, and an entry
// put in front renumbers the rest.
INSTANTIATE_TEST_SUITE_P (Variants, HexFileAccepts, ::testing::Values (
    AcceptedCase { "CRLF line ends", imageLines (0x1100, 0x1130), "\r\n", 4 },
    // the longest line read whole: a record and blanks to its end, before the end record
    AcceptedCase { "a record filled with blanks to the longest line",
                   { dataRecord (0x1100, bytesFor (0x1100)) + std::string (HexFile::maxLineLength - dataRecord (0x1100, bytesFor (0x1100)).size(), ' '),
                     endOfFile }, "\n", 1 },
    AcceptedCase { "lower-case digits",
                   { juce::String (dataRecord (0x1100, bytesFor (0x1100))).toLowerCase().toStdString(), endOfFile }, "\n", 1 },
    AcceptedCase { "extended linear address 0 and a start address",
                   { record (0x04, 0, { 0x00, 0x00 }), dataRecord (0x1100, bytesFor (0x1100)),
                     record (0x05, 0, { 0x00, 0x00, 0x11, 0x00 }), endOfFile }, "\n", 1 },
    AcceptedCase { "blank lines, and blank lines and blanks after the end record",
                   { "", dataRecord (0x1100, bytesFor (0x1100)), "   ", endOfFile + "  \t", "", " \t ", "\r" }, "\n", 1 },
    AcceptedCase { "upper extended address for config bits beyond the image",
                   { dataRecord (0x1100, bytesFor (0x1100)), record (0x04, 0, { 0x00, 0x30 }), endOfFile }, "\n", 1 },
    AcceptedCase { "configuration words left out, and back at extended address 0 the data counts again",
                   { record (0x04, 0, { 0x00, 0x30 }), dataRecord (0x0000, bytesFor (0x7777)),
                     record (0x04, 0, { 0x00, 0x00 }), dataRecord (0x1100, bytesFor (0x1100)), endOfFile }, "\n", 1 },
    AcceptedCase { "extended segment address 0",
                   { record (0x02, 0, { 0x00, 0x00 }), dataRecord (0x1100, bytesFor (0x1100)), endOfFile }, "\n", 1 },
    // what follows the end record in files that went through other tools
    AcceptedCase { "a DOS end-of-file mark after the end record",
                   { dataRecord (0x1100, bytesFor (0x1100)) + "\n" + endOfFile + "\n\x1a" }, "", 1 },
    AcceptedCase { "NUL padding after the end record",
                   { dataRecord (0x1100, bytesFor (0x1100)) + "\n" + endOfFile + "\n" + std::string (64, '\0') }, "", 1 },
    AcceptedCase { "a form feed after the end record",
                   { dataRecord (0x1100, bytesFor (0x1100)), endOfFile, "\f" }, "\n", 1 },
    AcceptedCase { "CRLF lines of mixed padding after the end record",
                   { dataRecord (0x1100, bytesFor (0x1100)), endOfFile, std::string ("\0\0 \f\x1a\t", 6), "\x1a" }, "\r\n", 1 },
    // padding longer than any record line: NULs to a flash block, with no line end
    AcceptedCase { "4,094 NULs after the end record, the longest line before it",
                   { dataRecord (0x1100, bytesFor (0x1100)) + "\n" + endOfFile + "\n" + std::string (HexFile::maxLineLength, '\0') }, "", 1 },
    AcceptedCase { "4,095 NULs after the end record, one past the longest line before it",
                   { dataRecord (0x1100, bytesFor (0x1100)) + "\n" + endOfFile + "\n" + std::string (HexFile::maxLineLength + 1, '\0') }, "", 1 },
    AcceptedCase { "8,192 NULs after the end record",
                   { dataRecord (0x1100, bytesFor (0x1100)) + "\n" + endOfFile + "\n" + std::string (8192, '\0') }, "", 1 },
    AcceptedCase { "8,192 NULs and a DOS end-of-file mark after the end record, with a line end",
                   { dataRecord (0x1100, bytesFor (0x1100)), endOfFile, std::string (8192, '\0') + "\x1a" }, "\r\n", 1 },
    AcceptedCase { "padding lines of several times the longest record line after the end record",
                   { dataRecord (0x1100, bytesFor (0x1100)), endOfFile, std::string (3 * HexFile::maxLineLength + 7, '\0'),
                     std::string (HexFile::maxLineLength * 2, ' '), "\f" }, "\n", 1 },
    // padding glued to the end record: a file without a last line end, and
    // a 0x1A or NULs appended to it
    AcceptedCase { "a DOS end-of-file mark glued to the end record",
                   { dataRecord (0x1100, bytesFor (0x1100)) + "\n" + endOfFile + "\x1a" }, "", 1 },
    AcceptedCase { "100 NULs glued to the end record",
                   { dataRecord (0x1100, bytesFor (0x1100)) + "\n" + endOfFile + std::string (100, '\0') }, "", 1 },
    AcceptedCase { "5,000 NULs glued to the end record, longer than the longest line",
                   { dataRecord (0x1100, bytesFor (0x1100)) + "\n" + endOfFile + std::string (5000, '\0') }, "", 1 },
    AcceptedCase { "a form feed glued to the end record",
                   { dataRecord (0x1100, bytesFor (0x1100)) + "\n" + endOfFile + "\f" }, "", 1 },
    AcceptedCase { "a CR and a DOS end-of-file mark glued to the end record",
                   { dataRecord (0x1100, bytesFor (0x1100)) + "\r\n" + endOfFile + "\r\x1a" }, "", 1 },
    AcceptedCase { "a CR and NULs glued to the end record",
                   { dataRecord (0x1100, bytesFor (0x1100)) + "\r\n" + endOfFile + "\r" + std::string (100, '\0') }, "", 1 },
    AcceptedCase { "glued padding, then lines of padding",
                   { dataRecord (0x1100, bytesFor (0x1100)), endOfFile + "\x1a", std::string (64, '\0'), "\f" }, "\r\n", 1 },
    AcceptedCase { "NULs glued to the end record filling the longest line",
                   { dataRecord (0x1100, bytesFor (0x1100)),
                     endOfFile + std::string ((size_t) HexFile::maxLineLength - endOfFile.size(), '\0') }, "\n", 1 },
    AcceptedCase { "NULs glued to the end record one past the longest line",
                   { dataRecord (0x1100, bytesFor (0x1100)),
                     endOfFile + std::string ((size_t) HexFile::maxLineLength + 1 - endOfFile.size(), '\0') }, "\n", 1 }),
    [] (const auto& info) { return "case" + std::to_string (info.index); });

TEST (HexFile, LastLineWithoutLineEndIsRead)
{
    // The file's last byte is the end record's last digit. If the reader took only lines closed by
    // a line end, the end record would be lost and the file refused as ending early.
    HexFixtureFile f ({ dataRecord (0x1100, bytesFor (0x1100)) + "\n" + dataRecord (0x1110, bytesFor (0x1110)) + "\n" + endOfFile }, "");
    HexFile hex (f.path());

    ASSERT_EQ (hex.records.size(), 2u) << hex.getProblem();
    EXPECT_EQ (hex.maxAddress, 0x1110);
}

//==============================================================================
// Files a unit must never get: refused whole, before anything is sent

struct RefusedCase
{
    const char* what;
    std::vector<std::string> lines;
    const char* expectedWords;
};

class HexFileRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P (HexFileRefuses, WithAReasonAndNoRecords)
{
    const auto& c = GetParam();
    HexFixtureFile f (c.lines);
    HexFile hex (f.path());

    EXPECT_TRUE (hex.records.empty()) << c.what;
    EXPECT_TRUE (hex.getProblem().contains (c.expectedWords)) << c.what << ": " << hex.getProblem();
    // The lowest address starts at the top and the highest at 0, so min above max means an empty
    // range. It must read so even when good records came before the fault.
    EXPECT_EQ (hex.minAddress, 0xFFFF);
    EXPECT_EQ (hex.maxAddress, 0);
}

namespace
{
    // Swaps the last digit for another hex digit, 0 for 1 and anything else for 0, so only the
    // checksum is wrong. The line must not be empty, and must end in its checksum, without a line
    // end.
    std::string withWrongChecksum (std::string line)
    {
        line.back() = line.back() == '0' ? '1' : '0';
        return line;
    }

    // A colon and 5,000 zeros, 5,001 characters in all: it starts like a record and holds only hex
    // digits, so neither the colon check nor the digit check can be what refuses it.
    std::string longLine()
    {
        return ":" + std::string (5000, '0');
    }

    // A valid record of 43 characters: colon, two digits of length, four of address, two of type,
    // 32 of data, two of checksum. Cases cut and patch it by these offsets, so substr (9, 20) is
    // its first ten data bytes.
    const auto good = dataRecord (0x1100, bytesFor (0x1100));
}

// The address cases turn on where a record lands. Segment 0x1000 gives base 0x10000, so 0x1200
// lands at 0x11200; segment 0x0FFF gives 0xFFF0, so 16 bytes at 0x0008 start at 0xFFF8 and run
// past 0xFFFF. At the very top, 0xFFFFFFF8 + 16 would wrap to 8 in 32 bits and pass for boot data,
// while 0xFFFFFFF0 ends exactly at the top and is refused as out of place. Checksums and overlaps
// are judged even for records that would not be kept.
INSTANTIATE_TEST_SUITE_P (Faults, HexFileRefuses, ::testing::Values (
    RefusedCase { "bad checksum", { good, withWrongChecksum (dataRecord (0x1110, bytesFor (0x1110))), endOfFile }, "Line 2 has a wrong checksum" },
    RefusedCase { "missing colon", { good, dataRecord (0x1110, bytesFor (0x1110)).substr (1), endOfFile }, "Line 2 does not start with a colon" },
    RefusedCase { "stray character", { good.substr (0, 20) + "x" + good.substr (21), endOfFile }, "not a hex digit" },
    // bytes that are not UTF-8 are no hex digits either, wherever they fall
    RefusedCase { "a lone lead byte ending a record", { good + "\xe0", endOfFile }, "Line 1 holds a character that is not a hex digit" },
    RefusedCase { "a cut sequence inside a record", { good.substr (0, 9) + "\xe2\x82" + good.substr (9), endOfFile },
                  "Line 1 holds a character that is not a hex digit" },
    RefusedCase { "0xFF after the end record", { good, endOfFile + "\xff" }, "Line 2 holds a character that is not a hex digit" },
    RefusedCase { "a line of a lone lead byte", { good, "\xe0", endOfFile }, "Line 2 does not start with a colon" },
    RefusedCase { "12 characters", { good, ":10111000AB0", endOfFile }, "Line 2" },
    RefusedCase { "fewer data bytes than declared", { ":10110000" + good.substr (9, 20) + "00", endOfFile }, "as many data bytes" },
    RefusedCase { "only data under an extended address", { record (0x04, 0, { 0x00, 0x01 }), good, endOfFile },
                  "Line 2 puts data at 0x011100, outside the unit's 64K program memory" },
    RefusedCase { "program past 0xFFFF under extended linear address 1",
                  { good, record (0x04, 0, { 0x00, 0x01 }), dataRecord (0x0000, bytesFor (0x10000)), endOfFile },
                  "Line 3 puts data at 0x010000, outside the unit's 64K program memory" },
    RefusedCase { "extended segment address placing data past 0xFFFF",
                  { good, record (0x02, 0, { 0x10, 0x00 }), dataRecord (0x1200, bytesFor (0x1200)), endOfFile },
                  "Line 3 puts data at 0x011200" },
    RefusedCase { "extended segment address placing a record across 0xFFFF",
                  { good, record (0x02, 0, { 0x0F, 0xFF }), dataRecord (0x0008, bytesFor (0x0008)), endOfFile },
                  "Line 3 runs past address 0xFFFF" },
    RefusedCase { "configuration data running out of its area",
                  { good, record (0x04, 0, { 0x00, 0x30 }), dataRecord (0x00F8, bytesFor (0x00F8)), endOfFile },
                  "Line 3 puts data at 0x3000F8" },
    RefusedCase { "data between the ID locations and the configuration words",
                  { good, record (0x04, 0, { 0x00, 0x20 }), dataRecord (0x0010, { 1, 2 }), endOfFile },
                  "Line 3 puts data at 0x200010" },
    RefusedCase { "data beyond the EEPROM",
                  { good, record (0x04, 0, { 0x00, 0xF0 }), dataRecord (0x0400, { 1 }), endOfFile },
                  "Line 3 puts data at 0xF00400" },
    RefusedCase { "no end-of-file record (a download cut short)",
                  { good, dataRecord (0x1110, bytesFor (0x1110)) }, "The file ends early" },
    RefusedCase { "cut inside the last record", { good, dataRecord (0x1110, bytesFor (0x1110)).substr (0, 25) }, "Line 2" },
    RefusedCase { "malformed line under an extended address", { good, record (0x04, 0, { 0x00, 0x30 }), withWrongChecksum (good), endOfFile }, "Line 3 has a wrong checksum" },
    RefusedCase { "extended address of the wrong length", { record (0x04, 0, { 0x00 }), good, endOfFile }, "extended address" },
    RefusedCase { "data record longer than a report", { dataRecord (0x1100, bytesFor (0x1100, 32)), endOfFile }, "carries 32 data bytes" },
    RefusedCase { "record running past 0xFFFF", { good, dataRecord (0xFFF8, bytesFor (0xFFF8)), endOfFile }, "past address 0xFFFF" },
    RefusedCase { "record across the boot boundary", { dataRecord (0x10F8, bytesFor (0x10F8)), good, endOfFile }, "boot area" },
    RefusedCase { "record overlapping an earlier one", { good, dataRecord (0x1120, bytesFor (0x1120)), dataRecord (0x110C, { 1, 2, 3, 4 }), endOfFile },
                  "Line 3 writes 0x110C again, which line 1 already wrote" },
    RefusedCase { "the same record twice", { good, dataRecord (0x1110, bytesFor (0x1110)), good, endOfFile }, "Line 3 writes 0x1100 again" },
    RefusedCase { "overlap in the boot area", { dataRecord (0x0000, bytesFor (0)), dataRecord (0x000F, { 1 }), good, endOfFile }, "Line 2 writes 0x000F again" },
    RefusedCase { "unknown record type", { good, record (0x06, 0x1200, { 1, 2 }), endOfFile }, "unknown record type 0x06" },
    RefusedCase { "image too large for one erase", { good, dataRecord (0xFFF0, bytesFor (0xFFF0)), endOfFile }, "larger than one erase" },
    RefusedCase { "boot area only", { dataRecord (0x0000, bytesFor (0)), dataRecord (0x10F0, bytesFor (0x10F0)), endOfFile }, "no data to write" },
    RefusedCase { "blank file", { "" }, "The file ends early" },
    RefusedCase { "nothing but the end record", { endOfFile }, "no data to write" },
    RefusedCase { "line too long to read", { good, longLine(), endOfFile }, "Line 2 is too long" },
    RefusedCase { "a record filled with blanks to one past the longest line",
                  { good, good + std::string (HexFile::maxLineLength + 1 - good.size(), ' '), endOfFile }, "Line 2 is too long" },
    RefusedCase { "a record that wraps past the 32-bit address space to 0x0008",
                  { ":0411000001020304E1", ":02000004FFFFFC", ":10FFF8000909090909090909090909090909090969", endOfFile },
                  "Line 3 runs past address 0xFFFFFFFF" },
    RefusedCase { "a record at the very top of the 32-bit address space",
                  { good, record (0x04, 0, { 0xFF, 0xFF }), dataRecord (0xFFF0, bytesFor (0xFFF0)), endOfFile },
                  "Line 3 puts data at 0xFFFFFFF0" },
    RefusedCase { "two files joined", { good, endOfFile, dataRecord (0x1200, bytesFor (0x1200)), endOfFile },
                  "Line 3 holds data after the end-of-file record" },
    RefusedCase { "two files joined, the second with its extended address",
                  { good, endOfFile, "", record (0x04, 0, { 0x00, 0x00 }), dataRecord (0x1200, bytesFor (0x1200)), endOfFile },
                  "Line 4 holds data after the end-of-file record" },
    RefusedCase { "a second end record", { good, endOfFile, endOfFile }, "Line 3 holds data after the end-of-file record" },
    // padding is skipped, but what comes after it is still read
    RefusedCase { "two files joined with a DOS end-of-file mark between them",
                  { good, endOfFile, "\x1a" + dataRecord (0x1200, bytesFor (0x1200)), endOfFile },
                  "Line 3 holds data after the end-of-file record" },
    RefusedCase { "a record after padding", { good, endOfFile, std::string (16, '\0'), "\f", dataRecord (0x1200, bytesFor (0x1200)) },
                  "Line 5 holds data after the end-of-file record" },
    RefusedCase { "text after a DOS end-of-file mark", { good, endOfFile, "\x1a", "checksum list follows" },
                  "Line 4 holds data after the end-of-file record" },
    RefusedCase { "a record after 8,192 NULs", { good, endOfFile, std::string (8192, '\0'), dataRecord (0x1200, bytesFor (0x1200)) },
                  "Line 4 holds data after the end-of-file record" },
    RefusedCase { "a record after 8,192 NULs on their line", { good, endOfFile, std::string (8192, '\0') + dataRecord (0x1200, bytesFor (0x1200)) },
                  "Line 3 holds data after the end-of-file record" },
    RefusedCase { "text in the middle of 8,192 NULs", { good, endOfFile, std::string (5000, '\0') + "x" + std::string (3191, '\0') },
                  "Line 3 holds data after the end-of-file record" },
    RefusedCase { "a long line of text after the end record", { good, endOfFile, "", longLine() },
                  "Line 4 holds data after the end-of-file record" },
    // padding is padding only after the end record
    RefusedCase { "a NUL line before the end record", { good, std::string (1, '\0'), endOfFile }, "Line 2 does not start with a colon" },
    RefusedCase { "a DOS end-of-file mark line before the end record", { good, dataRecord (0x1110, bytesFor (0x1110)), "\x1a", endOfFile },
                  "Line 3 does not start with a colon" },
    RefusedCase { "a long NUL line before the end record", { good, std::string (8192, '\0'), endOfFile }, "Line 2 is too long for a record" },
    // only padding is padding when glued to the end record
    RefusedCase { "text glued to the end record", { good, endOfFile + "x" }, "Line 2 holds a character that is not a hex digit" },
    RefusedCase { "a record glued to the end record", { good, endOfFile + dataRecord (0x1200, bytesFor (0x1200)) },
                  "Line 2 holds a character that is not a hex digit" },
    RefusedCase { "text after a DOS end-of-file mark glued to the end record", { good, endOfFile + "\x1a" + "x" },
                  "Line 2 holds a character that is not a hex digit" },
    RefusedCase { "a record after NULs glued to the end record", { good, endOfFile + std::string (100, '\0') + dataRecord (0x1200, bytesFor (0x1200)) },
                  "Line 2 holds a character that is not a hex digit" },
    RefusedCase { "text after 5,000 NULs glued to the end record", { good, endOfFile + std::string (5000, '\0') + "x" },
                  "Line 2 is too long for a record" },
    RefusedCase { "a record after the line of glued padding", { good, endOfFile + "\x1a", dataRecord (0x1200, bytesFor (0x1200)) },
                  "Line 3 holds data after the end-of-file record" },
    RefusedCase { "padding glued to a data record", { good + "\x1a", endOfFile }, "Line 1 holds a character that is not a hex digit" },
    RefusedCase { "padding glued to an end record with a wrong checksum", { good, withWrongChecksum (endOfFile) + "\x1a" }, "Line 2" },
    RefusedCase { "padding glued to an end record that carries a data byte", { good, ":01000001AA54\x1a" }, "Line 2" },
    RefusedCase { "an end-of-file record that carries a data byte", { good, ":01000001AA54", dataRecord (0x1200, bytesFor (0x1200)), endOfFile },
                  "Line 2 is an end-of-file record that carries data" }),
    [] (const auto& info) { return "case" + std::to_string (info.index); });

// The areas accepted besides program memory are used up to their ends: 0x20000F, 0x3000FF and
// 0xF003FF. The refused cases above step over each: data at 0x200010, 16 bytes at 0x3000F8, and
// data at 0xF00400.
TEST (HexFile, DataOutsideProgramMemoryCountsNeitherInTheRangeNorInTheErase)
{
    // ID locations, configuration words and EEPROM data at 16-bit addresses
    // that would lie in the image, and where they would make the image too
    // large for one erase; none of them is checked as a record to send
    HexFixtureFile f ({ dataRecord (0x1100, bytesFor (0x1100)), dataRecord (0x1110, bytesFor (0x1110)),
                        record (0x04, 0, { 0x00, 0x20 }), dataRecord (0x0000, bytesFor (0, 8)), dataRecord (0x0008, bytesFor (8, 8)),
                        record (0x04, 0, { 0x00, 0x30 }), dataRecord (0x0000, bytesFor (0, 14)), dataRecord (0x00F0, bytesFor (0xF0)),
                        record (0x04, 0, { 0x00, 0xF0 }), dataRecord (0x0000, bytesFor (0, 32)), dataRecord (0x03F0, bytesFor (0x3F0)),
                        endOfFile });
    HexFile hex (f.path());

    ASSERT_TRUE (hex.getProblem().isEmpty()) << hex.getProblem();
    ASSERT_EQ (hex.records.size(), 2u);
    EXPECT_EQ (hex.records[1].address, 0x1110);
    EXPECT_EQ (hex.minAddress, 0x1100);
    EXPECT_EQ (hex.maxAddress, 0x1110);
    // (0x1110 - 0x1100 + 16) >> 6 = 32 >> 6 = 0, plus one. Data of the other areas would have
    // widened the range and raised this.
    EXPECT_EQ (hex.getEraseBlockCount(), 1);
}

// Program data is program data whatever record put it below 0x10000: an
// extended segment base inside 64K moves the records after it there.
TEST (HexFile, DataUnderASegmentBaseInside64KIsProgramData)
{
    HexFixtureFile f ({ dataRecord (0x1100, bytesFor (0x1100)),
                        ":020000020120DB",   // segment 0x0120: base 0x1200
                        dataRecord (0x0000, bytesFor (0x1200)), dataRecord (0x0010, bytesFor (0x1210)),
                        record (0x02, 0, { 0x00, 0x00 }), dataRecord (0x1300, bytesFor (0x1300)),
                        endOfFile });
    HexFile hex (f.path());

    ASSERT_TRUE (hex.getProblem().isEmpty()) << hex.getProblem();
    ASSERT_EQ (hex.records.size(), 4u);

    const int addresses[] = { 0x1100, 0x1200, 0x1210, 0x1300 };

    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (hex.records[i].address, addresses[i]) << i;
        const auto bytes = bytesFor (addresses[i]);
        EXPECT_EQ (hex.records[i].data, std::vector<juce::uint8> (bytes.begin(), bytes.end())) << i;
    }

    EXPECT_EQ (hex.minAddress, 0x1100);
    EXPECT_EQ (hex.maxAddress, 0x1300);

    // the report says where the unit is to write it
    Report report {};
    // records[1] has 0x0000 on its line but 0x1200 as its address. Sending the line's own field
    // would make byte 8 zero and aim the write at the boot area.
    HexFile::buildWritePacket (hex.records[1], 0, 0x80, report.data());
    EXPECT_EQ (report[7], 0x00);
    EXPECT_EQ (report[8], 0x12);

    // and a record that lands on one written before is an overlap like any other
    HexFixtureFile g ({ dataRecord (0x1200, bytesFor (0x1200)), ":020000020120DB", dataRecord (0x0008, { 1 }), endOfFile });
    HexFile overlapping (g.path());
    EXPECT_TRUE (overlapping.getProblem().contains ("Line 3 writes 0x1208 again, which line 1 already wrote")) << overlapping.getProblem();
}

TEST (HexFile, FileAnAssemblerWroteWithConfigurationWordsGivesTheProgramOnly)
{
    HexFile hex (assembledfirmware::hexFile().getFullPathName().toStdString());
    ASSERT_TRUE (hex.getProblem().isEmpty()) << hex.getProblem();

    // Byte by byte by address, so the comparison does not depend on how the assembler cut the
    // program into records or in what order it wrote them.
    std::map<juce::uint16, juce::uint8> image;

    for (auto& r : hex.records)
        for (size_t i = 0; i < r.data.size(); ++i)
            image[(juce::uint16) (r.address + i)] = r.data[i];

    const auto expected = assembledfirmware::expectedImage();
    // Without this, an image and an expectation that are both empty would compare equal and the
    // test would prove nothing.
    ASSERT_FALSE (expected.empty());
    EXPECT_EQ (image, expected);
    EXPECT_EQ (hex.minAddress, 0x1100);
    EXPECT_EQ (hex.maxAddress, 0x1210);
}

TEST (HexFile, LargestImageOneEraseCoversIsAccepted)
{
    // 255 blocks: (max - min + 16) >> 6 == 254, at the highest max that gives it
    const int last = 0x1100 + 255 * 64 - 1 - 16;
    // last is 0x1100 + 16320 - 17 = 0x50AF, so the shift gives 16319 >> 6 = 254 and the count is
    // 255, the most that byte 5 of the erase request can hold. The odd address shows that records
    // need no alignment.
    HexFixtureFile f ({ dataRecord (0x1100, bytesFor (0x1100)), dataRecord (last, bytesFor (last)), endOfFile });
    HexFile hex (f.path());

    EXPECT_TRUE (hex.getProblem().isEmpty()) << hex.getProblem();
    EXPECT_EQ (hex.getEraseBlockCount(), 255);

    // One byte higher gives 16320 >> 6 = 255 and a count of 256, which in one byte would read 0:
    // such an image is refused on reading instead of asking for a wrong erase.
    const int beyond = last + 1;
    HexFixtureFile g ({ dataRecord (0x1100, bytesFor (0x1100)), dataRecord (beyond, bytesFor (beyond)), endOfFile });
    HexFile tooLarge (g.path());
    EXPECT_TRUE (tooLarge.records.empty());
}

TEST (HexFile, RecordsThatOnlyTouchAreNotOverlaps)
{
    // end to end, out of order, and the same 16-bit addresses under another extended address
    HexFixtureFile f ({ dataRecord (0x0000, bytesFor (0)),
                        dataRecord (0x1110, bytesFor (0x1110)), dataRecord (0x1100, bytesFor (0x1100)),
                        dataRecord (0x1120, { 1, 2, 3 }), dataRecord (0x1123, { 4 }),
                        record (0x04, 0, { 0x00, 0x30 }), dataRecord (0x0000, bytesFor (0)), endOfFile });
    HexFile hex (f.path());

    EXPECT_TRUE (hex.getProblem().isEmpty()) << hex.getProblem();
    // Six data records less the one at 0x0000 in the boot area and the one at 0x300000 among the
    // configuration words. Those two share their 16-bit address, so the overlap check must compare
    // full addresses. The record at 0x1120 ends at 0x1122, right before 0x1123.
    EXPECT_EQ (hex.records.size(), 4u);
}

namespace
{
    /** A file of the four-record image at the file bound reads whole; one
        byte past the bound (extra 1) is refused as too large. */
    void expectReadWholeAtTheBound (const HexFile& hex, size_t extra)
    {
        if (extra == 0)
        {
            EXPECT_TRUE (hex.getProblem().isEmpty()) << hex.getProblem();
            EXPECT_EQ (hex.records.size(), 4u);
        }
        else
        {
            EXPECT_TRUE (hex.records.empty());
            EXPECT_TRUE (hex.getProblem().contains ("larger than a hex file of the unit's 64K image")) << hex.getProblem();
        }
    }
}

TEST (HexFile, AFileLargerThanAny64KImageFileIsRefused)
{
    // blank lines pad a good image to the bound exactly, then one byte past it
    const auto image = imageLines (0x1100, 0x1130);
    size_t imageBytes = 0;

    for (auto& l : image)
        imageBytes += l.size() + 1;

    for (size_t extra : { (size_t) 0, (size_t) 1 })
    {
        // Each empty string becomes one byte, its line end, so the count of blank lines is the
        // count of bytes still needed. The image must be smaller than maxFileSize, or the unsigned
        // subtraction would wrap to a huge count.
        std::vector<std::string> lines (HexFile::maxFileSize - imageBytes + extra, std::string());
        lines.insert (lines.end(), image.begin(), image.end());
        HexFixtureFile f (lines);
        ASSERT_EQ ((size_t) f.file.getSize(), HexFile::maxFileSize + extra);

        HexFile hex (f.path());

        expectReadWholeAtTheBound (hex, extra);
    }
}

TEST (HexFile, PaddingAfterTheEndRecordMayRunToTheFilesBound)
{
    // NULs with no line end pad a good image to the bound exactly, then one
    // byte past it: on a line of their own, and glued to the end record
    const auto image = imageLines (0x1100, 0x1130);
    std::string text;

    for (auto& l : image)
        text += l + "\n";

    // The second text lacks the final line end, so the NULs follow the end record's last digit
    // directly. Its fill is one byte longer, and both files reach the same size.
    for (const auto& before : { text, text.substr (0, text.size() - 1) })
    {
        for (size_t extra : { (size_t) 0, (size_t) 1 })
        {
            HexFixtureFile f ({ before + std::string (HexFile::maxFileSize - before.size() + extra, '\0') }, "");
            ASSERT_EQ ((size_t) f.file.getSize(), HexFile::maxFileSize + extra);

            HexFile hex (f.path());

            expectReadWholeAtTheBound (hex, extra);
        }
    }

    // the reader's own count stops a stream longer than the bound, padding or not
    HexFixtureFile f (image);
    HexFile hex (f.path());
    ASSERT_TRUE (hex.getProblem().isEmpty()) << hex.getProblem();
    // Puts a longer source in place of the small file already read: text and NULs come to
    // maxFileSize + 1 bytes. The size on disk no longer tells anything, so only counting while
    // reading can stop it.
    hex.stream = std::make_unique<std::istringstream> (text + std::string (HexFile::maxFileSize - text.size() + 1, '\0'));
    EXPECT_FALSE (hex.readHexRecords());
    // The four records from the first read are gone as well: a failed read leaves no earlier image
    // behind to be sent.
    EXPECT_TRUE (hex.records.empty());
    EXPECT_TRUE (hex.getProblem().contains ("larger than a hex file of the unit's 64K image")) << hex.getProblem();
}

TEST (HexFile, FileThatCannotBeOpenedHasNoRecords)
{
    HexFile hex ("/nonexistent/folder/down_6460_7.hex");

    EXPECT_TRUE (hex.records.empty());
    EXPECT_EQ (hex.getProblem(), "The file could not be read: No such file or directory");
    EXPECT_FALSE (hex.readHexRecords());
    EXPECT_EQ (hex.minAddress, 0xFFFF);

    HexFixtureFile f (imageLines (0x1100, 0x1130));
    // On Linux a folder can be opened for reading and fails only at the read, so it needs a check
    // of its own to give this reason.
    HexFile folder (f.folder.getFullPathName().toStdString());
    EXPECT_EQ (folder.getProblem(), "The file could not be read: not a regular file");
}

// The path comes as the UTF-8 bytes of the chosen file's name: one that
// holds letters outside ASCII is the file, and one whose bytes are not UTF-8
// is refused with the reason, never read as some other name.
TEST (HexFile, ThePathIsReadAsUtf8)
{
    HexFixtureFile f (imageLines (0x1100, 0x1130), "\n", juce::String (juce::CharPointer_UTF8 ("down_6460_7 \xc3\xa9t\xc3\xa9.hex")));
    HexFile hex (f.path());
    EXPECT_EQ (hex.getProblem(), "");
    EXPECT_EQ (hex.records.size(), 4u);

    for (const std::string bad : { "\xe0", "\xe2\x82", "\xff" })
    {
        // No file of this name is made. The reason is still the encoding and not "No such file or
        // directory", which shows that the bytes are judged first.
        HexFile refused (f.folder.getFullPathName().toStdString() + "/down_6460_7" + bad + ".hex");
        EXPECT_TRUE (refused.records.empty());
        EXPECT_EQ (refused.getProblem(), "The file could not be read: its path is not valid UTF-8");
    }
}

// A FIFO chosen as the firmware file: opening it for reading would wait for
// a writer that never comes.
TEST (HexFile, AFifoIsRefusedWithoutWaitingForAWriter)
{
    HexFixtureFile f ({ endOfFile });
    const auto fifo = f.folder.getChildFile ("down_3190_5.hex.fifo");
    // An ASSERT here returns before the thread is started; returning later, with the thread
    // unjoined, would end the whole program.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // The flag is atomic because both threads use it. problem is a plain string: the reader writes
    // it before setting done, and this thread reads it only after join().
    std::atomic<bool> done { false };
    juce::String problem;

    std::thread reader ([&]
    {
        HexFile hex (fifo.getFullPathName().toStdString());
        problem = hex.getProblem();
        done = true;
    });

    // should the reader wait all the same, a writer comes and goes after a
    // generous bound, so that the test ends and says so
    for (int i = 0; i < 3000 && ! done; ++i)
        juce::Thread::sleep (10);

    // Taken before the writer below frees the reader, since done would become true then as well.
    // The bound is 3000 * 10 ms, half a minute.
    const bool waited = ! done;

    if (waited)
    {
        // O_NONBLOCK keeps this open from waiting in turn: with no reader on the FIFO it fails at
        // once. With one waiting it succeeds, and closing it gives that reader an end of file.
        const int fd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);

        if (fd >= 0)
            ::close (fd);
    }

    reader.join();
    EXPECT_FALSE (waited) << "reading the FIFO waited for a writer";
    EXPECT_EQ (problem, "The file could not be read: not a regular file");
}

// parseHexLine only splits a line and judges nothing, so byteCount and data.size() may differ in
// what it returns. Refusing such a line is left to the reading of the whole file.
TEST (HexFile, ParseHexLineIsSafeOnShortAndOddLines)
{
    // fields past the end read 0 and missing data bytes are not made up
    const auto shortLine = HexFile::parseHexLine (":10110000AB");
    // The declared length is passed on as read, 0x10 = 16. AB is taken as the first data byte, not
    // as a checksum, since sixteen are declared.
    EXPECT_EQ (shortLine.byteCount, 16);
    EXPECT_EQ (shortLine.address, 0x1100);
    EXPECT_EQ (shortLine.data.size(), 1u);

    const auto empty = HexFile::parseHexLine ("");
    EXPECT_EQ (empty.byteCount, 0);
    EXPECT_TRUE (empty.data.empty());

    // a field reads as far as its hex digits go
    EXPECT_EQ (HexFile::parseHexLine (":0212G0").address, 0x12);
}
