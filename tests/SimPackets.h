#pragma once

// What a simulated unit was sent, picked out for the tests' checks.

#include "sim/SimulatedUnit.h"
#include "units/UnitProtocol.h"

#include <vector>

namespace simpackets
{
    /** Packets a unit took with this command byte (and, when setupCode is
        given, this setup code in byte 3), in order. */
    inline std::vector<std::vector<juce::uint8>> packetsWith (const SimulatedUnit& unit, UnitCommand command,
                                                              int setupCode = -1)
    {
        std::vector<std::vector<juce::uint8>> result;

        for (auto& p : unit.getReceivedPackets())
            if (p.size() > 1 && p[1] == (juce::uint8) command
                 && (setupCode < 0 || (p.size() > 3 && p[3] == setupCode)))
                result.push_back (p);

        return result;
    }

    /** The command byte of every packet a unit took, in order. */
    inline std::vector<int> commandCodes (const SimulatedUnit& unit)
    {
        std::vector<int> codes;

        for (auto& p : unit.getReceivedPackets())
            if (p.size() > 1)
                codes.push_back (p[1]);

        return codes;
    }
}
