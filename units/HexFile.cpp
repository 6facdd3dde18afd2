#include "units/HexFile.h"
#include "units/SafeFile.h"
#include "units/UnitProtocol.h"
#include "units/Utf8Text.h"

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
    bool isPaddingChar (char c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == '\0' || c == '\x1a';
    }

    bool isPadding (const std::string& line)
    {
        return std::all_of (line.begin(), line.end(), isPaddingChar);
    }

    //==============================================================================
    /** The file's lines, counted, with the bytes read counted against the
        file's bound. A line longer than the buffer comes in pieces: cut is
        set on each piece but its last. */
    class HexLines
    {
    public:
        explicit HexLines (std::istream& s) : stream (s) {}

        /** The next line's first piece; false at the end of the file or once
            the file is too large. */
        bool nextLine()
        {
            if (! nextPiece() || (cut && last && text.empty()))
                return false;

            ++number;
            return true;
        }

        /** Reads on to the end of a cut line; true when what it holds there is
            all padding (it may run to any length within the file's bound:
            NULs to a flash block, with no line end at all). */
        bool restIsPadding()
        {
            while (cut)
                if (! nextPiece() || ! isPadding (text))
                    return false;

            return true;
        }

        bool isTooLarge() const noexcept    { return tooLarge; }

        std::string text;       // the piece read last, without its '\n'
        bool cut = false;       // the line goes on past text
        bool last = false;      // the file ends with text
        int number = 0;

    private:
        bool nextPiece()
        {
            stream.clear();
            stream.getline (buffer, (std::streamsize) sizeof (buffer));
            const auto extracted = (size_t) stream.gcount();
            bytesRead += extracted;

            // no file of one 64K image is larger: none is read further
            tooLarge = bytesRead > HexFile::maxFileSize;

            cut = stream.fail();
            last = stream.eof();
            text.assign (buffer, cut || last ? extracted : extracted - 1);
            return ! tooLarge;
        }

        std::istream& stream;
        char buffer[HexFile::maxLineLength + 1];
        size_t bytesRead = 0;
        bool tooLarge = false;
    };

    //==============================================================================
    /** Places each record at its full address: the data a unit is to be sent
        goes to the file's records and range, the rest is checked and left out. */
    class RecordPlacer
    {
    public:
        explicit RecordPlacer (HexFile& h) : hex (h) {}

        /** Empty when the record is placed or needs no place; otherwise why
            the file is refused. */
        juce::String place (HexRecord record, int lineNumber)
        {
            switch (record.recordType)
            {
                case dataRecord:
                    return placeData (std::move (record), lineNumber);

                case endOfFileRecord:
                    if (record.byteCount != 0)
                        return "is an end-of-file record that carries data";

                    endSeen = true;
                    return {};

                case extendedSegmentRecord:
                case extendedLinearRecord:
                {
                    if (record.byteCount != 2)
                        return "is an extended address record without a 2-byte address";

                    const auto value = (juce::uint32) ((record.data[0] << 8) | record.data[1]);
                    upperAddress = record.recordType == extendedLinearRecord ? value << 16 : value << 4;
                    return {};
                }

                case startSegmentRecord:
                case startLinearRecord:
                    return {};   // a start address: nothing to write

                default:
                    return "has the unknown record type " + hexText (record.recordType, 2);
            }
        }

        bool endOfFileSeen() const noexcept     { return endSeen; }

    private:
        juce::String placeData (HexRecord record, int lineNumber)
        {
            if (record.byteCount == 0)
                return {};

            // 64 bits: a record at the top of the 32-bit space must not wrap to 0
            const auto start = (juce::uint64) upperAddress + record.address;
            const auto end = start + record.byteCount;

            if (end > 0x100000000ull)
                return "runs past address 0xFFFFFFFF";

            // configuration words and EEPROM data are not program memory
            if (start > 0xFFFF)
                return liesOutsideProgram (start, end) ? juce::String()
                                                       : "puts data at " + hexText (start, 6) + ", outside the unit's 64K program memory";

            if (record.byteCount > HexFile::maxDataBytesPerReport)
                return "carries " + juce::String (record.byteCount) + " data bytes; a report carries at most "
                         + juce::String (HexFile::maxDataBytesPerReport);

            if (end > 0x10000)
                return "runs past address 0xFFFF";

            if (const auto why = markWritten (start, end, lineNumber); why.isNotEmpty())
                return why;

            record.address = (juce::uint16) start;   // where the unit is to write it

            // the boot area is never written
            if (record.address < HexFile::firstWrittenAddress)
                return end > HexFile::firstWrittenAddress ? "starts in the boot area below " + hexText (HexFile::firstWrittenAddress, 4)
                                                              + " and ends above it"
                                                          : juce::String();

            hex.minAddress = std::min (hex.minAddress, record.address);
            hex.maxAddress = std::max (hex.maxAddress, record.address);
            hex.records.push_back (std::move (record));
            return {};
        }

        // flash takes one write per erase: bytes written twice come out as neither record's
        juce::String markWritten (juce::uint64 start, juce::uint64 end, int lineNumber)
        {
            for (auto a = start; a < end; ++a)
            {
                if (written[a])
                {
                    const auto earlier = std::find_if (spans.begin(), spans.end(),
                                                       [a] (const Span& p) { return a >= p.start && a < p.end; });
                    return "writes " + hexText (a, 4) + " again, which line "
                             + juce::String (earlier != spans.end() ? earlier->line : 0) + " already wrote";
                }

                written[a] = true;
            }

            spans.push_back ({ (juce::uint32) start, (juce::uint32) end, lineNumber });
            return {};
        }

        struct Span { juce::uint32 start, end; int line; };

        HexFile& hex;
        juce::uint32 upperAddress = 0;    // from extended address records
        bool endSeen = false;
        std::vector<bool> written = std::vector<bool> (0x10000, false);
        std::vector<Span> spans;
    };

    //==============================================================================
    /** The end-of-file record of a line that has padding glued to it (a file
        without a last line end, a 0x1A or NULs appended); empty for any other line. */
    std::string endRecordBeforePadding (const std::string& line)
    {
        auto end = line.size();

        while (end > 0 && isPaddingChar (line[end - 1]))
            --end;

        if (end == line.size())
            return {};

        auto head = line.substr (0, end);

        if (HexFile::checkHexLine (head).isNotEmpty())
            return {};

        const auto record = HexFile::parseHexLine (head);
        return record.recordType == endOfFileRecord && record.byteCount == 0 ? head : std::string();
    }

    /** A line before the end record: one record, or blank. Empty when it was
        read; otherwise why the file is refused. */
    juce::String readRecordLine (HexLines& lines, RecordPlacer& placer)
    {
        auto line = endRecordBeforePadding (lines.text);

        if (! line.empty())
        {
            // NULs glued to it may run past the buffer: the rest is padding too, or the line is no record
            if (! lines.restIsPadding())
                return "is too long for a record";
        }
        else
        {
            if (lines.cut)
                return "is too long for a record";

            line = lines.text;
            trimLineEnd (line);

            if (line.empty())
                return {};
        }

        if (const auto why = HexFile::checkHexLine (line); why.isNotEmpty())
            return why;

        return placer.place (HexFile::parseHexLine (line), lines.number);
    }

    /** A line after the end record: padding only. Two files joined would
        lose the second without a word. */
    juce::String readLineAfterEnd (HexLines& lines)
    {
        return isPadding (lines.text) && lines.restIsPadding() ? juce::String()
                                                               : "holds data after the end-of-file record";
    }
}

