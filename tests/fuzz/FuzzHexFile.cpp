// Any bytes as a firmware hex file: read it, then build every report an
// upload of it would send.
#include "units/HexFile.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // HexFile reads from a path, so each input goes through a file of this process's own
    static const std::string path = "/tmp/vesk_fuzz_hex_" + std::to_string (::getpid()) + ".hex";

    if (auto* f = std::fopen (path.c_str(), "wb"))
    {
        std::fwrite (data, 1, size, f);
        std::fclose (f);
    }
    else
    {
        return 0;
    }

    HexFile hex (path);

    if (hex.records.empty() != hex.getProblem().isNotEmpty() && size > 0)
        __builtin_trap();   // an image is either sendable or refused with a reason

    juce::uint8 report[HexFile::reportSize] = {};
    HexFile::buildDfuRequest (report);
    hex.buildRangeCommand (report);

    for (size_t i = 0; i < hex.records.size(); ++i)
    {
        const auto record = hex.nextHexRecord();

        if (record.data.size() > (size_t) HexFile::maxDataBytesPerReport)
            __builtin_trap();

        HexFile::buildWritePacket (record, (juce::uint8) i, (juce::uint8) (i >> 8), report);
    }

    // the line splitter alone, on the raw input as one line
    const std::string line (reinterpret_cast<const char*> (data), std::min (size, (size_t) HexFile::maxLineLength));
    HexFile::checkHexLine (line);
    HexFile::parseHexLine (line);

    return 0;
}
