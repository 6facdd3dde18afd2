#pragma once

#include "units/PacketReader.h"

/** The persistent reader of the secondary 6440 fader unit.
    On hid::secondary6440Slot; writes 15 bytes of each packet; a state comes as one type-3 report. */
class Reader6440S final : public PacketReader
{
public:
    Reader6440S (juce::String devicePath, juce::Array<DeviceInfo> devices, juce::String threadName)
        : PacketReader ({ hid::secondary6440Slot, unitprotocol::bytesWrittenPerPacket, false },
                        std::move (devicePath), std::move (devices), std::move (threadName))
    {
    }

    ~Reader6440S() override  { stopReader(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Reader6440S)
};