//==============================================================================
HexFile::HexFile (const std::string& p)
    : path (p)
{
    // the path's bytes are UTF-8 (as toStdString gives them), not Latin-1
    const auto name = utf8text::toString (p);

    if (! name)
    {
        refuse (0, "The file could not be read: its path is not valid UTF-8");
        return;
    }

    const auto read = safefile::readRegularFile (juce::File (*name), maxFileSize);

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

    HexLines lines (*stream);
    RecordPlacer placer (*this);

    while (lines.nextLine())
    {
        const auto why = placer.endOfFileSeen() ? readLineAfterEnd (lines) : readRecordLine (lines, placer);

        if (lines.isTooLarge())
            break;

        if (why.isNotEmpty())
        {
            refuse (lines.number, why);
            return false;
        }

        if (lines.last)
            break;
    }

    if (lines.isTooLarge())
    {
        refuse (0, tooLargeText());
        return false;
    }

    if (const auto why = imageProblem (placer.endOfFileSeen()); why.isNotEmpty())
    {
        refuse (0, why);
        return false;
    }

    return true;
}

juce::String HexFile::imageProblem (bool endOfFileSeen) const
{
    // a download cut short: what is missing would be missing from the unit
    if (! endOfFileSeen)
        return "The file ends early: it has no end-of-file record";

    if (records.empty())
        return "The file holds no data to write at " + hexText (firstWrittenAddress, 4) + " or above";

    if (getEraseBlockCount() > 0xFF)
        return "The image from " + hexText (minAddress, 4) + " to " + hexText (maxAddress, 4)
                 + " is larger than one erase request can cover";

    return {};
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
