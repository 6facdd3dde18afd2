#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <istream>
#include <memory>
#include <string>
#include <vector>

//==============================================================================
/** One line of an Intel-hex file: a plain value. */
struct HexRecord
{
    std::string line;                   // the whole line as read (without its line end)
    std::vector<juce::uint8> data;      // the data bytes, in order
    juce::uint16 address = 0;           // load address: the full address for program data
    juce::uint8 byteCount = 0;          // declared data length
    juce::uint8 recordType = 0;         // type field as written
};

//==============================================================================
/**
    A firmware image read from an Intel-hex file, and the 27-byte reports of
    the firmware-upgrade protocol that depend on it.

    Each record's full address comes from the extended segment or linear
    address before it. Data below 0x10000 is program data, kept from 0x1100
    up: the unit's boot area below is never written. Data in the areas a
    PIC18 assembler writes outside program memory (ID locations, configuration
    words, EEPROM data) is not program memory and is left out: not sent, not
    counted in the range or the erase.
    The file is outside input and a wrong write can leave a unit unusable, so
    reading refuses, as a whole, any file it cannot place exactly: one that is
    not a regular file or is larger than any file of one 64K image can be, a
    line that is not a well-formed record (colon, hex digits, length,
    checksum), a line before the end-of-file record too long to read, a data
    record longer than a report carries, running past 0xFFFF or across
    0x1100, writing bytes an earlier record wrote, lying anywhere else outside
    program memory or past the 32-bit address space, a record type it doesn't
    know, an end-of-file record that carries data, a file that ends without
    its end-of-file record or goes on after it (two files joined; padding
    after it, blanks, NULs, 0x1A, form feeds or CRs of any length within the
    file's bound, on lines of their own or glued to the end record, is
    skipped), an image with no record to send or one
    whose erase block count doesn't fit its byte. Then getProblem() says why and records is empty.

    Pure: no GUI, no device. Used on the message thread, read by the upload
    thread while the message thread waits.
*/
class HexFile
{
public:
    /** Reads the file's bytes (a regular file only, never waiting on a FIFO)
        and, when they could be read, reads the records from them at once. */
    explicit HexFile (const std::string& path);

    /** Reads the whole stream into records. False when the stream was not good
        at the start (nothing read) or the file was refused (see getProblem). */
    bool readHexRecords();

    /** Splits one line into its fields by character position. Invalid hex
        characters end a field's value early; fields past the line's end read
        as 0 and missing data bytes are not added. Checks nothing: see checkHexLine. */
    static HexRecord parseHexLine (const std::string& line);

    /** Empty when line is a well-formed record; otherwise why it is not. */
    static juce::String checkHexLine (const std::string& line);

    /** A copy of the next record in file order. The caller bounds its calls
        by the number of records. */
    HexRecord nextHexRecord();

    /** Why the file can't be sent (empty when it can). */
    const juce::String& getProblem() const noexcept     { return problem; }

    /** The erase block count before it is cut to the report's byte. */
    int getEraseBlockCount() const noexcept;

    //==============================================================================
    /** Every firmware-upgrade report is this long, byte 0 the report number 0. */
    static constexpr int reportSize = 27;

    /** The request that puts a unit running its normal firmware into its
        firmware-upgrade mode. */
    static void buildDfuRequest (juce::uint8* report);

    /** The erase request over minAddress ... maxAddress. */
    void buildRangeCommand (juce::uint8* report) const;

    /** The data report of one record with the two report counters. */
    static void buildWritePacket (const HexRecord& record, juce::uint8 counterA, juce::uint8 counterB,
                                  juce::uint8* report);

    /** Boundary below which records are not written, the most data bytes a
        report carries, the longest line read before the end-of-file record
        (padding after it, or glued to it, may be of any length). */
    static constexpr juce::uint16 firstWrittenAddress = 0x1100;
    static constexpr int maxDataBytesPerReport = 16;
    static constexpr int maxLineLength = 4094;

    /** The largest file read. With overlaps refused a 64K image has at most
        one record per address: written one byte a record with CRLF line ends
        (15 characters a line) it takes 983,040 bytes; the rest leaves room
        for address, end and configuration records. */
    static constexpr size_t maxFileSize = 1024 * 1024;

    //==============================================================================
    juce::uint16 minAddress = 0xFFFF;   // lowest start address of the kept records
    juce::uint16 maxAddress = 0;        // highest start address of the kept records
    std::string path;
    std::unique_ptr<std::istream> stream;     // over the file's bytes, read whole
    std::vector<HexRecord> records;
    int nextRecord = 0;

private:
    void refuse (int lineNumber, const juce::String& why);
    static juce::String tooLargeText();

    /** Why the records read can't be sent as one image (empty when they can). */
    juce::String imageProblem (bool endOfFileSeen) const;

    juce::String problem;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HexFile)
};
