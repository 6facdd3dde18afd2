#include "units/HexFile.h"
#include "units/SafeFile.h"
#include "units/UnitProtocol.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace
{
    // Intel-hex record types
    constexpr juce::uint8 dataRecord = 0x00;
    constexpr juce::uint8 endOfFileRecord = 0x01;
    constexpr juce::uint8 extendedSegmentRecord = 0x02;
    constexpr juce::uint8 startSegmentRecord = 0x03;
    constexpr juce::uint8 extendedLinearRecord = 0x04;
    constexpr juce::uint8 startLinearRecord = 0x05;

    // ":" count(2) address(4) type(2) checksum(2)
    constexpr size_t recordOverhead = 11;
    constexpr size_t dataOffset = 9;

    /** A field as the C library reads base 16: leading blanks and a sign are
        taken, reading stops at the first non-digit, no digit reads 0. */
    unsigned long hexField (const std::string& line, size_t start, size_t width)
    {
        if (start >= line.size())
            return 0;

        const auto field = line.substr (start, width);
        return std::strtoul (field.c_str(), nullptr, 16);
    }

    int hexDigit (char c)
    {
        if (c >= '0' && c <= '9')  return c - '0';
        if (c >= 'A' && c <= 'F')  return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')  return c - 'a' + 10;
        return -1;
    }

    // What a PIC18 assembler writes outside program memory: the ID
    // locations, the configuration words and the EEPROM data.
    struct Area { juce::uint64 first, last; };
    constexpr Area areasOutsideProgram[] = { { 0x200000, 0x20000F }, { 0x300000, 0x3000FF }, { 0xF00000, 0xF003FF } };

    bool liesOutsideProgram (juce::uint64 start, juce::uint64 end)
    {
        return std::any_of (std::begin (areasOutsideProgram), std::end (areasOutsideProgram),
                            [=] (const Area& a) { return start >= a.first && end - 1 <= a.last; });
    }

    juce::String hexText (juce::uint64 value, int digits)
    {
        return "0x" + juce::String::toHexString ((juce::int64) value).toUpperCase().paddedLeft ('0', digits);
    }

    void trimLineEnd (std::string& line)
    {
        // CRLF files leave their '\r' behind; trailing blanks are as harmless
        while (! line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
    }

    // What tools and old copies leave after the end record: blanks, NUL
    // padding to a block, a DOS end-of-file mark (0x1A), a form feed.
    bool isPadding (const std::string& line)
    {
        return std::all_of (line.begin(), line.end(), [] (char c)
        {
            return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == '\0' || c == '\x1a';
        });
    }
}

//==============================================================================
HexFile::HexFile (const std::string& p)
    : path (p)
{
    const auto read = safefile::readRegularFile (juce::File (juce::String (p)), maxFileSize);

    switch (read.outcome)
    {
        case safefile::ReadResult::ok:
            stream = std::make_unique<std::istringstream> (std::string (static_cast<const char*> (read.data.getData()),
                                                                        read.data.getSize()));
            readHexRecords();
            break;

        case safefile::ReadResult::tooLarge:
            refuse (0, tooLargeText());
            break;

        case safefile::ReadResult::unreadable:
            refuse (0, "The file could not be read: " + read.reason);
            break;
    }
}

juce::String HexFile::tooLargeText()
{
    return "The file is larger than a hex file of the unit's 64K image can be (more than "
             + juce::String ((juce::int64) maxFileSize) + " bytes)";
}

void HexFile::refuse (int lineNumber, const juce::String& why)
{
    records.clear();
    minAddress = 0xFFFF;
    maxAddress = 0;
    problem = lineNumber > 0 ? "Line " + juce::String (lineNumber) + " " + why : why;
}

bool HexFile::readHexRecords()
{
    minAddress = 0xFFFF;
    maxAddress = 0;

    if (stream == nullptr || ! stream->good())
        return false;

    records.clear();
    problem = {};
    nextRecord = 0;

    char buffer[maxLineLength + 1];
    int lineNumber = 0;
    juce::uint32 upperAddress = 0;    // from extended address records
    bool endOfFileSeen = false;

    // what the data records wrote of the 64K space, and where, for overlaps
    std::vector<bool> written (0x10000, false);
    struct Span { juce::uint32 start, end; int line; };
    std::vector<Span> spans;
    size_t bytesRead = 0;
    std::string line;
    bool cut = false, lastLine = false;

    // The next piece of a line: to its end, or as much as the buffer holds
    // (cut). False, with the file refused, once it is larger than any file of
    // one 64K image: no such file is read further.
    auto readPiece = [&]
    {
        stream->clear();
        stream->getline (buffer, (std::streamsize) sizeof (buffer));
        const auto extracted = (size_t) stream->gcount();
        bytesRead += extracted;

        if (bytesRead > maxFileSize)
        {
            refuse (0, tooLargeText());
            return false;
        }

        cut = stream->fail();
        lastLine = stream->eof();
        line.assign (buffer, cut || lastLine ? extracted : extracted - 1);   // without the '\n'
        return true;
    };

    for (;;)
    {
        if (! readPiece())
            return false;

        if (cut && lastLine && line.empty())
            break;      // nothing left

        ++lineNumber;

        if (cut)
        {
            if (! endOfFileSeen)
            {
                refuse (lineNumber, "is too long for a record");
                return false;
            }

            // After the end record padding may run to any length within the
            // file's bound (NULs to a flash block, with no line end at all):
            // the line is read on piece by piece for as long as it is padding.
            while (cut && isPadding (line))
                if (! readPiece())
                    return false;
        }

        trimLineEnd (line);

        if (line.empty() || (endOfFileSeen && isPadding (line)))
        {
            if (lastLine)
                break;

            continue;
        }

        // Two files joined: the second would be lost without a word.
        if (endOfFileSeen)
        {
            refuse (lineNumber, "holds data after the end-of-file record");
            return false;
        }

        if (const auto why = checkHexLine (line); why.isNotEmpty())
        {
            refuse (lineNumber, why);
            return false;
        }

        auto record = parseHexLine (line);

        switch (record.recordType)
        {
            case dataRecord:
            {
                if (record.byteCount == 0)
                    break;

                // 64 bits: a record at the top of the 32-bit space must not wrap to 0
                const auto start = (juce::uint64) upperAddress + record.address;
                const auto end = start + record.byteCount;

                if (end > 0x100000000ull)
                {
                    refuse (lineNumber, "runs past address 0xFFFFFFFF");
                    return false;
                }

                if (start > 0xFFFF)
                {
                    // configuration words and EEPROM data are not program memory
                    if (liesOutsideProgram (start, end))
                        break;

                    refuse (lineNumber, "puts data at " + hexText (start, 6)
                                          + ", outside the unit's 64K program memory");
                    return false;
                }

                if (record.byteCount > maxDataBytesPerReport)
                {
                    refuse (lineNumber, "carries " + juce::String (record.byteCount) + " data bytes; a report carries at most "
                                          + juce::String (maxDataBytesPerReport));
                    return false;
                }

                if (end > 0x10000)
                {
                    refuse (lineNumber, "runs past address 0xFFFF");
                    return false;
                }

                // flash takes one write per erase: bytes written twice come out as neither record's
                for (auto a = start; a < end; ++a)
                {
                    if (written[a])
                    {
                        const auto earlier = std::find_if (spans.begin(), spans.end(),
                                                           [a] (const Span& p) { return a >= p.start && a < p.end; });
                        refuse (lineNumber, "writes " + hexText (a, 4) + " again, which line "
                                              + juce::String (earlier != spans.end() ? earlier->line : 0) + " already wrote");
                        return false;
                    }

                    written[a] = true;
                }

                spans.push_back ({ (juce::uint32) start, (juce::uint32) end, lineNumber });
                record.address = (juce::uint16) start;   // where the unit is to write it

                if (record.address < firstWrittenAddress)
                {
                    if (end > firstWrittenAddress)
                    {
                        refuse (lineNumber, "starts in the boot area below " + hexText (firstWrittenAddress, 4)
                                              + " and ends above it");
                        return false;
                    }

                    break;   // the boot area is never written
                }

                minAddress = std::min (minAddress, record.address);
                maxAddress = std::max (maxAddress, record.address);
                records.push_back (std::move (record));
                break;
            }

            case endOfFileRecord:
                if (record.byteCount != 0)
                {
                    refuse (lineNumber, "is an end-of-file record that carries data");
                    return false;
                }

                endOfFileSeen = true;
                break;

            case extendedSegmentRecord:
            case extendedLinearRecord:
            {
                if (record.byteCount != 2)
                {
                    refuse (lineNumber, "is an extended address record without a 2-byte address");
                    return false;
                }

                const auto value = (juce::uint32) ((record.data[0] << 8) | record.data[1]);
                upperAddress = record.recordType == extendedLinearRecord ? value << 16 : value << 4;
                break;
            }

            case startSegmentRecord:
            case startLinearRecord:
                break;   // a start address: nothing to write

            default:
                refuse (lineNumber, "has the unknown record type " + hexText (record.recordType, 2));
                return false;
        }

        if (lastLine)
            break;
    }

    // a download cut short: what is missing would be missing from the unit
    if (! endOfFileSeen)
    {
        refuse (0, "The file ends early: it has no end-of-file record");
        return false;
    }

    if (records.empty())
    {
        refuse (0, "The file holds no data to write at " + hexText (firstWrittenAddress, 4) + " or above");
        return false;
    }

    if (getEraseBlockCount() > 0xFF)
    {
        refuse (0, "The image from " + hexText (minAddress, 4) + " to " + hexText (maxAddress, 4)
                     + " is larger than one erase request can cover");
        return false;
    }

    return true;
}

HexRecord HexFile::parseHexLine (const std::string& line)
{
    HexRecord record;
    record.line = line;
    record.byteCount = (juce::uint8) hexField (line, 1, 2);
    record.address = (juce::uint16) hexField (line, 3, 4);
    record.recordType = (juce::uint8) hexField (line, 7, 2);

    for (size_t i = 0; i < record.byteCount; ++i)
    {
        const auto at = dataOffset + 2 * i;

        if (at + 2 > line.size())
            break;

        record.data.push_back ((juce::uint8) hexField (line, at, 2));
    }

    return record;
}

juce::String HexFile::checkHexLine (const std::string& line)
{
    if (line.empty() || line[0] != ':')
        return "does not start with a colon";

    if (line.size() < recordOverhead)
        return "is too short for a record";

    for (size_t i = 1; i < line.size(); ++i)
        if (hexDigit (line[i]) < 0)
            return "holds a character that is not a hex digit";

    auto byteAt = [&line] (size_t i) { return hexDigit (line[1 + 2 * i]) * 16 + hexDigit (line[2 + 2 * i]); };

    if (line.size() != recordOverhead + 2 * (size_t) byteAt (0))
        return "does not hold as many data bytes as it declares";

    // every byte after the colon, checksum included, adds up to 0
    int sum = 0;

    for (size_t i = 0; i < (line.size() - 1) / 2; ++i)
        sum += byteAt (i);

    if ((sum & 0xFF) != 0)
        return "has a wrong checksum";

    return {};
}

HexRecord HexFile::nextHexRecord()
{
    jassert (juce::isPositiveAndBelow (nextRecord, (int) records.size()));

    if (! juce::isPositiveAndBelow (nextRecord, (int) records.size()))
        return {};

    return records[(size_t) nextRecord++];
}

int HexFile::getEraseBlockCount() const noexcept
{
    // 64-byte blocks from minAddress to the end of a 16-byte record at maxAddress, plus one
    return ((((int) maxAddress - (int) minAddress + 16) & 0xFFFF) >> 6) + 1;
}

//==============================================================================
void HexFile::buildDfuRequest (juce::uint8* report)
{
    std::fill_n (report, reportSize, (juce::uint8) 0);
    report[1] = (juce::uint8) UnitCommand::dfuControl;
    report[4] = 0xFF;
}

void HexFile::buildRangeCommand (juce::uint8* report) const
{
    std::fill_n (report, reportSize, (juce::uint8) 0);
    report[1] = (juce::uint8) UnitCommand::dfuControl;
    report[3] = 0x80;
    report[5] = (juce::uint8) (getEraseBlockCount() & 0xFF);
    report[7] = (juce::uint8) (minAddress & 0xFF);
    report[8] = (juce::uint8) (minAddress >> 8);
}

void HexFile::buildWritePacket (const HexRecord& record, juce::uint8 counterA, juce::uint8 counterB,
                                juce::uint8* report)
{
    std::fill_n (report, reportSize, (juce::uint8) 0);
    report[1] = (juce::uint8) UnitCommand::dfuWriteRecord;
    report[2] = counterA;
    report[3] = counterB;
    report[5] = record.byteCount;
    report[7] = (juce::uint8) (record.address & 0xFF);
    report[8] = (juce::uint8) (record.address >> 8);

    const auto n = std::min (record.data.size(), (size_t) maxDataBytesPerReport);
    juce::uint8 sum = 0;

    for (size_t i = 0; i < n; ++i)
    {
        report[10 + i] = record.data[i];
        sum = (juce::uint8) (sum + record.data[i]);
    }

    report[26] = sum;
}
