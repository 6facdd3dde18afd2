#pragma once

// What a simulated unit was sent, picked out for the tests' checks.

#include "sim/SimulatedUnit.h"
#include "units/HidBackend.h"
#include "units/HidDevice.h"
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

    /** Writes a packet to a unit through the HID layer as a reader does:
        byte 0 the report number, then the command, the sequence number and
        the arguments. True once the unit has taken it. */
    inline bool send (hid::Connection& connection, UnitCommand command, std::vector<juce::uint8> args = {})
    {
        std::vector<juce::uint8> packet { 0, (juce::uint8) command, 1 };
        packet.insert (packet.end(), args.begin(), args.end());
        packet.resize ((size_t) SimulatedUnit::outputReportLength, 0);
        auto state = hid::WriteState::notSent;
        return connection.write (packet.data(), packet.size(), hid::ioTimeoutMs, state) == SimulatedUnit::outputReportLength
                && state == hid::WriteState::written;
    }
}
