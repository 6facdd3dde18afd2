/*
 * Builds Intel-hex text for tests: single records with a computed checksum, whole images with
 * predictable bytes, and a temporary file holding such lines, so that a HexFile can be given a
 * real path. That path is good only while its HexFixtureFile lives.
 */
#pragma once

#include "units/HexFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hextest
{
    /** One well-formed Intel-hex line with its checksum. */
    inline std::string record (int type, int address, const std::vector<int>& bytes)
    {
        std::vector<int> all { (int) bytes.size(), (address >> 8) & 0xFF, address & 0xFF, type };
        all.insert (all.end(), bytes.begin(), bytes.end());

        int sum = 0;
        std::string line = ":";

        for (auto b : all)
        {
            line += juce::String::toHexString (b & 0xFF).paddedLeft ('0', 2).toUpperCase().toStdString();
            sum += b;
        }

        /* The negated sum makes all bytes of the line, checksum included, add up to 0 modulo 256.
           The end record sums to 1, and -1 & 0xFF gives the FF that closes endOfFile. */
        line += juce::String::toHexString ((-sum) & 0xFF).paddedLeft ('0', 2).toUpperCase().toStdString();
        return line;
    }

    inline std::string dataRecord (int address, const std::vector<int>& bytes)     { return record (0x00, address, bytes); }
    inline const std::string endOfFile = ":00000001FF";

    /** 16 data bytes that differ per address, as a firmware image would. */
    inline std::vector<int> bytesFor (int address, int count = 16)
    {
        std::vector<int> bytes;

        /* 0x1100 gives 00, 0D, 1A and so on, while 0x1110 starts at 70, so neighbouring records
           can't be mistaken for each other. */
        for (int i = 0; i < count; ++i)
            bytes.push_back ((address * 7 + i * 13) & 0xFF);

        return bytes;
    }

    /** Data records of 16 bytes from first to last (inclusive), then the end record. */
    inline std::vector<std::string> imageLines (int first, int last)
    {
        std::vector<std::string> lines;

        /* The last address is where the final record starts: 0x1100 to 0x1130 gives four data
           lines, covering bytes up to 0x113F. */
        for (int a = first; a <= last; a += 16)
            lines.push_back (dataRecord (a, bytesFor (a)));

        lines.push_back (endOfFile);
        return lines;
    }

    /** A hex file in a temporary folder, deleted with the object. */
    class HexFixtureFile
    {
    public:
        HexFixtureFile (const std::vector<std::string>& lines, const std::string& lineEnd = "\n",
                        const juce::String& name = "down_6460_7.hex")
        {
            folder = juce::File::createTempFile ("hexfile");
            folder.createDirectory();
            file = folder.getChildFile (name);

            std::string text;

            for (auto& l : lines)
                text += l + lineEnd;

            file.replaceWithData (text.data(), text.size());
        }

        ~HexFixtureFile()       { folder.deleteRecursively(); }

        std::string path() const { return file.getFullPathName().toStdString(); }

        juce::File folder, file;
    };
}
